/*
 * Keeps the samples of one channel: raw values written by SetSample, SetKeptSample or the formula,
 * and filtered values that CalcChannelSample derives from them by repairing dropped zeros and
 * smoothing through a chain of averaging stages. Every raw write bumps revision_ and tells
 * rawFigures_ which block changed, so MeasureKept can measure the maximum, its place and the
 * smallest nonzero reading over the kept samples. A write that lowers an extreme only sets
 * measureFrom_, and settle() runs the measure on the next read of a figure. Each filtered write
 * keeps the sorted list of non-finite indexes current, and restart() primes the stages and
 * recompiles the formula before a new pass.
 */
#include "chartcontrol/model/ChannelRecord.h"

#include "chartcontrol/model/TestDataT.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kv::chart
{

ChannelRecord::ChannelRecord(std::int16_t key, std::int32_t count, const TestDataT &header,
                             const std::array<float, kConstantCount> *constants)
    : key_(key), preset_(key >= 65 ? 1 : 0), engine_(header, constants)
{
    // Count 0 gives a ring of kRingLength samples plus a calibration table; count 1000 gives 1000
    // samples and no table.
    const std::int32_t capacity = count == 0 ? kRingLength : count;
    if (count == 0)
        calibration_ = std::make_unique<Calibration>();
    // A failed record keeps its announced count, so the sample block keeps
    // its layout; it reads as zeros.
    count_ = std::max(capacity, 0);
    // A negative or oversized count goes down the same path as a real allocation failure by
    // throwing bad_alloc itself.
    try {
        if (capacity < 0 || capacity > kMaxTestSamples)
            throw std::bad_alloc();
        raw_.assign(static_cast<std::size_t>(capacity), 0.0f);
        filtered_.assign(static_cast<std::size_t>(capacity), 0.0f);
        rawFigures_.resize(capacity);
    } catch (const std::bad_alloc &) {
        // With both vectors empty, capacity() reads 0, so every sample access falls out of range
        // and reads 0.
        raw_ = {};
        filtered_ = {};
        allocationFailed_ = true;
    }
    // held_ is the count limited by what was allocated: 0 after a failure, count_ otherwise.
    held_ = std::min(count_, static_cast<std::int32_t>(raw_.size()));
}

ChannelRecord::~ChannelRecord() = default;

void ChannelRecord::SetSample(std::int32_t i, float v)
{
    // Out-of-range indexes are dropped, which covers every index of a failed record.
    if (i < 0 || i >= held())
        return;
    raw_[static_cast<std::size_t>(i)] = v;
    rawFigures_.written(i);
    ++revision_;
    // Filtered mirrors the raw write until processing overwrites it.
    storeFiltered(i, v);
}

void ChannelRecord::trackNonFinite(std::int32_t i, bool bad)
{
    // nonFinite_ is kept sorted and without duplicates, so a binary search finds the place of i.
    const auto at = std::lower_bound(nonFinite_.begin(), nonFinite_.end(), i);
    const bool listed = at != nonFinite_.end() && *at == i;
    if (bad && !listed)
        nonFinite_.insert(at, i);
    else if (!bad && listed)
        nonFinite_.erase(at);
}

void ChannelRecord::clearFiltered()
{
    std::fill(filtered_.begin(), filtered_.end(), 0.0f);
    nonFinite_.clear();
}

void ChannelRecord::setCount(std::int64_t count)
{
    // A record without samples keeps the count it was made with.
    if (!allocationFailed_)
        count_ = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 0, capacity()));
    // On a failed record capacity() is 0, so held_ stays 0; otherwise, with capacity 1000, a count
    // of 1500 becomes 1000.
    held_ = std::min(count_, capacity());
    ++revision_;
}

void ChannelRecord::MeasureKept(std::int32_t first)
{
    measureFrom_ = std::max(first, 0);
    measurePending();
}

