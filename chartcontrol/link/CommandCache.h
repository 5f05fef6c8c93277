// The last value sent per parameter key, and the sending of parameter
// frames through the link. Safe to use from the host's thread and the
// simulation playback at once.
#pragma once

#include <array>
#include <atomic>

namespace kv::chart
{

class PortLink;

class CommandCache
{
public:
    explicit CommandCache(PortLink &link) : link_(link) {}

    // Keys 192..253: sends the parameter frame of `value` and remembers
    // `value` in the slot of the key's low seven bits; other keys do nothing.
    void SendControllerCommand(int key, float value);
    // The slot of the key's low seven bits, for any key.
    float ReadCommand(int key) const;

private:
    PortLink &link_;
    std::array<std::atomic<float>, 128> slots_{};
};

} // namespace kv::chart
