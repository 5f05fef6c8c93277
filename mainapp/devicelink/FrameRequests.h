// Which of the program's writes a parameter frame cannot show. The
// controller makes its frame when it is asked for one, so a write that went
// out after the request the frame answers is not in it. Frames answer the
// requests in the order they went out; a frame nobody asked for shows what
// was written before it began.
#pragma once

#include <cstdint>
#include <deque>
#include <map>

namespace kv::devicelink
{

class FrameRequests
{
public:
    // A request for the frame went out.
    void Asked();
    // A write of `key` went out.
    void Written(std::int16_t key);
    // A frame begins: it answers the oldest request not yet answered.
    void FrameBegins();
    // `key` was written after the request the frame being received answers.
    bool WrittenSince(std::int16_t key) const;
    // A handshake begins: no request before it is answered any more.
    void Forget() { asked_.clear(); }

private:
    std::uint64_t next_ = 0;
    std::deque<std::uint64_t> asked_;
    std::map<std::int16_t, std::uint64_t> written_;
    std::uint64_t frameAsked_ = 0;
};

} // namespace kv::devicelink
