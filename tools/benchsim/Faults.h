// Fault injection on what the controller sends: dropped bytes, a pause
// (optionally in the middle of a frame), silence, a wrong check byte in the
// next parameter frame, and a request to drop the connection.
#pragma once

#include "Wire.h"

#include <cstdint>

namespace kv::benchsim
{

class Faults
{
public:
    // The next `count` bytes are lost.
    void dropBytes(std::size_t count) { drop_ += count; }
    // After `afterBytes` more bytes, nothing goes out for `ms`; what is sent
    // meanwhile follows when the pause ends.
    void pause(std::int64_t ms, std::size_t afterBytes = 0);
    // While silent, everything sent is lost.
    void setSilent(bool silent) { silent_ = silent; }
    bool silent() const { return silent_; }
    // The next parameter frame carries a wrong check byte.
    void badCheckNextFrame() { badCheck_ = true; }
    bool takeBadCheck();
    // Asks the transport to drop its peer (TCP: closes the connection).
    void disconnect() { disconnect_ = true; }
    bool takeDisconnect();

    // Passes bytes produced at `nowMs` through the faults into the output.
    void push(const Bytes &bytes, std::int64_t nowMs);
    // Lets held bytes out once their pause is over.
    void release(std::int64_t nowMs);
    Bytes takeOutput();

private:
    Bytes out_;
    Bytes held_;
    std::size_t drop_ = 0;
    bool silent_ = false;
    bool badCheck_ = false;
    bool disconnect_ = false;
    bool pausePending_ = false;
    std::size_t pauseAfter_ = 0;
    std::int64_t pauseMs_ = 0;
    std::int64_t holdUntil_ = -1;
};

} // namespace kv::benchsim
