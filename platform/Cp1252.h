// The single-byte text codec of every file the program reads and writes:
// Windows-1252, with its five unassigned bytes mapped to the C1 controls
// of the same value, so every byte string round-trips.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::platform
{

char16_t cp1252ToUnicode(std::uint8_t byte);

// The byte for a character, or -1 when Windows-1252 has none.
int unicodeToCp1252(char32_t ch);

std::u16string decodeCp1252(std::string_view bytes);

// Characters without a byte become `replacement`.
std::string encodeCp1252(std::u16string_view text, char replacement = '?');

// Channel keys are bytes: the key of channel code c (0..255) is byte c,
// written as this codec's character for it (code 128 is U+20AC). Every
// place that turns a code into its key character, or back, uses these two.
char16_t channelKeyChar(int code);
// The code of a key character; -1 when no byte has that character.
int channelKeyCode(char32_t ch);

} // namespace kv::platform
