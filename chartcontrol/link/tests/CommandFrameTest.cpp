#include "chartcontrol/link/ChartLink.h"
#include "chartcontrol/link/ConfigKeyTable.h"

#include "LoopbackPeers.h"
#include "PtyPair.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kv::chart;
using kv::chart::test::Bytes;

namespace
{

struct FrameCase {
    int key;
    float value;
    Bytes bytes;
};

class ParameterFrames : public ::testing::TestWithParam<FrameCase>
{
};

} // namespace

TEST_P(ParameterFrames, CarryTheRawValueAndItsXor)
{
    const FrameCase &c = GetParam();
    const ParameterFrame f = BuildParameterFrame(c.key, c.value);
    EXPECT_EQ(Bytes(f.begin(), f.end()), c.bytes) << "key " << c.key << " value " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    KeysAndValues, ParameterFrames,
    ::testing::Values(
        FrameCase{210, 3000, {0xD2, 0x70, 0x17, 0xB5}},
        FrameCase{193, -10, {0xC1, 0xEC, 0xFF, 0xD2}},   // negative: two's complement
        FrameCase{196, 1.5f, {0xC4, 0x80, 0x01, 0x45}},  // scale 1/256
        // A value between two counts goes out as the nearer one.
        FrameCase{212, 50, {0xD4, 0x7F, 0x00, 0xAB}},    // 127.49999 counts
        FrameCase{212, 99.9f, {0xD4, 0xFF, 0x00, 0x2B}}, // 254.74 counts
        FrameCase{212, 33.3f, {0xD4, 0x55, 0x00, 0x81}}, // 84.91 counts
        FrameCase{212, 7, {0xD4, 0x12, 0x00, 0xC6}},     // 17.85 counts
        FrameCase{194, 33.3f, {0xC2, 0x55, 0x01, 0x96}}, // 340.66 counts
        FrameCase{210, 2500.3f, {0xD2, 0x89, 0x13, 0x48}}, // 5000.6 counts
        // A whole count the float scale misses by its rounding is that
        // count: 100 / 0.39215687f is 254.99999..., yet 100 % is 255.
        FrameCase{212, 100, {0xD4, 0xFF, 0x00, 0x2B}},
        FrameCase{212, 20, {0xD4, 0x33, 0x00, 0xE7}},     // 51
        FrameCase{212, 40, {0xD4, 0x66, 0x00, 0xB2}},     // 102
        FrameCase{212, 60, {0xD4, 0x99, 0x00, 0x4D}},     // 153
        FrameCase{212, 80, {0xD4, 0xCC, 0x00, 0x18}},     // 204
        FrameCase{194, 100, {0xC2, 0xFF, 0x03, 0x3E}},    // 1023
        FrameCase{194, 99.95f, {0xC2, 0xFE, 0x03, 0x3F}}, // 1022.49 counts
        FrameCase{235, 12.3f, {0xEB, 0x7B, 0x00, 0x90}},  // scale 0.1
        // The ramp rate, read signed, is clamped to -32767..32767 (not -32768).
        FrameCase{193, -20000, {0xC1, 0x01, 0x80, 0x40}},
        FrameCase{193, 20000, {0xC1, 0xFF, 0x7F, 0x41}},
        // Every other key is read unsigned: never a negative count.
        FrameCase{211, 65535, {0xD3, 0xFF, 0x7F, 0x53}},
        FrameCase{199, -20000, {0xC7, 0x00, 0x00, 0xC7}},
        FrameCase{210, -100, {0xD2, 0x00, 0x00, 0xD2}},
        FrameCase{212, -1, {0xD4, 0x00, 0x00, 0xD4}},
        FrameCase{252, 40000, {0xFC, 0xFF, 0x7F, 0x7C}}, // maximum 32767
        // Keys whose maximum exceeds 32767 go out unsigned, as the
        // controller reports them.
        FrameCase{218, 40000, {0xDA, 0x40, 0x9C, 0x06}},
        FrameCase{218, 70000, {0xDA, 0xFF, 0xFF, 0xDA}},
        FrameCase{218, -5, {0xDA, 0x00, 0x00, 0xDA}},
        FrameCase{251, 65535, {0xFB, 0xFF, 0xFF, 0xFB}},
        FrameCase{253, 40000, {0xFD, 0x40, 0x9C, 0x21}},
        FrameCase{210, std::numeric_limits<float>::quiet_NaN(), {0xD2, 0x00, 0x00, 0xD2}},
        FrameCase{210, std::numeric_limits<float>::infinity(), {0xD2, 0xFF, 0x7F, 0x52}}));