void ChannelRecord::measurePending() const
{
    // Measures the raw samples from measureFrom_ up to held(), then marks the figures as in force.
    figures_ = rawFigures_.measure(raw_.data(), measureFrom_, held());
    measureFrom_ = -1;
}

void ChannelRecord::SetKeptSample(std::int32_t i, float v, std::int32_t first)
{
    // The old value is read before the write so the figures can be compared with what is being
    // replaced.
    const float old = RawAt(i);
    SetSample(i, v);
    // A measure still to come takes this sample too.
    if (i < first || measureFrom_ >= 0)
        return;
    // Only a finite number at least as large keeps the maximum's place, only
    // a finite number but zero at most as small keeps the minimum.
    const bool finite = std::isfinite(v);
    const bool lowersMax = i == figures_.maxAT && !(finite && v >= old);
    const bool raisesMin =
        old != 0.0f && old == figures_.min && !(finite && v != 0.0f && v <= old);
    // The extreme may now belong to another sample, so a full measure is deferred to the next read
    // rather than run here.
    if (lowersMax || raisesMin) {
        measureFrom_ = std::max(first, 0);
        return;
    }
    // A non-finite value that lowers no extreme is left out of the figures.
    if (!finite)
        return;
    SampleFigures::take(figures_, i, v);
    // The maximum's place is the first sample that holds it.
    if (v > 0.0f && v == figures_.max && i < figures_.maxAT)
        figures_.maxAT = i;
}

void ChannelRecord::setFilter(std::int32_t stages)
{
    filter_ = std::clamp(stages, 0, kMaxFilterStages);
}

void ChannelRecord::setPos(std::int32_t pos)
{
    pos_ = pos;
    // smooth later moves pos_ back alone, so lastRawPos_ keeps the raw position.
    lastRawPos_ = pos;
}

void ChannelRecord::clearSamples()
{
    std::fill(raw_.begin(), raw_.end(), 0.0f);
    // Every block is marked as written, so the next measure reads the zeros.
    rawFigures_.writtenAll();
    ++revision_;
    clearFiltered();
}

float ChannelRecord::Evaluate(float v) const
{
    // Returns v unchanged unless interpolation is on and a table exists (ring records only).
    if (interpolate_ == 0 || !calibration_)
        return v;
    const auto &volt = calibration_->voltage;
    const auto &val = calibration_->value;
    // Piecewise linear over voltages taken as ascending; below the first point gives value[0],
    // above the last gives the last value. With voltages 0, 1, 2 and values 0, 10, 30, v 1.5 gives
    // 10 + 20 * 0.5 = 20.
    for (int i = 0; i < kCalibrationPoints; ++i) {
        if (volt[i] >= v) {
            if (i == 0)
                return val[0];
            return val[i - 1] + (val[i] - val[i - 1]) * (v - volt[i - 1]) / (volt[i] - volt[i - 1]);
        }
    }
    return val[kCalibrationPoints - 1];
}

float ChannelRecord::calibrationVoltage(int point) const
{
    // A point outside the table, or a record without one, reads 0; the setters below ignore such
    // writes.
    return calibration_ && point >= 0 && point < kCalibrationPoints ? calibration_->voltage[point]
                                                                    : 0.0f;
}

float ChannelRecord::calibrationValue(int point) const
{
    return calibration_ && point >= 0 && point < kCalibrationPoints ? calibration_->value[point]
                                                                    : 0.0f;
}

void ChannelRecord::setCalibrationVoltage(int point, float v)
{
    if (calibration_ && point >= 0 && point < kCalibrationPoints)
        calibration_->voltage[point] = v;
}

void ChannelRecord::setCalibrationValue(int point, float v)
{
    if (calibration_ && point >= 0 && point < kCalibrationPoints)
        calibration_->value[point] = v;
}

void ChannelRecord::PrepareFormula()
{
    if (!isCalculated())
        return;
    engine_.CompileFormula(formula_);
    engine_.EvalAt(-1);
    // Minimum and maximum restart from 0 so the pass rebuilds them.
    setMin(0.0f);
    setMax(0.0f);
}

