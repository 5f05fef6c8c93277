/*
 * Reads a sequence script into lines, labels and parsed commands. The bytes are split into items
 * at commas and line ends, and each item is cut into command and comment. A first pass records
 * each label (the upper-cased text before a ':') with its 1-based line, so a GOTO read in the
 * second pass can name a label further down. ParseSeqCommand maps each keyword to an operation and
 * checks its argument; the first error by line cuts the script back to the lines before it.
 */
#include "SeqScript.h"

#include "mainapp/common/RatioRange.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/DecimalText.h"
#include "platform/QuotedText.h"

#include <cmath>
#include <limits>

namespace kv::automation
{

namespace
{

using namespace kv::chart;
using kv::platform::QuotedStart;

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

bool lineEnd(char c)
{
    return c == '\r' || c == '\n';
}

// Steps past one line end (CR LF, LF or CR).
std::size_t pastLineEnd(std::string_view s, std::size_t i)
{
    // The caller passes an index below s.size() that holds CR or LF; CR LF counts as one end, and
    // a lone CR or LF as one.
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
        return i + 2;
    return i + 1;
}

double leadingNumber(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && blank(s[i]))
        ++i;
    return kv::platform::leadingDecimal(s.substr(i));
}

struct ParamKeyword {
    const char *name;
    int key;
};
// Keywords that each set one controller parameter; PID_REF and REF both set the speed reference.
constexpr ParamKeyword kParams[] = {
    {"PID_REF", CTRL_PID_REF}, {"REF", CTRL_PID_REF}, {"RAMP", CTRL_RAMP_RATE},
    {"THR", CTRL_THR1},        {"BRAKE", CTRL_BRAKE},
};

struct OpKeyword {
    const char *name;
    SeqOp op;
};
// Pairs such as TIME and DELAY or LOOP and REPEAT are two names for one operation; no name appears
// twice.
constexpr OpKeyword kOps[] = {
    {"MODE", SeqOp::Mode},
    {"AUTO_START", SeqOp::AutoStart},
    {"AUTO_STOP", SeqOp::AutoStop},
    {"STOP_MODE", SeqOp::StopMode},
    {"RATIO", SeqOp::Ratio},
    {"MIN_RPM", SeqOp::MinRpm},
    {"RPM_MIN", SeqOp::MinRpm},
    {"MAX_RPM", SeqOp::MaxRpm},
    {"RPM_MAX", SeqOp::MaxRpm},
    {"TIME", SeqOp::Time},
    {"DELAY", SeqOp::Time},
    {"GOTO", SeqOp::Goto},
    {"LOOP", SeqOp::Loop},
    {"REPEAT", SeqOp::Loop},
    {"ENDLOOP", SeqOp::EndLoop},
    {"ENDREPEAT", SeqOp::EndLoop},
    {"WAIT_CH", SeqOp::WaitCh},
    {"RECORD", SeqOp::Record},
    {"WAIT_END_OF_TEST", SeqOp::WaitEndOfTest},
};

std::string lineText(int line, const std::string &what)
{
    return "Line " + std::to_string(line) + ": " + what;
}

} // namespace