TEST(ConfigKeyTable, ConvertsRawDeviceValues)
{
    EXPECT_FLOAT_EQ(ConvertedCommand(193, 65535), -0.5f); // ramp rate is signed
    EXPECT_FLOAT_EQ(ConvertedCommand(199, 65535), 32767.5f);
    EXPECT_FLOAT_EQ(ConvertedCommand(194, 1023), 100.0f);
    EXPECT_FLOAT_EQ(ConvertedCommand(210, 0x12345678), 0x5678 * 0.5f); // low 16 bits only
    EXPECT_FLOAT_EQ(ConvertedCommand(218, -1), 65535.0f);
    EXPECT_EQ(ConvertedCommand(191, 100), 0.0f);
    EXPECT_EQ(ConvertedCommand(254, 100), 0.0f);
}

// What a key holds as written: the ramp rate signed, every other key from
// 0, throttle and brake up to 100 %, the wide keys up to 65535.
TEST(ConfigKeyTable, HoldsWhatTheControllerReadsAsWritten)
{
    struct Case {
        int key;
        double least, most, step;
    };
    for (const Case c : {Case{193, -16383.5, 16383.5, 0.5}, Case{210, 0, 16383.5, 0.5},
                         Case{199, 0, 16383.5, 0.5}, Case{212, 0, 100, 0.5},
                         Case{194, 0, 100, 0.1}, Case{198, 0, 127, 1 / 256.0},
                         Case{218, 0, 65535, 1}}) {
        SCOPED_TRACE(c.key);
        const ParameterSpan span = HeldSpan(c.key);
        EXPECT_EQ(span.least, c.least);
        EXPECT_NEAR(span.most, c.most, 1e-9);
        EXPECT_TRUE(ParameterHolds(c.key, c.least));
        EXPECT_TRUE(ParameterHolds(c.key, c.least + c.step));
        EXPECT_FALSE(ParameterHolds(c.key, c.least - c.step));
        EXPECT_TRUE(ParameterHolds(c.key, c.most));
        EXPECT_TRUE(ParameterHolds(c.key, c.most - c.step));
        EXPECT_FALSE(ParameterHolds(c.key, c.most + c.step));
    }
}

// The nearest held value: beyond an end it is that end, moved inward to a
// number the given decimals write; within the span the value rounded half
// to even to those decimals, so a box shows what is sent.
TEST(ConfigKeyTable, HeldValueIsTheNearestTheKeyHolds)
{
    struct Case {
        int key;
        double value;
        int decimals;
        double held;
    };
    for (const Case c :
         {Case{210, 20000, -1, 16383.5}, Case{210, 20000, 0, 16383}, Case{210, -5, 0, 0},
          Case{210, 2500.5, -1, 2500.5}, Case{210, 2500.5, 0, 2500}, Case{210, 2501.5, 0, 2502},
          Case{194, 33.36, 1, 33.4}, Case{193, -20000, -1, -16383.5}, Case{193, -20000, 0, -16383},
          Case{194, 150, 1, 100}, Case{228, 200, 2, 127.99}, Case{198, 300, 3, 127},
          Case{206, 400, 0, 255},
          // Between two counts: the nearer count, at the decimals given.
          Case{213, 33.3, 1, 33.3}, Case{213, 33.5, 1, 33.3}, Case{213, 50, 1, 49.8},
          Case{212, 7, -1, 18 * double(100 / 255.0f)}, Case{212, 50, -1, 127 * double(100 / 255.0f)},
          Case{194, 33.3, 1, 33.3}, Case{210, 2500.3, 0, 2500}, Case{210, 2500.3, -1, 2500.5},
          Case{222, 19.17, 2, 19.17}}) {
        SCOPED_TRACE(c.key);
        EXPECT_NEAR(HeldValue(c.key, c.value, c.decimals), c.held, 1e-12) << c.value;
        EXPECT_TRUE(ParameterHolds(c.key, HeldValue(c.key, c.value, c.decimals)));
    }
}

