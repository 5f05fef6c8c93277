// The "F" frame and the "C" request, checked against what the bench
// simulator receives over a pseudo-terminal.
#include "ChannelFixture.h"

#include "BenchSimHarness.h"

namespace kv::channels::test
{
namespace
{

using kv::benchsim::Bytes;

TEST(CommandF, BytesAndCodes)
{
    // The frames come back as QByteArray; copying them into Bytes lets EXPECT_EQ compare them with
    // the literal lists.
    const auto bytes = [](const QByteArray &a) { return Bytes(a.begin(), a.end()); };
    // As the cases show, the frame is 70, the code, the voltage code and the frequency byte, then
    // the XOR of those four: 70^74 = 12, 12^1 = 13, 13^30 = 19.
    EXPECT_EQ(bytes(commandF(74, 1, 30)), (Bytes{70, 74, 1, 30, 19}));
    EXPECT_EQ(bytes(commandF(75, 0, 5)), (Bytes{70, 75, 0, 5, 8}));
    // Each field keeps only its low byte: 0x1CA sends 0xCA, 257 sends 1 and -1 sends 0xFF. The
    // checksum is taken over the bytes actually sent.
    EXPECT_EQ(bytes(commandF(0x1CA, 257, -1)), (Bytes{70, 0xCA, 1, 0xFF, 70 ^ 0xCA ^ 1 ^ 0xFF}));
    const struct {
        double freq;
        int byte;
    } freqs[] = {{50, 5}, {300, 30}, {600, 60}, {25, 2}, {35, 4}, {0, 0}};
    // Frequencies go out in tens, with halves rounding to even: 25 gives 2 and 35 gives 4.
    for (const auto &f : freqs)
        EXPECT_EQ(frequencyByte(f.freq), f.byte) << f.freq;
    // Only these points are pinned: 2.5 gives code 1, while 2.49 and 5 both give 0.
    EXPECT_EQ(voltageCode(2.5f), 1);
    EXPECT_EQ(voltageCode(2.49f), 0);
    EXPECT_EQ(voltageCode(5.0f), 0);
}

class AnalogSetupTest : public ChannelTest
{
protected:
    void SetUp() override
    {
        kv::benchsim::Config config;
        config.model = 5;
        config.channels = "01JK";
        config.switches.idleChatter = false;
        sim = kv::test::BenchSimHarness::onPty(7, config);
        ASSERT_EQ(chart.PortOpen(7), 1);
        // The link's open state comes from the `open` flag, so a test can close the link while
        // port 7 itself stays open.
        table.hooks.port_open = [this] { return open; };
        load(kSmallTable);
        // Firmware 5 takes the path that sends the set-up frame ahead of the channel-list request.
        app.cfg.firmware_ver = 5;
    }
    Bytes received()
    {
        // pump lets the simulator read what the port has written before the received bytes are
        // collected.
        sim->pump();
        return sim->receivedBytes();
    }

    std::unique_ptr<kv::test::BenchSimHarness> sim;
    bool open = true;
};

TEST_F(AnalogSetupTest, SetUpFrameReachesTheController)
{
    chart.setGch(4, chvoltage, 2.5f);
    chart.setGch(4, chfreq, 300);
    table.SendAnalogSetup(4);
    EXPECT_EQ(received(), (Bytes{70, 74, 1, 30, 19, 'C'}));
    EXPECT_EQ(table.chlist_request, -1);
    // The simulator decodes the frame for channel 'J', code 74, into the same voltage code and
    // tens.
    EXPECT_EQ(sim->sim().analogSetup('J').voltageCode, 1);
    EXPECT_EQ(sim->sim().analogSetup('J').freqTens, 30);

    // Clearing the received bytes limits the next check to the second frame alone.
    sim->sim().clearReceived();
    table.SendCommandF(75, 0, 5); // the zero byte goes out too
    EXPECT_EQ(received(), (Bytes{70, 75, 0, 5, 8}));
    EXPECT_EQ(sim->sim().analogSetup('K').freqTens, 5);
}

TEST_F(AnalogSetupTest, OlderDevicesOnlyAskAndAClosedLinkSendsNothing)
{
    app.cfg.firmware_ver = 3;
    table.SendAnalogSetup(4);
    EXPECT_EQ(received(), (Bytes{'C'}));

    sim->sim().clearReceived();
    table.chlist_request = 0;
    // With the link reported closed, neither call writes anything, and chlist_request keeps the 0
    // set just above.
    open = false;
    app.cfg.firmware_ver = 5;
    table.SendAnalogSetup(4);
    table.RequestChannelConfig();
    EXPECT_TRUE(received().empty());
    EXPECT_EQ(table.chlist_request, 0);
}

} // namespace
} // namespace kv::channels::test
