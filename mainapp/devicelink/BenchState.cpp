#include "BenchState.h"

#include "chartcontrol/link/LinkTypes.h"

namespace kv::devicelink
{

using namespace kv::chart;

bool BenchState::IsThrottle(std::int16_t key) const
{
    return key == CTRL_THR1 || key == CTRL_THR2;
}

float BenchState::setValue(std::int16_t key) const
{
    const auto o = outputs_.find(key);
    return o == outputs_.end() ? 0.0f : o->second.set;
}

bool BenchState::Closes(std::int16_t key, float value) const
{
    if (IsThrottle(key))
        return value <= 0 || value < setValue(key);
    if (key != CTRL_RELAYS)
        return false;
    const int from = int(setValue(key));
    const int to = int(value);
    return (to & ~from) == 0 && (from & ~to) != 0;
}

void BenchState::Sent(std::int16_t key, float value)
{
    outputs_[key] = Output{value, value, false};
}

void BenchState::Set(std::int16_t key, float value)
{
    outputs_[key].set = value;
}

void BenchState::MustClose(std::int16_t key)
{
    Output &o = outputs_[key];
    o.set = 0;
    o.mustClose = true;
}

std::vector<BenchState::Write> BenchState::ClosingDifferences() const
{
    std::vector<Write> out;
    for (const std::int16_t key : {CTRL_THR1, CTRL_THR2})
        if (const auto o = outputs_.find(key);
            o != outputs_.end() && (o->second.mustClose || o->second.sent > 0))
            out.push_back({key, 0});
    for (const auto &[key, o] : outputs_)
        if (!IsThrottle(key) && o.set != o.sent)
            out.push_back({key, o.set});
    return out;
}

} // namespace kv::devicelink
