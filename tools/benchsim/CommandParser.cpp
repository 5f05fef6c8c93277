/*
 * Reassembles commands from single bytes. feed() appends each byte to a pending buffer and asks
 * lengthOf() how long a command starting that way is. Once that many bytes have arrived it hands
 * back a Command. A byte that cannot start or continue a known command empties the buffer, and a
 * gap longer than kResyncMs drops a half-received one.
 */
#include "CommandParser.h"

#include <string_view>

namespace kv::benchsim
{
namespace
{

constexpr std::string_view kLetters = "SRCV&DLK";

Command::Kind kindOf(std::uint8_t first)
{
    switch (first) {
    case 'X':
        return Command::Kind::RollerSetup;
    case 'F':
        return Command::Kind::AnalogSetup;
    case wire::kSetting:
        return Command::Kind::Setting;
    case wire::kEnquiry:
        return Command::Kind::Enquiry;
    default:
        return first >= 128 ? Command::Kind::ParamWrite : Command::Kind::Letter;
    }
}

} // namespace

bool isSettingId(std::uint8_t id)
{
    return id == 1 || id == 2 || id == 4 || id == 6;
}

std::size_t CommandParser::lengthOf(const Bytes &partial)
{
    const std::uint8_t first = partial[0];
    // Any byte of 128 or more starts a 4-byte parameter write.
    if (first >= 128)
        return 4;
    if (kLetters.find(static_cast<char>(first)) != std::string_view::npos)
        return 1;
    switch (first) {
    case 'X':
        return 4;
    case 'F':
        return 5;
    case wire::kEnquiry:
        return 3;
    case wire::kSetting:
        // "(", id, then id payload bytes (1, 2, 4 or 6) and the check byte
        if (partial.size() < 2)
            return 2;
        // Example: id 4 gives 3 + 4 = 7 bytes; an unknown id makes the whole frame unknown.
        return isSettingId(partial[1]) ? 3 + partial[1] : 0;
    default:
        return 0;
    }
}

std::optional<Command> CommandParser::feed(std::uint8_t byte, std::int64_t nowMs)
{
    if (!partial_.empty() && nowMs - lastMs_ > kResyncMs)
        partial_.clear();
    lastMs_ = nowMs;
    partial_.push_back(byte);
    const std::size_t length = lengthOf(partial_);
    if (length == 0) {
        partial_.clear(); // not a command: ignored
        return std::nullopt;
    }
    if (partial_.size() < length)
        return std::nullopt;

    Command cmd;
    cmd.kind = kindOf(partial_[0]);
    cmd.bytes.swap(partial_);
    partial_.clear();
    if (cmd.kind == Command::Kind::RollerSetup)
        cmd.checkOk = cmd.bytes[3] == 1;
    else if (cmd.kind != Command::Kind::Letter)
        cmd.checkOk = xorOf(cmd.bytes) == 0;
    return cmd;
}

} // namespace kv::benchsim
