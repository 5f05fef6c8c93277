// Noise on the controller's line: what was taken just before its first sign
// is undone, and the rows it leaves are written over the time that passed
// once the roller is taken again, the roller straight from its last clean
// value to the next, every other channel holding its last clean value.
#include "DeviceLink.h"

#include "mainapp/common/App.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartTest.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace kv::devicelink
{
namespace
{

constexpr std::int16_t kRoller = 48;
constexpr std::int16_t kEngine = 49;
constexpr std::int16_t kCalcEngine = 53;
constexpr double kPeriodRowStep = 0.02;
// Roller frames kept at most, however many noise forms.
constexpr std::size_t kMaxCleanPoints = 64;

// Rows `first` to `last` join the spans: spans they meet or touch merge
// with them, so each row is named once.
void addSpan(std::vector<std::pair<std::int32_t, std::int32_t>> &spans, std::int32_t first,
             std::int32_t last)
{
    const auto apart = [&](const std::pair<std::int32_t, std::int32_t> &s) {
        return s.second + 1 < first || s.first > last + 1;
    };
    for (const auto &s : spans) {
        if (!apart(s)) {
            first = std::min(first, s.first);
            last = std::max(last, s.second);
        }
    }
    std::erase_if(spans, [&](const auto &s) { return !apart(s); });
    spans.insert(std::lower_bound(spans.begin(), spans.end(), std::pair{first, last}),
                 {first, last});
}

} // namespace

double DeviceLink::rowStepSeconds() const
{
    const double rate = app_.cfg.sample_rate;
    return periodRows() || rate <= 0 ? kPeriodRowStep : 1 / rate;
}

void DeviceLink::keepCleanPoint()
{
    if (cleanPoints_.empty())
        cleanPoints_.resize(kMaxCleanPoints);
    CleanPoint &p = cleanPoints_[cleanNext_];
    cleanNext_ = (cleanNext_ + 1) % kMaxCleanPoints;
    cleanCount_ = std::min(cleanCount_ + 1, kMaxCleanPoints);
    p.ms = decoder.arrivalMs();
    p.started_ms = state.run.test_running ? state.run.started_ms : -1;
    p.rows = state.rows;
    p.period = state.period;
    p.live = state.live;
    p.last_roller_ms = state.bridge.last_roller_ms;
}

void DeviceLink::NoiseSign(std::int64_t ms)
{
    if (app_.chart == nullptr || stepTestHoldsRows())
        return;
    // Back to the newest roller frame taken more than the lead before the
    // sign (the oldest kept when noise formed more), of the same recording.
    const std::int64_t run = state.run.test_running ? state.run.started_ms : -1;
    const auto at = [this](std::size_t back) -> const CleanPoint & {
        return cleanPoints_[(cleanNext_ + kMaxCleanPoints - 1 - back) % kMaxCleanPoints];
    };
    std::size_t found = cleanCount_;
    for (std::size_t back = 0; back < cleanCount_; ++back) {
        const CleanPoint &p = at(back);
        if (p.started_ms != run)
            continue;
        found = back;
        if (p.ms < ms - kNoiseLeadMs)
            break;
    }
    RowCounters &rows = state.rows;
    if (found < cleanCount_) {
        const CleanPoint &point = at(found);
        rows.sample_pos = point.rows.sample_pos;
        rows.frame_pos = point.rows.frame_pos;
        rows.frame_written = point.rows.frame_written;
        state.period = point.period;
        state.live = point.live;
        state.bridge.last_roller_ms = point.last_roller_ms;
        // The points taken since are no longer clean.
        cleanNext_ = (cleanNext_ + kMaxCleanPoints - found) % kMaxCleanPoints;
        cleanCount_ -= found;
    }
    state.period.periods_dropped = true;
    NoiseBridge &b = state.bridge;
    b.rows = b.rows_left = 0;
    if (b.open) {
        b.from_row = std::min(b.from_row, rows.sample_pos);
        return;
    }
    b.open = true;
    b.from_row = rows.sample_pos;
    b.held = state.live.ch_value;
}

void DeviceLink::bridgeRollerFrames()
{
    NoiseBridge &b = state.bridge;
    const std::int64_t at = decoder.arrivalMs();
    const std::int64_t lastAt = std::exchange(b.last_roller_ms, at);
    if (!bridging() || lastAt < 0)
        return;
    const double passed = double(at - lastAt) / 1000;
    const auto n = std::max<std::int32_t>(1, std::lround(passed / rowStepSeconds()));
    LiveValues &live = state.live;
    const float from = b.held[kRoller];
    const float to = live.roller_rpm;
    b.rows = b.rows_left = n;
    for (std::int32_t i = 1; i < n; ++i) {
        live.roller_rpm = from + (to - from) * float(i) / float(n);
        StoreSampleRow();
    }
    live.roller_rpm = to;
}

void DeviceLink::bridgeRow()
{
    NoiseBridge &b = state.bridge;
    RowCounters &rows = state.rows;
    kv::chart::KVView38 &chart = *app_.chart;
    const bool last = b.rows_left <= 1;
    const std::array<float, 256> &now = state.live.ch_value;
    // The engine's speed runs straight as the roller's; the rest is held.
    const float step = last ? 1.0f : float(b.rows - b.rows_left + 1) / float(b.rows);
    kv::chart::ChartTest &test = chart.model().ResolveTest();
    for (int ch = 1; ch < test.channelCount(); ++ch) {
        const kv::chart::ChannelRecord &record = *test.channelAt(ch);
        const int key = record.key();
        // Power, torque and formulas are calculated from the row.
        // A channel at a rate of its own holds its last sample by itself.
        if (key < 0 || key >= int(now.size()) || key == kCalcEngine || key == kv::chart::CH_POWER ||
            key == kv::chart::CH_TORQUE || record.calculatedFlag() ||
            ownRate(static_cast<std::int16_t>(ch)))
            continue;
        const auto k = std::size_t(key);
        // The engine runs on from the row before the span, as the frames
        // wrote it.
        if (key == kEngine && rows.sample_pos == b.from_row && b.from_row > 0)
            b.held[k] = chart.DataMatrix(b.from_row - 1, static_cast<std::int16_t>(ch));
        const float v = last             ? now[k]
                        : key == kEngine ? b.held[k] + (now[k] - b.held[k]) * step
                                         : b.held[k];
        chart.setDataMatrix(rows.sample_pos, static_cast<std::int16_t>(ch), v);
    }
    if (!last) {
        // The running test's row measures nothing: the next row is the
        // first taken again.
        if (state.run.test_running)
            test.writtenRows.add(b.from_row, rows.sample_pos);
        --b.rows_left;
        return;
    }
    b.open = false;
    b.rows = b.rows_left = 0;
    if (state.run.test_running && rows.sample_pos > b.from_row)
        addSpan(b.spans, b.from_row, rows.sample_pos - 1);
    // The frames go on from the row after this one.
    rows.frame_written = rows.sample_pos;
    rows.frame_pos = periodRows() ? rows.sample_pos + 1 : rows.sample_pos;
}

} // namespace kv::devicelink
