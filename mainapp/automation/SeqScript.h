// The sequencer's script files: a text of commands read as a delimited list
// (an item ends at a comma or a line end; a quoted item may hold commas),
// one command an item, with labels ("name:") and comments (after ";").
// Reading checks what can be checked before a run: labels, relay numbers,
// times. Plain C++ on bytes, no Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::automation
{

enum class SeqOp {
    None, // an unknown keyword or a label line: nothing happens
    Mode,
    Param, // key and number
    AutoStart,
    AutoStop,
    StopMode,
    Ratio,
    MinRpm,
    MaxRpm,
    Time,
    Goto,
    Loop,
    EndLoop,
    WaitCh,
    Record,
    WaitEndOfTest,
    Relay,
};

// A WAIT_CH argument: channel code (hexadecimal), operator, value.
struct SeqWaitCh {
    int code = 0;
    char op = 0; // '<', '>' or '='
    float value = 0;
};

struct SeqCommand {
    SeqOp op = SeqOp::None;
    std::string argument; // trimmed, upper case
    int key = 0;          // Param: the controller parameter; Mode: the test mode
    double number = 0;    // the argument's leading number
    int target = 0;       // Goto: the label's line
    int relay = 0;        // Relay: 0..7
    bool on = false;      // AutoStart, AutoStop, Relay, Record
    int stopmode = -1;    // StopMode: 0, 1, 2 (-1 leaves it)
    std::optional<SeqWaitCh> waitCh; // WaitCh: the parsed argument
};

struct SeqScriptLine {
    std::string command; // as written (TABs made blanks), untrimmed
    std::string comment; // after the first ";"
    SeqCommand cmd;
};

struct SeqReadError {
    int line = 0; // 1-based script line; 0: the whole text is refused
    std::string message;
};

struct SeqScript {
    std::vector<SeqScriptLine> lines;  // line n is lines[n - 1]
    std::map<std::string, int> labels; // upper-cased label text -> line
    std::optional<SeqReadError> error; // the first error found
};

// A script is a few hundred lines: a text past either limit is refused
// whole (an error on line 0, no line kept), so what a script holds stays
// small whatever the file.
constexpr std::size_t kSeqScriptMaxBytes = std::size_t(1) << 20;
constexpr std::size_t kSeqScriptMaxLines = 10000;

// Reads a whole script file (single-byte text). Reading stops at the first
// line in error: the lines and labels before it stay, with the error.
SeqScript ReadSeqScript(std::string_view bytes);

// The delimited-list items of a text, in order; at most `limit` + 1 of
// them (the one past the limit shows the text holds more).
std::vector<std::string> SeqScriptItems(std::string_view bytes,
                                        std::size_t limit = kSeqScriptMaxLines);

// Splits one command into keyword and argument as the interpreter does and
// decodes it; an error message, or empty when the command is sound.
// `labels` resolves GOTO targets.
std::string ParseSeqCommand(const std::string &command,
                            const std::map<std::string, int> &labels, SeqCommand &out);

std::optional<SeqWaitCh> ParseWaitCh(std::string_view argument);

std::string SeqTrim(std::string_view s);
std::string SeqUpper(std::string_view s);

// Milliseconds of a wait of `seconds` (halves to even); nothing for a
// negative, non-finite or absurdly long time.
std::optional<std::int64_t> SeqWaitMs(double seconds);

} // namespace kv::automation
