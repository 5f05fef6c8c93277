// A byte as two upper-case hex digits, as the adapters and their traces write it.
#pragma once

#include <string>

namespace kv::vehicle
{

inline std::string hexByte(unsigned v)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

} // namespace kv::vehicle
