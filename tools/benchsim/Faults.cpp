/*
 * Passes each byte the controller sends through the active faults. Silence and pending drops
 * discard it; a pending pause first lets its remaining bytes through and then holds the rest until
 * release finds the pause over. The bad-check and disconnect requests are one-shot flags that
 * clear when taken.
 */
#include "Faults.h"

namespace kv::benchsim
{

void Faults::pause(std::int64_t ms, std::size_t afterBytes)
{
    pausePending_ = true;
    pauseMs_ = ms;
    pauseAfter_ = afterBytes;
}

bool Faults::takeBadCheck()
{
    const bool bad = badCheck_;
    badCheck_ = false;
    return bad;
}

bool Faults::takeDisconnect()
{
    const bool d = disconnect_;
    disconnect_ = false;
    return d;
}

void Faults::push(const Bytes &bytes, std::int64_t nowMs)
{
    // Releasing first puts bytes from an expired pause ahead of the new ones.
    release(nowMs);
    for (const std::uint8_t b : bytes) {
        if (silent_)
            continue;
        if (drop_ > 0) {
            --drop_;
            continue;
        }
        if (pausePending_) {
            if (pauseAfter_ > 0) {
                --pauseAfter_;
            } else {
                // The byte that ends the countdown is already held: with afterBytes 2, two bytes
                // go out and the third starts the hold.
                pausePending_ = false;
                holdUntil_ = nowMs + pauseMs_;
            }
        }
        (holdUntil_ >= 0 ? held_ : out_).push_back(b);
    }
}

void Faults::release(std::int64_t nowMs)
{
    if (holdUntil_ < 0 || nowMs < holdUntil_)
        return;
    out_.insert(out_.end(), held_.begin(), held_.end());
    held_.clear();
    holdUntil_ = -1;
}

Bytes Faults::takeOutput()
{
    Bytes out;
    out.swap(out_);
    return out;
}

} // namespace kv::benchsim