void ChannelRecord::restart()
{
    // smooth fills every stage with the first finite sample it sees.
    primeStages_ = true;
    PrepareFormula();
}

void ChannelRecord::CalcChannelSample(std::int32_t pos)
{
    setPos(pos);
    if (isCalculated()) {
        settle();
        float v = engine_.EvalAt(pos);
        // The formula value is capped at maxv_ only when maxv_ is positive.
        if (maxv_ > 0.0f && v > maxv_)
            v = maxv_;
        // A value that is not a finite number counts for no figure.
        const bool finite = std::isfinite(v);
        // The maximum ignores positions up to 50, and any finite value at positions 0 and 1
        // restarts the minimum, which here may be zero or negative.
        if (finite && pos > 50 && v > figures_.max) {
            figures_.max = v;
            figures_.maxAT = pos;
        }
        if (finite && (pos <= 1 || v < figures_.min))
            figures_.min = v;
        // The formula value becomes the raw sample, so the filtering below reads it.
        if (pos >= 0 && pos < held()) {
            raw_[static_cast<std::size_t>(pos)] = v;
            rawFigures_.written(pos);
            ++revision_;
        }
    }
    // Every row of every channel passes here: the samples are read once
    // through one bound.
    const std::int32_t n = held();
    const float *raw = raw_.data();
    const auto at = [raw, n](std::int32_t i) { return i >= 0 && i < n ? raw[i] : 0.0f; };
    float x = at(pos);
    // An isolated zero between two readings is a dropped sample. Past the
    // last sample there is no neighbour, so no repair there.
    if (x == 0.0f && pos > 1) {
        const float before = at(pos - 1);
        const float after = at(pos + 1);
        // With neighbours 4 and 6 the zero becomes 5; one zero neighbour leaves it at 0.
        if (before != 0.0f && after != 0.0f)
            x = (after + before) * 0.5f;
    }
    // Power and torque channels are never smoothed, whatever their filter setting.
    if (filter_ > 0 && key_ != CH_POWER && key_ != CH_TORQUE) {
        smooth(pos, x);
        return;
    }
    if (pos >= 0 && pos < n)
        storeFiltered(pos, x);
}

// A cascade of filter_ stages: stage 0 takes x, each later stage averages its old value with the
// stage before, and the last stage is the output. It is stored filter_/2 positions back, so with 6
// stages and pos 20 it lands in filtered[17].
void ChannelRecord::smooth(std::int32_t pos, float x)
{
    const std::int32_t f = filter_;
    if (pos == 0) {
        // A pass that starts over clears the filtered samples and reprimes the stages.
        clearFiltered();
        primeStages_ = true;
    }
    // A sample that is not a number stays out of the stages.
    if (std::isfinite(x)) {
        if (primeStages_)
            std::fill_n(stages_.begin(), f, x);
        stages_[0] = x;
        for (std::int32_t k = 1; k < f; ++k)
            stages_[k] = (stages_[k - 1] + stages_[k]) * 0.5f;
        primeStages_ = false;
    }
    pos_ = std::max(pos - f / 2, 0);
    auto put = [this](float v) {
        if (pos_ >= 0 && pos_ < held())
            storeFiltered(pos_, v);
    };
    // While no finite sample has primed the stages, x is stored as it is.
    if (primeStages_) {
        put(x);
        return;
    }
    float out = stages_[f - 1];
    // At the last sample with more than 10 stages, n = (f - 9) / 2 earlier stages fill the tail.
    // With 15 stages n is 3, so stages 14, 12 and 10 go to pos_ through pos_ + 2, then stage 8
    // goes to pos_ + 3.
    if (pos == count_ - 1 && f > 10) {
        const std::int32_t n = (f - 9) / 2;
        for (std::int32_t j = 0; j < n; ++j) {
            put(stages_[f - 1 - 2 * j]);
            ++pos_;
        }
        out = stages_[f - 1 - 2 * n];
    }
    put(out);
}

} // namespace kv::chart
