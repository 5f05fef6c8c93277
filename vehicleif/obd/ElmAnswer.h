// Reading the text answers of an ELM327 adapter: line handling, hex pairs,
// the supported-PID bitmaps and the value of a mode 01 answer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::obd
{

// Capacity of the answer buffer; longer answers are cut to kAnswerSize - 1.
constexpr std::size_t kAnswerSize = 1000;

// The text's first characters equal the whole prefix.
bool beginsWith(std::string_view text, std::string_view prefix);

// Removes everything up to and including the first CR or LF; a text
// without either becomes empty.
void dropFirstLine(std::string &answer);

// Base-16 value of the two characters at `at`: leading blanks are skipped and
// the conversion stops at the first character that is not a hex digit.
int hexPair(std::string_view text, std::size_t at);

// Character 3, 4 or 5 is "V" or character 2 is ".": an answer in volts.
bool isVoltageAnswer(std::string_view answer);

// The OR of the bitmaps of every line of a 41 00/20/40/60 answer; first
// data pair most significant.
std::uint32_t parseBitmap(std::string_view answer);

struct PidValue {
    int pid = -1;
    float value = 0.0f;
};

// PID and scaled value of an answer ("410C1AF8" -> PID 12, 1726 rpm;
// "12.6V" -> PID 128, 12.6). An echo line is dropped first.
PidValue parsePidAnswer(std::string answer);

} // namespace kv::obd
