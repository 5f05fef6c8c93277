// What a message quotes of a word it names: a file may hold a word of a
// megabyte, and a message box lays out every character it is given.
#pragma once

#include <cstddef>

namespace kv::platform
{

constexpr std::size_t kQuotedLongest = 40;

// `what` itself when it is short, else its first 40 characters and "...".
// For std::string and QString alike.
template <class Text> Text QuotedStart(const Text &what)
{
    if (static_cast<std::size_t>(what.size()) <= kQuotedLongest)
        return what;
    Text cut = what;
    cut.resize(kQuotedLongest);
    cut.append("...");
    return cut;
}

} // namespace kv::platform