std::string SeqTrim(std::string_view s)
{
    // Only spaces and tabs are trimmed; an all-blank input gives an empty string.
    std::size_t b = 0, e = s.size();
    while (b < e && blank(s[b]))
        ++b;
    while (e > b && blank(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

std::string SeqUpper(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

std::optional<std::int64_t> SeqWaitMs(double seconds)
{
    // About 300 years: beyond that a wait is a typing error.
    constexpr double kLongest = 1e10;
    if (!std::isfinite(seconds) || seconds < 0 || seconds > kLongest)
        return std::nullopt;
    // Example: 1.5 s gives 1500 ms; the limit keeps the product far inside int64.
    return std::int64_t(std::nearbyint(seconds * 1000.0));
}

// Items end at a comma or a line end, and a quoted item keeps its commas. The loop stops once more
// than `limit` items are held, so at most limit + 1 come back and a caller can tell the limit was
// passed. A final line end starts no empty item.
std::vector<std::string> SeqScriptItems(std::string_view s, std::size_t limit)
{
    std::vector<std::string> items;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n && items.size() <= limit) {
        while (i < n && blank(s[i]))
            ++i;
        std::string item;
        if (i < n && s[i] == '"') {
            const std::size_t close = s.find('"', i + 1);
            // With no closing quote, the item runs to the end of the bytes, across line ends.
            const std::size_t end = close == std::string_view::npos ? n : close;
            item.assign(s.substr(i + 1, end - i - 1));
            i = end < n ? end + 1 : n;
            // What follows the closing quote up to the delimiter is dropped.
            while (i < n && s[i] != ',' && !lineEnd(s[i]))
                ++i;
        } else {
            const std::size_t start = i;
            while (i < n && s[i] != ',' && !lineEnd(s[i]))
                ++i;
            item.assign(s.substr(start, i - start));
        }
        items.push_back(std::move(item));
        if (i < n) {
            // Example: "A," then a line end then "B" gives the items A and B, with no empty item
            // between them.
            if (s[i] == ',') {
                ++i;
                // A comma at the end of a line ends the line's last item.
                if (i < n && lineEnd(s[i]))
                    i = pastLineEnd(s, i);
            } else {
                i = pastLineEnd(s, i);
            }
        }
    }
    return items;
}

// Reads a hex code no greater than FF, then <, > or =, then a decimal that must fill the rest.
// Example: "1A > 3.5" gives code 26, '>' and 3.5.
std::optional<SeqWaitCh> ParseWaitCh(std::string_view argument)
{
    const std::string a = SeqTrim(argument);
    std::size_t i = 0;
    int code = 0;
    std::size_t digits = 0;
    // The code runs up to the first blank, so "1A>3" fails: '>' is not a hex digit.
    for (; i < a.size() && !blank(a[i]); ++i, ++digits) {
        const char c = a[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else
            return std::nullopt;
        code = code * 16 + v;
        if (code > 255)
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    while (i < a.size() && blank(a[i]))
        ++i;
    if (i >= a.size() || (a[i] != '<' && a[i] != '>' && a[i] != '='))
        return std::nullopt;
    const char op = a[i++];
    const std::string rest = SeqTrim(std::string_view(a).substr(i));
    double value = 0;
    const std::size_t len = kv::platform::decimalPrefix(rest);
    // The number must fill the whole rest and be finite; "3.5x" or an empty rest fails.
    if (len == 0 || len != rest.size() || !kv::platform::parseDecimal(rest, value) ||
        !std::isfinite(value))
        return std::nullopt;
    return SeqWaitCh{code, op, float(value)};
}

std::string ParseSeqCommand(const std::string &command,
                            const std::map<std::string, int> &labels, SeqCommand &out)
{
    out = SeqCommand{};
    // The keyword ends at the first '=' when there is one, otherwise at the first space. Example:
    // "THR = 40" gives the keyword THR and the argument 40.
    const std::size_t eq = command.find('=');
    const char sep = eq != std::string::npos ? '=' : ' ';
    const std::size_t at = command.find(sep);
    std::string keyword = SeqUpper(SeqTrim(std::string_view(command).substr(0, at)));
    std::string argument =
        at == std::string::npos ? std::string() : SeqTrim(std::string_view(command).substr(at + 1));
    // With nothing after the separator, a space inside the keyword splits it again: "TIME 5="
    // gives TIME and 5.
    if (argument.empty()) {
        const std::size_t space = keyword.find(' ');
        if (space != std::string::npos) {
            argument = SeqTrim(std::string_view(keyword).substr(space + 1));
            keyword = keyword.substr(0, space);
        }
    }
    out.argument = SeqUpper(argument);
    out.number = leadingNumber(argument);
    if (!std::isfinite(out.number))
        return "the number " + QuotedStart(argument) + " is out of range";

    // Any keyword that starts with REL is a relay: exactly one digit from 0 to 7 must appear in
    // it, as in REL3. "ON" or the number 1 switches it on; anything else switches it off.
    if (keyword.compare(0, 3, "REL") == 0) {
        std::string digits;
        for (char c : keyword)
            if (c >= '0' && c <= '9')
                digits += c;
        if (digits.size() != 1 || digits[0] > '7')
            return "the relay of " + QuotedStart(keyword) + " is not a number from 0 to 7";
        out.op = SeqOp::Relay;
        out.relay = digits[0] - '0';
        out.on = out.argument == "ON" || out.number == 1;
        return {};
    }
    const auto beyond = [&] {
        return "the set point " + QuotedStart(argument) + " is beyond what " + keyword + " holds";
    };
    for (const ParamKeyword &p : kParams)
        if (keyword == p.name) {
            out.op = SeqOp::Param;
            out.key = p.key;
            return ParameterHolds(p.key, out.number) ? std::string() : beyond();
        }
    for (const OpKeyword &o : kOps)
        if (keyword == o.name)
            out.op = o.op;
    switch (out.op) {
    case SeqOp::None:
        // A keyword no table knows does nothing and is not an error, except one that starts with
        // WAIT_CH but is not exactly WAIT_CH.
        if (keyword.compare(0, 7, "WAIT_CH") == 0)
            return "WAIT_CH needs a channel code, an operator (<, > or =) and a value";
        return {};
    case SeqOp::Mode: {
        static constexpr char kModes[] = "ISRTB";
        static constexpr int kValues[] = {0, 1, 2, 3, 4};
        // Only the single letters I, S, R, T and B select modes 0 to 4; any other argument leaves
        // the command doing nothing, and that is not an error.
        out.op = SeqOp::None;
        for (int m = 0; m < 5; ++m)
            if (out.argument.size() == 1 && out.argument[0] == kModes[m]) {
                out.op = SeqOp::Mode;
                out.key = kValues[m];
            }
        return {};
    }
    case SeqOp::AutoStart:
    case SeqOp::AutoStop:
    case SeqOp::Record:
        out.on = out.argument == "ON";
        return {};
    case SeqOp::Ratio:
        // The ratio is a setting and a parameter: it must fit both.
        if (!kv::common::InRange(kv::common::kRpmRatioRange, out.number) ||
            !ParameterHolds(CTRL_RATIO, out.number))
            return beyond();
        return {};
    case SeqOp::MinRpm:
    case SeqOp::MaxRpm: {
        // Sent and kept as whole RPM.
        const int key = out.op == SeqOp::MinRpm ? CTRL_MIN_RPM : CTRL_MAX_RPM;
        if (!ParameterHolds(key, out.number) || !ParameterHolds(key, std::nearbyint(out.number)))
            return beyond();
        return {};
    }
    case SeqOp::StopMode:
        out.stopmode = out.argument == "L" ? 0 : out.argument == "H" ? 1 : out.argument == "R" ? 2 : -1;
        return {};
    case SeqOp::Time:
        if (!SeqWaitMs(out.number))
            return "the time " + QuotedStart(argument) + " is not a number of seconds from 0 up";
        return {};
    case SeqOp::Goto: {
        // Labels are stored upper-cased and the argument is upper-cased too, so GOTO finds a label
        // whatever its case.
        const auto it = labels.find(out.argument);
        if (it == labels.end())
            return "the label " + QuotedStart(argument) + " is not defined";
        out.target = it->second;
        return {};
    }
    case SeqOp::WaitCh:
        out.waitCh = ParseWaitCh(argument);
        if (!out.waitCh)
            return "WAIT_CH needs a channel code, an operator (<, > or =) and a value";
        return {};
    default:
        return {};
    }
}

SeqScript ReadSeqScript(std::string_view bytes)
{
    SeqScript script;
    const auto fail = [&script](int line, const std::string &what) {
        // The first error in line order is reported.
        if (!script.error || line < script.error->line)
            script.error = SeqReadError{line, lineText(line, what)};
    };
    if (bytes.size() > kSeqScriptMaxBytes) {
        script.error = SeqReadError{
            0, "it is larger than " + std::to_string(kSeqScriptMaxBytes >> 20) + " MB"};
        return script;
    }
    std::vector<std::string> items = SeqScriptItems(bytes);
    if (items.size() > kSeqScriptMaxLines) {
        script.error =
            SeqReadError{0, "it holds more than " + std::to_string(kSeqScriptMaxLines) + " lines"};
        return script;
    }
    script.lines.reserve(items.size());
    for (std::string &item : items) {
        const int number = int(script.lines.size()) + 1;
        for (char &c : item)
            if (c == '\t')
                c = ' ';
        SeqScriptLine line;
        const std::size_t semi = item.find(';');
        line.command = item.substr(0, semi);
        if (semi != std::string::npos)
            line.comment = item.substr(semi + 1);
        // A label stands in the command; a ":" in a comment is only text.
        const std::size_t colon = line.command.find(':');
        if (colon != std::string::npos) {
            const std::string label = SeqUpper(SeqTrim(line.command.substr(0, colon)));
            // Labels are upper-cased, so "a:" and "A:" count as the same label; an empty label
            // before ':' is ignored.
            if (!label.empty() && !script.labels.emplace(label, number).second)
                fail(number, "the label " + QuotedStart(SeqTrim(line.command.substr(0, colon))) +
                                 " is defined twice");
        }
        script.lines.push_back(std::move(line));
    }
    // Commands once every label is known.
    for (std::size_t i = 0; i < script.lines.size(); ++i) {
        SeqScriptLine &line = script.lines[i];
        // Text after the label's ':' on the same line is never parsed as a command.
        if (line.command.find(':') != std::string::npos)
            continue; // a label line does nothing
        const std::string problem = ParseSeqCommand(line.command, script.labels, line.cmd);
        if (!problem.empty())
            fail(int(i) + 1, problem);
    }
    // Reading stops at the first error: only the lines before it stay.
    if (script.error) {
        const int kept = script.error->line - 1;
        script.lines.resize(std::size_t(kept));
        std::erase_if(script.labels, [kept](const auto &label) { return label.second > kept; });
    }
    return script;
}

} // namespace kv::automation
