/*
 * Tracks each bench output by key: Set, Sent, Reports, MustClose and Lost record what the program
 * holds as set, what it last sent, what the controller reported and what is owed.
 * ClosingDifferences then turns those records and a fresh report into the writes that bring the
 * controller back towards rest, and clears the owed marks. Relays are judged bit by bit, throttles
 * against half a count, and protected mode by its word's high byte.
 */
#include "BenchState.h"

#include "chartcontrol/link/LinkTypes.h"

namespace kv::devicelink
{

using namespace kv::chart;

namespace
{

// Half a count of a throttle key: a report within it is the value set.
constexpr float kHalfThrottleCount = 50.0f / 255;

// Protected mode's word holds the mode in its high byte.
bool protectedOn(float word)
{
    return (int(word) >> 8) != 0;
}

} // namespace

bool BenchState::IsThrottle(std::int16_t key)
{
    return key == CTRL_THR1 || key == CTRL_THR2;
}

bool BenchState::Closes(std::int16_t key, float value) const
{
    const auto o = outputs_.find(key);
    const float set = o == outputs_.end() ? 0.0f : o->second.set;
    if (IsThrottle(key))
        return value <= 0 || value < set;
    if (key == CTRL_SECURE_MODE)
        return !protectedOn(value);
    if (key != CTRL_RELAYS)
        return false;
    // Example: set 0b0110 and command 0b0100 switches no bit on and bit 1 off, so it closes;
    // 0b1100 would switch bit 3 on and does not.
    const int from = int(set);
    const int to = int(value);
    return (to & ~from) == 0 && (from & ~to) != 0;
}

bool BenchState::Open(std::int16_t key) const
{
    const auto o = outputs_.find(key);
    return reportedOpen(key) ||
           (o != outputs_.end() &&
            (o->second.set > 0 || o->second.sent > 0 || o->second.owed || o->second.mustClose));
}

bool BenchState::reportedOpen(std::int16_t key) const
{
    const auto r = reported_.find(key);
    return r != reported_.end() && r->second > 0;
}

bool BenchState::OwesProtectedOff() const
{
    const auto o = outputs_.find(CTRL_SECURE_MODE);
    return o != outputs_.end() && o->second.owed && !protectedOn(o->second.set);
}

void BenchState::Reports(std::int16_t key, float value)
{
    if (IsThrottle(key))
        reported_[key] = value;
}

void BenchState::Sent(std::int16_t key, float value, std::int64_t ms, bool mustArrive)
{
    reported_.erase(key);
    Output &o = outputs_[key];
    // Bits this write turns on that the last send had off; Lost uses them to decide which relay
    // bits are owed again.
    const int on = key == CTRL_RELAYS ? int(value) & ~int(o.sent) : 0;
    o = Output{value, value, ms, mustArrive, false, false, on, 0};
}

void BenchState::Set(std::int16_t key, float value)
{
    Output &o = outputs_[key];
    if (key == CTRL_RELAYS)
        o.onOwed = (o.onOwed | (int(value) & ~int(o.set))) & int(value);
    o.set = value;
    o.owed = true;
}

void BenchState::MustClose(std::int16_t key)
{
    Output &o = outputs_[key];
    o.set = 0;
    o.mustClose = true;
}

void BenchState::Lost(std::int64_t lastByteMs)
{
    // A throttle reported open closes as one the program opened.
    for (const auto &[key, value] : reported_)
        outputs_.try_emplace(key);
    for (auto &[key, o] : outputs_) {
        // A must-arrive write sent at or after the last byte heard may never have reached the
        // controller, so it is owed again.
        if (o.mustArrive && o.sentAt >= lastByteMs) {
            o.owed = true;
            o.onOwed |= o.lastOn & int(o.set);
        }
        if (IsThrottle(key) && (o.sent > 0 || o.set > 0 || reportedOpen(key))) {
            o.set = 0;
            o.owed = true;
        }
    }
}

std::optional<float> BenchState::difference(std::int16_t key, const Output &o,
                                            std::optional<float> reported) const
{
    if (IsThrottle(key) && o.mustClose)
        return 0.0f;
    if (!reported)
        return o.owed ? std::optional(o.set) : std::nullopt;
    if (IsThrottle(key))
        return *reported > o.set + kHalfThrottleCount ? std::optional(o.set) : std::nullopt;
    if (key == CTRL_RELAYS) {
        // Only bits both set and reported, or owed on, survive: set 0b0110, reported 0b0011 and no
        // owed bits give 0b0010, which switches bit 0 off but does not switch bit 2 on.
        const int mask = int(o.set) & (int(*reported) | o.onOwed);
        return mask != int(*reported) ? std::optional(float(mask)) : std::nullopt;
    }
    if (key == CTRL_SECURE_MODE)
        return protectedOn(*reported) && !protectedOn(o.set) ? std::optional(o.set)
                                                             : std::nullopt;
    return o.owed ? std::optional(o.set) : std::nullopt;
}

std::vector<BenchState::Write> BenchState::ClosingDifferences(const Report &reported)
{
    // An output the program never drove is as the controller reports it.
    for (const std::int16_t key : {CTRL_THR1, CTRL_THR2, CTRL_RELAYS, CTRL_SECURE_MODE})
        if (const std::optional<float> report = reported(key); report && !outputs_.count(key))
            outputs_[key] = Output{*report, *report};
    std::vector<Write> out;
    const auto take = [&](std::int16_t key, Output &o) {
        const std::optional<float> report = reported(key);
        if (const std::optional<float> to = difference(key, o, report))
            out.push_back({key, *to});
        // Once a report is taken, it becomes the controller's known state, and the pending
        // reported_ entry is dropped.
        if (report) {
            o.sent = *report;
            reported_.erase(key);
        }
        o.owed = o.mustClose = false;
        o.onOwed = 0;
    };
    // Throttles go first so their closing writes lead the returned list.
    for (const std::int16_t key : {CTRL_THR1, CTRL_THR2})
        if (const auto o = outputs_.find(key); o != outputs_.end())
            take(key, o->second);
    for (auto &[key, o] : outputs_)
        if (!IsThrottle(key))
            take(key, o);
    return out;
}

} // namespace kv::devicelink
