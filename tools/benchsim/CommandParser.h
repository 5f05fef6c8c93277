// Cuts the bytes the program sends into commands: one-letter commands,
// the "X" roller set-up, the "F" analog set-up, 4-byte parameter writes and
// the network settings "(" and enquiry ")" frames. A pause of more than
// 0.5 s drops an unfinished command.
#pragma once

#include "Wire.h"

#include <cstdint>
#include <optional>

namespace kv::benchsim
{

struct Command {
    enum class Kind {
        Letter,      // bytes[0] is one of S R C V & D L K
        RollerSetup, // "X", teeth, prescaler, 1
        AnalogSetup, // "F", key, voltage code, frequency / 10, XOR
        ParamWrite,  // key, low, high, XOR
        Setting,     // "(", id, payload, XOR
        Enquiry,     // ")", id, XOR
    };
    Kind kind = Kind::Letter;
    Bytes bytes;         // the whole command as received
    bool checkOk = true; // the XOR byte (where there is one) is right
};

// Network setting ids, which are also their payload lengths: DHCP 1,
// port 2, IP address 4, MAC address 6.
bool isSettingId(std::uint8_t id);

class CommandParser
{
public:
    static constexpr std::int64_t kResyncMs = 500;

    // Feeds one byte received at `nowMs`; returns a command when it completes.
    std::optional<Command> feed(std::uint8_t byte, std::int64_t nowMs);

private:
    // Total length of the command that starts with `first`, 0 when unknown.
    static std::size_t lengthOf(const Bytes &partial);

    Bytes partial_;
    std::int64_t lastMs_ = 0;
};

} // namespace kv::benchsim
