#include "DebugOut.h"

#include <cstdio>
#include <cstdlib>

namespace kv::vehicle
{

void debugOut(std::string_view text)
{
    const char *on = std::getenv("KORVALINT_DEBUG");
    if (!on || !*on)
        return;
    std::fwrite(text.data(), 1, text.size(), stderr);
}

} // namespace kv::vehicle
