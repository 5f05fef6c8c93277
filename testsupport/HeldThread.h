// Holds one thread of this process as a stopped program holds all of them:
// a signal sends it into a handler that returns only when the hold ends.
// Meanwhile the thread runs nothing of its own (a reader reads no byte).
#pragma once

#include <string>

namespace kv::test
{

class HeldThread
{
public:
    // Holds the thread named `name` (its first, if several are); returns
    // once it is held. held() is false when no such thread runs.
    explicit HeldThread(const std::string &name);
    ~HeldThread();
    HeldThread(const HeldThread &) = delete;
    HeldThread &operator=(const HeldThread &) = delete;

    bool held() const { return held_; }
    // The thread goes on; once only.
    void release();

private:
    bool held_ = false;
};

} // namespace kv::test
