// Per-sample dynamometer arithmetic: roller speed to angular speed, the
// smoothed angular acceleration, torque, power, their maxima and the start
// of the coast-down.
#include "chartcontrol/model/ChartTest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kv::chart
{
namespace
{

// 1.01 * 2 pi / 60: rpm to rad/s with the bench's 1 % slip allowance.
constexpr double kAngularFactor = 0.10576695461540453;
// 2 pi / 60 of the newer algorithm, single precision.
constexpr float kAngularFactorNew = 0.10471976f;
constexpr float kNewTorqueFactor = 1.0201f;
constexpr double kStandstill = static_cast<double>(0.01f);
constexpr float kPowerFactor = 1.0f / 745.0f;
constexpr float kTorqueFactor = 0.10204081f;

bool olderAlgorithm(const ProcessSettings &settings, const TestDataT &header)
{
    if (settings.AlgorithmCompatibility == 2)
        return true;
    return settings.AlgorithmCompatibility == 1 && header.version < 3.5f;
}

// Power and torque of a row that takes in a row the program wrote.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// The output at `out` repeats the one before, for a sample skipped.
void repeatPrevious(ChannelRecord *ch, std::int32_t out)
{
    if (ch != nullptr && out > 0)
        ch->SetSample(out, ch->RawAt(out - 1));
}

void noValueAt(ChannelRecord *ch, std::int32_t out)
{
    if (ch != nullptr && out >= 0)
        ch->SetSample(out, kNoValue);
}

void clearRows(ChannelRecord &ch, std::int32_t from, std::int32_t to)
{
    for (std::int32_t i = std::max(from, 0); i < std::min(to, ch.held()); ++i)
        ch.SetSample(i, 0.0f);
}

bool loadCellApplies(const ProcessSettings &settings, const TestDataT &header)
{
    return settings.AddLoadCell != 0 && header.kvx_device >= 3 && header.test_mode > 0;
}

} // namespace

void ChartTest::CalcTestSample(std::int32_t pos, const ProcessSettings &settings)
{
    if (pos < 0) {
        restartProcessing(settings);
        return;
    }
    state.highest = std::max(state.highest, pos);
    if (roller_ != nullptr) {
        processPower(pos, settings);
        if (state.highest == 0)
            return; // the first sample only sets the starting speed
    }
    for (auto &ch : channels_)
        ch->CalcChannelSample(pos);
}

void ChartTest::restartProcessing(const ProcessSettings &settings)
{
    if (roller_ != nullptr)
        roller_->setFilter(settings.RollerFilter);
    state.highest = -1;
    // A negative second low-pass setting delays nothing.
    state.delay = live_ ? 0 : std::max((header.lowPass2 + 1) * header.HFfilter, 0);
    state.A.fill(0.0);
    state.B.fill(0.0);
    state.w = state.wPrev = state.alpha = 0.0;
    state.pendingRow = -1;
    state.speedAtPowerMax = state.speedAtTorqueMax = 0.0;
    state.power = state.torque = state.lcell = 0.0f;
    state.coastStart = 0;
    state.primeSpeed = true;
    histogram.fill(0.0f);
    peakCount = 0.0f;
    Histo = 0.0f;
    rebuildIndex();
    for (auto &ch : channels_)
        ch->restart();
}

float ChartTest::loadCellAt(std::int32_t pos, const ProcessSettings &settings) const
{
    // A load cell the calculation does not use never holds a row back.
    if (lcell_ == nullptr || !loadCellApplies(settings, header))
        return 0.0f;
    float lc = lcell_->RawAt(pos);
    if (settings.GlitchFilter != 0 && pos > 0 && pos < roller_->count() - 2 && lc == 0.0f) {
        const float before = lcell_->RawAt(pos - 1);
        const float after = lcell_->RawAt(pos + 1);
        if (before != 0.0f && after != 0.0f)
            lc = (before + after) * 0.5f;
    }
    return lc;
}

void ChartTest::processPower(std::int32_t pos, const ProcessSettings &settings)
{
    const int hf = std::clamp<int>(header.HFfilter, 0, kMaxHFfilter);
    const double dt = 1.0 / header.freq0;
    const bool older = olderAlgorithm(settings, header);
    ProcessState &s = state;
    if (power_ != nullptr)
        power_->setPos(pos - s.delay);
    if (torque_ != nullptr)
        torque_->setPos(pos - s.delay);

    const std::int32_t out = pos - s.delay;
    const bool written = takesWrittenRow(out);
    const auto holdOutput = [&] {
        if (written) {
            noValueAt(power_, out);
            noValueAt(torque_, out);
            return;
        }
        repeatPrevious(power_, out);
        repeatPrevious(torque_, out);
    };
    float speed = roller_->RawAt(pos);
    const float lcell = loadCellAt(pos, settings);
    // A sample that is not a number never enters the stages; its time
    // still passes, so the next speed change is divided by both rows' time.
    if (!std::isfinite(speed) || !std::isfinite(lcell)) {
        if (!s.primeSpeed)
            s.accTime += dt;
        holdOutput();
        return;
    }
    s.speed = speed;
    s.lcell = lcell;
    const double wn = speed * kAngularFactor;

    const bool firstAfterRestart = s.primeSpeed;
    s.primeSpeed = false;
    if (s.highest == 0) {
        s.w = s.wPrev = s.lastW = wn;
        s.accTime = 0.0;
        return;
    }
    if (firstAfterRestart) {
        // A restart that continues a running series (the trigger) starts
        // the speed stages from the current speed, not from 0.
        std::fill_n(s.B.begin(), hf + 1, static_cast<double>(speed));
    }

    bool forced = false;
    const double last = std::fabs(s.lastW);
    const double now = std::fabs(wn);
    if ((last < kStandstill && now > kStandstill) || (last > kStandstill && now < kStandstill)) {
        s.w = s.wPrev = wn;
        s.alpha = 0.0;
        std::fill_n(s.A.begin(), hf + 1, 0.0);
        std::fill_n(s.B.begin(), hf + 1, 0.0);
        forced = true;
    }
    s.lastW = wn;
    s.w = wn;
    if (s.highest == 2) {
        s.A[0] = (s.w - s.wPrev) / (2 * dt);
        s.B[0] = speed;
        std::fill_n(s.A.begin() + 1, hf, s.A[0]);
        std::fill_n(s.B.begin() + 1, hf, s.B[0]);
        s.wPrev = s.w;
    }
    s.accTime += dt;
    s.alpha = (s.w - s.wPrev) / s.accTime;

    const bool odd = (pos & 1) != 0;
    if (header.lowPass2 == 0 || odd || forced) {
        if (loadCellApplies(settings, header)) {
            if (header.inertia > 0.0f)
                s.alpha = s.lcell / header.inertia + s.alpha;
            else
                s.alpha = s.lcell;
        }
        if (settings.AddStaticLosses != 0) {
            const float loss = StaticLossAt(speed);
            if (header.inertia > 0.0f)
                s.alpha = loss / header.inertia + s.alpha;
            else
                s.alpha = loss;
        }
        if (s.highest > 2) {
            s.A[0] = s.alpha;
            s.B[0] = speed;
            for (int k = 1; k <= hf; ++k) {
                s.A[k] = (s.A[k - 1] + s.A[k]) * 0.5;
                s.B[k] = (s.B[k - 1] + s.B[k]) * 0.5;
            }
        }
        s.wPrev = s.w;
        s.accTime = 0.0;
    }

    double torque = s.A[hf] * header.inertia;
    if (!older)
        torque *= kNewTorqueFactor;
    if (loadCellApplies(settings, header) && header.inertia == 0.0f)
        torque = s.A[hf];
    s.torque = static_cast<float>(torque);

    if (out >= 0 && out < roller_->count()) {
        speed = settings.filterSpeed != 0 ? static_cast<float>(s.B[hf]) : roller_->RawAt(out);
        if (!std::isfinite(speed)) {
            holdOutput();
            return;
        }
        if (!older)
            s.w = speed * kAngularFactorNew;
    }
    s.speed = speed;
    s.power = static_cast<float>(s.w * s.torque);
    if (written)
        s.power = s.torque = kNoValue;
    if (torque_ != nullptr)
        torque_->SetSample(out, s.torque);
    if (power_ != nullptr)
        power_->SetSample(out, s.power);
    if (header.lowPass2 != 0 && odd && out > 2) {
        for (ChannelRecord *ch : {power_, torque_}) {
            if (ch != nullptr)
                ch->SetSample(out - 1, (ch->RawAt(out - 2) + ch->RawAt(out)) * 0.5f);
        }
    }

    float weight = 1.0f;
    // The row before is final now, its neighbours' average or not.
    settlePendingRow(weight);
    if (header.lowPass2 != 0 && !odd && out >= 2) {
        // The next sample replaces this row by its neighbours' average: its
        // extremes wait for the value it keeps.
        s.pendingRow = out;
        s.pendingSpeed = speed;
    } else if (out > header.precount) {
        trackExtremes(out, s.power, s.torque, speed, weight);
    }
    fillHistogram(out, weight);
}

bool ChartTest::takesWrittenRow(std::int32_t out) const
{
    if (writtenRows.empty())
        return false;
    // The smoothing takes in the delay's rows on either side, the speed
    // difference one update further back. A row the second low pass
    // averages takes no value from a neighbour without one.
    const std::int32_t update = header.lowPass2 != 0 ? 2 : 1;
    return writtenRows.meets(out - state.delay - update, out + state.delay);
}

void ChartTest::settlePendingRow(float &weight)
{
    const std::int32_t row = std::exchange(state.pendingRow, -1);
    if (row <= header.precount)
        return;
    trackExtremes(row, power_ != nullptr ? power_->RawAt(row) : 0.0f,
                  torque_ != nullptr ? torque_->RawAt(row) : 0.0f, state.pendingSpeed, weight);
}

void ChartTest::trackExtremes(std::int32_t out, float power, float torque, float speed,
                              float &weight)
{
    if (!stepRows.empty() && !stepRows.meets(out, out))
        return;
    ProcessState &s = state;
    auto track = [&](ChannelRecord *ch, float value, double &speedAtMax) {
        if (ch == nullptr)
            return;
        if (value > ch->max()) {
            ch->setMax(value);
            ch->setMaxAT(out);
            speedAtMax = speed;
            weight = 3.0f;
        }
        if (speed >= speedAtMax && speedAtMax > 0.0 && value < 0.0f)
            ch->setMin(value);
    };
    track(power_, power, s.speedAtPowerMax);
    track(torque_, torque, s.speedAtTorqueMax);
    if (power_ == nullptr)
        return;
    if (power < 0.0f && s.coastStart == 0 && power_->max() > 0.0f && out > power_->count() / 10)
        s.coastStart = out;
    if (power > 0.0f && s.coastStart > 0 && s.coastStart < power_->maxAT())
        s.coastStart = 0;
}

void ChartTest::calculateFormulas()
{
    std::int32_t held = 0;
    for (auto &ch : channels_)
        if (ch->isCalculated()) {
            ch->restart();
            held = std::max(held, ch->held());
        }
    const std::int32_t present = std::min(header.count0, held);
    for (std::int32_t pos = 0; pos < present; ++pos)
        for (auto &ch : channels_)
            if (ch->isCalculated())
                ch->CalcChannelSample(pos);
}

void ChartTest::CalculatePower(const ProcessSettings &settings)
{
    // An average keeps its power; its calculated channels still follow it.
    if (header.recalculable == 0) {
        calculateFormulas();
        return;
    }
    if (power_ == nullptr)
        return;
    power_->setMax(0.0f);
    power_->setMin(0.0f);
    power_->factor = kPowerFactor;
    if (torque_ == nullptr)
        return;
    torque_->setMax(0.0f);
    torque_->setMin(0.0f);
    torque_->factor = kTorqueFactor;
    CalcTestSample(-1, settings);
    // Only samples present are processed, whatever the header announces.
    std::int32_t present = std::min({header.count0, power_->held(), torque_->held()});
    if (roller_ != nullptr)
        present = std::min(present, roller_->held());
    // Rows the processing does not write hold no power: the first (the
    // first sample only sets the starting speed) and those past the
    // smoothing's reach.
    for (ChannelRecord *ch : {power_, torque_}) {
        clearRows(*ch, 0, 1);
        clearRows(*ch, present - state.delay, ch->held());
    }
    for (std::int32_t pos = 0; pos < present; ++pos)
        CalcTestSample(pos, settings);
    // A last row the second low pass would still average keeps its value
    // but gives no extreme: the longer run holds another there.
    power_->setPos(header.count0 - state.delay);
    torque_->setPos(header.count0 - state.delay);
    if (settings.AddLosses > 0) {
        ApplyCoastDownLosses(*power_, settings.AddLosses);
        ApplyCoastDownLosses(*torque_, settings.AddLosses);
    }
}

} // namespace kv::chart
