/*
 * One counter, next_, stamps each request, write and unasked frame in order, so comparing two
 * stamps tells which came later.
 */
#include "FrameRequests.h"

namespace kv::devicelink
{

void FrameRequests::Asked()
{
    asked_.push_back(++next_);
}

void FrameRequests::Written(std::int16_t key)
{
    written_[key] = ++next_;
}

void FrameRequests::FrameBegins()
{
    if (asked_.empty()) {
        // Nothing asked is pending: the frame gets a fresh stamp, so every write already made
        // counts as shown in it.
        frameAsked_ = ++next_;
        return;
    }
    frameAsked_ = asked_.front();
    asked_.pop_front();
}

bool FrameRequests::WrittenSince(std::int16_t key) const
{
    const auto w = written_.find(key);
    return w != written_.end() && w->second > frameAsked_;
}

} // namespace kv::devicelink
