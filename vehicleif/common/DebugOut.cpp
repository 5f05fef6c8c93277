/*
 * Turns diagnostics on only while KORVALINT_DEBUG holds a non-empty value; an unset or empty
 * variable keeps every text from reaching standard error.
 */
#include "DebugOut.h"

#include <cstdio>
#include <cstdlib>

namespace kv::vehicle
{

bool debugEnabled()
{
    const char *on = std::getenv("KORVALINT_DEBUG");
    return on && *on;
}

void debugOut(std::string_view text)
{
    if (!debugEnabled())
        return;
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace kv::vehicle
