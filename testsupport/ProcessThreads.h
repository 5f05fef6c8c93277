// The threads of this process, for the end of a test program: the leak
// check at exit stops every thread, and fails on one still starting or
// ending then.
#pragma once

#include <string>
#include <vector>

namespace kv::test
{

// The names of the process's threads other than the caller's.
std::vector<std::string> OtherThreads();

// Waits until the caller's thread is the process's only one; false when
// others stay, their names in `left`.
bool WaitForOtherThreadsToEnd(std::vector<std::string> &left);

} // namespace kv::test
