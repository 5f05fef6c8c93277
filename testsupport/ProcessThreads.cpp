#include "ProcessThreads.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace kv::test
{

std::vector<std::string> OtherThreads()
{
    const std::string self = std::to_string(::gettid());
    std::vector<std::string> names;
    std::error_code error;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        if (task.path().filename() == self)
            continue;
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        names.push_back(name.empty() ? task.path().filename().string() : name);
    }
    return names;
}

bool WaitForOtherThreadsToEnd(std::vector<std::string> &left)
{
    // Qt's D-Bus thread (the X platform starts it) ends with Qt's own
    // statics, after main; nothing ends it sooner.
    const auto others = [] {
        std::vector<std::string> names = OtherThreads();
        std::erase(names, std::string("QDBusConnection"));
        return names;
    };
    // A stopped thread is gone at once, even on a busy machine; one left to
    // end by itself (a thread pool's idle thread, after 30 s) is named.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(left = others()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return left.empty();
}

} // namespace kv::test
