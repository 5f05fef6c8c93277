/*
 * Turns the text answers of an ELM327 adapter into numbers. Hex pairs become integers, every line
 * of a 41 00/20/40/60 answer is ORed into one 32-bit supported-PID mask, and a mode 01 or ATRV
 * answer becomes a PID number with a value scaled by scalePid. Reads past the end of the text go
 * through at() and yield '\0', so short answers fall into the line-end and voltage tests instead
 * of going out of range.
 */
#include "ElmAnswer.h"

#include "PidTable.h"

#include "platform/DecimalText.h"

namespace kv::obd
{
namespace
{

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

char at(std::string_view text, std::size_t i)
{
    return i < text.size() ? text[i] : '\0';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n' || c == '\0';
}

// The answer read as a decimal number (blanks skipped, 0 when none).
double leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return kv::platform::leadingDecimal(text.substr(i));
}

} // namespace

bool beginsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

void dropFirstLine(std::string &answer)
{
    const std::size_t end = answer.find_first_of("\r\n");
    answer.erase(0, end == std::string::npos ? answer.size() : end + 1);
}

int hexPair(std::string_view text, std::size_t pos)
{
    // At most two characters are read. "1AF8" at 0 gives 0x1A = 26, " 5" gives 5, and a position
    // past the end or a non-hex first character gives 0.
    const std::string_view pair = pos < text.size() ? text.substr(pos, 2) : std::string_view();
    std::size_t i = 0;
    while (i < pair.size() && pair[i] == ' ')
        ++i;
    int v = 0;
    for (; i < pair.size() && hexDigit(pair[i]) >= 0; ++i)
        v = v * 16 + hexDigit(pair[i]);
    return v;
}

bool isVoltageAnswer(std::string_view a)
{
    return at(a, 3) == 'V' || at(a, 4) == 'V' || at(a, 5) == 'V' || at(a, 2) == '.';
}

std::uint32_t parseBitmap(std::string_view a)
{
    std::uint32_t result = 0;
    std::size_t i = 0;
    while (i < a.size() && a[i] != '\0') {
        // A line shorter than the four characters of the mode and PID echo ends the scan.
        // "4100BE3EB813\r" skips "4100" and ORs in 0xBE3EB813.
        if (a.size() - i < 4)
            break;
        i += 4; // mode and PID echo
        std::uint32_t bitmap = 0;
        for (int pair = 0; pair < 4 && i < a.size() && a[i] != '\r' && a[i] != '\0'; ++pair) {
            bitmap = (bitmap << 8) | static_cast<std::uint32_t>(hexPair(a, i));
            i += 2;
        }
        result |= bitmap;
        // The rest of an overlong line is not a bitmap.
        while (i < a.size() && a[i] != '\r' && a[i] != '\0')
            ++i;
        while (i < a.size() && a[i] == '\r')
            ++i;
    }
    return result;
}

PidValue parsePidAnswer(std::string answer)
{
    if (beginsWith(answer, "AT"))
        dropFirstLine(answer);
    PidValue out;
    std::int32_t raw = 0;
    // A voltage answer is stored under kPidBattery as tenths of a volt. The bounds keep the cast
    // to int32 in range, and anything outside them becomes 0.
    if (isVoltageAnswer(answer)) {
        out.pid = kPidBattery;
        const double tenths = leadingNumber(answer) * 10.0;
        raw = tenths > -1e9 && tenths < 1e9 ? static_cast<std::int32_t>(tenths) : 0;
    } else {
        // For "410C1AF8" the PID is 0x0C = 12 and raw is 0x1A = 26. Character 6 is not a line end,
        // so raw becomes 26 × 256 + 0xF8 = 6904 before scaling.
        out.pid = hexPair(answer, 2);
        raw = hexPair(answer, 4);
        if (!isLineEnd(at(answer, 6)))
            raw = raw * 256 + hexPair(answer, 6);
    }
    out.value = scalePid(out.pid, raw);
    return out;
}

} // namespace kv::obd
