/*
 * Converts between single bytes and UTF-16 characters through one 32-entry table for bytes
 * 0x80..0x9F, while every other byte maps to the code point of equal value. Decoding indexes the
 * table directly and encoding searches it linearly. The channel-key pair and the string codecs are
 * thin wrappers over these two lookups.
 */
#include "Cp1252.h"

#include <array>

namespace kv::platform
{
namespace
{

// 0x80..0x9F; the unassigned bytes map to themselves.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t cp1252ToUnicode(std::uint8_t byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kHigh[byte - 0x80];
    return byte;
}

int unicodeToCp1252(char32_t ch)
{
    // These characters equal their bytes, so U+00E9 gives 0xE9. Anything else, including every
    // character above U+00FF, must be found in the table or yields -1.
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<int>(ch);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == ch)
            return 0x80 + i;
    return -1;
}

char16_t channelKeyChar(int code)
{
    // Only the low byte counts, so code 256 gives the same key as code 0.
    return cp1252ToUnicode(static_cast<std::uint8_t>(code & 0xFF));
}

int channelKeyCode(char32_t ch)
{
    return unicodeToCp1252(ch);
}

std::u16string decodeCp1252(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        out.push_back(cp1252ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string encodeCp1252(std::u16string_view text, char replacement)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t ch : text) {
        const int b = unicodeToCp1252(ch);
        // Each char16_t is looked up alone, so both surrogate halves of a character above U+FFFF
        // find no byte, and each becomes one replacement.
        out.push_back(b < 0 ? replacement : static_cast<char>(b));
    }
    return out;
}

} // namespace kv::platform
