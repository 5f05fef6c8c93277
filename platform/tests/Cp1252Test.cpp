/*
 * Checks the Windows-1252 mapping between bytes and characters, the encoder's replacement for
 * unmapped characters, and the channel key characters that stand for byte codes.
 */
#include "platform/Cp1252.h"

#include <gtest/gtest.h>

#include <set>

using namespace kv::platform;

TEST(Cp1252, EveryByteRoundTripsThroughADistinctCharacter)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::u16string text = decodeCp1252(all);
    ASSERT_EQ(text.size(), 256u);
    // 256 distinct characters prove that no two bytes share a character, so decoding loses
    // nothing.
    EXPECT_EQ(std::set<char16_t>(text.begin(), text.end()).size(), 256u);
    EXPECT_EQ(encodeCp1252(text), all);
}

TEST(Cp1252, MapsTheWindowsRangeAndTheUnassignedBytes)
{
    const struct {
        std::uint8_t byte;
        char16_t ch;
    } cases[] = {{0x41, u'A'},      {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D},
                 {0x8F, 0x008F},    {0x90, 0x0090}, {0x9D, 0x009D}, {0x9F, 0x0178},
                 {0xB0, u'\u00B0'}, {0xF1, 0x00F1}, {0x00, 0x0000}};
    // The five bytes that Windows-1252 leaves unassigned map to the control character of the same
    // value, so they still round-trip.
    for (const auto &c : cases) {
        EXPECT_EQ(cp1252ToUnicode(c.byte), c.ch) << int(c.byte);
        EXPECT_EQ(unicodeToCp1252(c.ch), c.byte) << int(c.byte);
    }
}

TEST(Cp1252, CharactersWithoutAByteBecomeTheReplacement)
{
    EXPECT_EQ(unicodeToCp1252(0x0100), -1);
    EXPECT_EQ(unicodeToCp1252(0x0080), -1); // the euro sign owns byte 0x80
    EXPECT_EQ(encodeCp1252(u"a\u4e2db", '?'), "a?b");
}

TEST(Cp1252, EveryChannelCodeRoundTripsThroughItsKeyAndTheFile)
{
    for (int code = 0; code < 256; ++code) {
        const char16_t key = channelKeyChar(code);
        EXPECT_EQ(channelKeyCode(key), code) << code;
        // Each key character must also encode to its own code's byte, so a key written to a file
        // reads back as the same code.
        EXPECT_EQ(encodeCp1252(std::u16string(1, key)), std::string(1, char(code))) << code;
    }
    EXPECT_EQ(channelKeyChar(0x80), 0x20AC);
    EXPECT_EQ(channelKeyChar(0x91), 0x2018);
    EXPECT_EQ(channelKeyCode(0x0091), -1); // Latin-1's character for 0x91 is no key
}
