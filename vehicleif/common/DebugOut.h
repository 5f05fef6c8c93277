// Diagnostics of the vehicle libraries. They show no messages; their texts
// go to standard error when KORVALINT_DEBUG is set, and nowhere otherwise.
#pragma once

#include <string_view>

namespace kv::vehicle
{

// Whether diagnostics are on: callers skip building their texts otherwise.
bool debugEnabled();
void debugOut(std::string_view text);

} // namespace kv::vehicle