// A held value goes out as a count that, read back and held again at the
// same decimals, gives the same value and the same count: a box that is
// left again and again never moves the value.
TEST(ConfigKeyTable, AHeldValueReadBackStaysWhereItIs)
{
    struct Case {
        int key;
        int decimals;
        double from, to, step;
    };
    for (const Case c : {Case{213, 1, 0, 100, 0.1}, Case{212, 0, 0, 100, 1},
                         Case{194, 1, 0, 100, 0.1}, Case{207, 1, 0, 100, 0.1},
                         Case{210, 0, 0, 16383, 0.5}, Case{193, 0, -16383, 16383, 0.5},
                         Case{208, 2, 0, 127, 0.01}, Case{198, 3, 0, 127, 0.001},
                         Case{222, 2, 0, 127.99, 0.01}}) {
        SCOPED_TRACE(c.key);
        int moved = 0;
        for (double typed = c.from; typed <= c.to + 1e-9; typed += c.step) {
            const float held = float(HeldValue(c.key, typed, c.decimals));
            const int count = RawParameterValue(c.key, held);
            const float readBack = ConvertedCommand(c.key, count);
            const float again = float(HeldValue(c.key, readBack, c.decimals));
            if (again != held || RawParameterValue(c.key, again) != count)
                ++moved;
            EXPECT_LE(std::fabs(readBack - held),
                      0.5 * ConfigKeyTable(c.key).scale + 0.5 * std::pow(10.0, -c.decimals))
                << typed;
        }
        EXPECT_EQ(moved, 0);
    }
}

TEST(ConfigKeyTable, NamesKeysByTableRow)
{
    EXPECT_STREQ(ConfigName(252), "KVx options");
    EXPECT_STREQ(ConfigName(210), "Target RPM");
    // The table, not the enumeration, names the keys from 242 on.
    EXPECT_STREQ(ConfigName(CTRL_TD2), "Ti2");
    EXPECT_STREQ(ConfigName(250), "LoadCell2 Zero");
    for (int key : {203, 254, 100, -1})
        EXPECT_STREQ(ConfigName(key), "") << key;
    EXPECT_EQ(XorChecksum(nullptr, 0), 0);
}

class CommandCacheTest : public kv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        kv::chart::test::MapPort(7, pty.slavePath());
        ASSERT_EQ(link.PortOpen(7), 1);
    }
    kv::test::PtyPair pty;
    ChartLink link;
};

TEST_F(CommandCacheTest, SendsFramesAndRemembersTheValuePassedIn)
{
    link.SendCommand(210, 3000);
    link.SendCommand(218, 70000);
    EXPECT_EQ(pty.receive(8), (Bytes{0xD2, 0x70, 0x17, 0xB5, 0xDA, 0xFF, 0xFF, 0xDA}));
    EXPECT_EQ(link.ReadCommand(210), 3000.0f);
    EXPECT_EQ(link.ReadCommand(82), 3000.0f); // same low seven bits
    EXPECT_EQ(link.ReadCommand(218), 70000.0f);
}

TEST_F(CommandCacheTest, KeysOutsideTheTableSendNothing)
{
    link.SendCommand(210, 5);
    pty.receive(4);
    for (short key : {177, 254, 82, -46}) {
        link.SendCommand(key, 99);
        EXPECT_EQ(link.ReadCommand(210), 5.0f) << key;
    }
    EXPECT_TRUE(pty.drain(30).empty());
}

TEST_F(CommandCacheTest, FramesAreCachedEvenWhenTheLinkIsClosed)
{
    link.PortClose();
    link.SendCommand(212, 42);
    EXPECT_EQ(link.ReadCommand(212), 42.0f);
    EXPECT_TRUE(pty.drain(30).empty());
}
