// One measured or calculated quantity of one test: its raw and filtered
// samples, display and scaling items, calibration table, smoothing stages
// and, for calculated channels, a compiled formula.
#pragma once

#include "chartcontrol/model/ChartTypes.h"
#include "chartcontrol/model/FormulaEngine.h"
#include "chartcontrol/model/SampleFigures.h"

#include <QString>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv::chart
{

struct TestDataT;

class ChannelRecord
{
public:
    // count 0 makes a ring record of 50 samples with a calibration table.
    // A count that cannot be allocated (negative, or above kMaxTestSamples)
    // leaves the record without samples but with its count, so every sample
    // reads as 0; allocationFailed() tells.
    ChannelRecord(std::int16_t key, std::int32_t count, const TestDataT &header,
                  const std::array<float, kConstantCount> *constants);
    virtual ~ChannelRecord();
    ChannelRecord(const ChannelRecord &) = delete;
    ChannelRecord &operator=(const ChannelRecord &) = delete;

    QVariant GetItem(int item) const;
    void SetItem(int item, const QVariant &value);

    // Inline: a chart's repaint reads every sample of every curve.
    float RawAt(std::int32_t i) const
    {
        return i >= 0 && i < held() ? raw_[static_cast<std::size_t>(i)] : 0.0f;
    }
    float FilteredAt(std::int32_t i) const
    {
        return i >= 0 && i < held() ? filtered_[static_cast<std::size_t>(i)] : 0.0f;
    }
    void SetSample(std::int32_t i, float v);
    const float *RawArray() const { return raw_.data(); }
    // Changes with every write of a raw sample or of the count.
    std::uint64_t revision() const { return revision_; }
    const float *FilteredArray() const { return filtered_.data(); }
    // Ascending indexes of the filtered samples that are NaN or infinite,
    // kept up to date by every write.
    const std::vector<std::int32_t> &nonFiniteFiltered() const { return nonFinite_; }

    // Calibration of sensor voltages (ring records only).
    float Evaluate(float v) const;
    bool hasCalibration() const { return calibration_ != nullptr; }
    float calibrationVoltage(int point) const;
    float calibrationValue(int point) const;
    void setCalibrationVoltage(int point, float v);
    void setCalibrationValue(int point, float v);

    // Processing restart: compiles the formula and primes the smoothing
    // stages with the next processed sample.
    void PrepareFormula();
    void restart();
    void CalcChannelSample(std::int32_t pos);

    bool allocationFailed() const { return allocationFailed_; }
    std::int32_t capacity() const { return static_cast<std::int32_t>(raw_.size()); }
    // Samples present: the count within the capacity.
    std::int32_t held() const { return held_; }
    bool isCalculated() const { return calculated_ != 0 && !formula_.isEmpty(); }
    bool calculatedFlag() const { return calculated_ != 0; }
    // The calculation letter as stored (chcalculated).
    std::int16_t calculatedCode() const { return static_cast<std::int16_t>(calculated_); }
    // Last raw index written or processed; chpos may lag behind it by the
    // smoothing delay.
    std::int32_t lastRawPos() const { return lastRawPos_; }
    void setPos(std::int32_t pos);
    void clearSamples();

    // Typed item fields, read and written directly by the owning test and
    // the processing.
    std::int16_t key() const { return static_cast<std::int16_t>(key_); }
    std::int32_t count() const { return count_; }
    void setCount(std::int64_t count);
    // The figures of the samples a test keeps, from `first` to the count:
    // the maximum and where it is, and the smallest reading but zero.
    void MeasureKept(std::int32_t first);
    // Raw sample `i` (at or past `first`) rewritten to `v`, its figures
    // following: raised at once; when an extreme is lowered they are
    // measured again when next read, so a write costs the same however
    // long the test.
    void SetKeptSample(std::int32_t i, float v, std::int32_t first);
    // The figures (chmax, chmaxAT, chmin): as the processing or the host
    // set them, or as measured over the kept samples.
    float max() const
    {
        settle();
        return figures_.max;
    }
    std::int32_t maxAT() const
    {
        settle();
        return figures_.maxAT;
    }
    float min() const
    {
        settle();
        return figures_.min;
    }
    void setMax(float v)
    {
        settle();
        figures_.max = v;
    }
    void setMaxAT(std::int32_t at)
    {
        settle();
        figures_.maxAT = at;
    }
    void setMin(float v)
    {
        settle();
        figures_.min = v;
    }
    std::int32_t pos() const { return pos_; }
    std::int16_t filter() const { return static_cast<std::int16_t>(filter_); }
    void setFilter(std::int32_t stages);
    std::int16_t freq() const { return static_cast<std::int16_t>(freq_); }
    void setFreq(std::int16_t f) { freq_ = f; }
    // The samples `rows` rows of a test at `freq0` hold of this channel.
    std::int64_t samplesOf(std::int64_t rows, std::int32_t freq0) const
    {
        return freq0 > 0 ? std::int64_t{freq_} * rows / freq0 : rows;
    }

    float factor = 1.0f;
    float loadfactor = 1.0f;
    std::int32_t available = NOT_AVAIL;
    std::int32_t color = 0xFF0000;
    std::int32_t visible = 1;

private:
    friend void copyChannelSettings(ChannelRecord &to, const ChannelRecord &from);

    struct Calibration {
        std::array<float, kCalibrationPoints> voltage{};
        std::array<float, kCalibrationPoints> value{};
    };

    void smooth(std::int32_t pos, float x);
    // Stores a filtered sample, noting whether it is a number. Samples
    // stored in ascending order find their place at the list's end.
    void storeFiltered(std::int32_t i, float v)
    {
        filtered_[static_cast<std::size_t>(i)] = v;
        const bool bad = !std::isfinite(v);
        if (nonFinite_.empty() || nonFinite_.back() < i) {
            if (bad)
                nonFinite_.push_back(i);
            return;
        }
        trackNonFinite(i, bad);
    }
    void trackNonFinite(std::int32_t i, bool bad);
    void clearFiltered();
    // Measures the kept figures a lowering write left to measure.
    void settle() const
    {
        if (measureFrom_ >= 0)
            measurePending();
    }
    void measurePending() const;

    // Ordered to leave no gaps: every channel of every open test has one.
    std::int32_t key_;
    std::vector<float> raw_;
    // Figures of the raw samples by blocks, for measuring the kept ones.
    mutable SampleFigures rawFigures_;
    // The kept figures (chmax, chmaxAT, chmin).
    mutable SampleFigures::Figures figures_{10.0f, 0, 0.0f};
    // The first kept sample when the figures are to be measured on the next
    // read; -1 when they are in force.
    mutable std::int32_t measureFrom_ = -1;
    std::uint64_t revision_ = 0;
    std::vector<float> filtered_;
    std::vector<std::int32_t> nonFinite_;
    std::unique_ptr<Calibration> calibration_;

    QString name_ = QStringLiteral("CH");
    QString unit_ = QStringLiteral("u");
    float losses_ = 0.0f;
    float maxv_ = 5.0f;
    float uppb_ = 0.0f;
    float lowb_ = 0.0f;
    float minzv_ = 0.1f;
    float offset_ = 0.0f;
    std::array<float, 4> twoPoint_{}; // chx1, chx2, chy1, chy2
    std::int32_t filter_ = 0;
    std::int32_t decs_ = 1;
    std::int32_t calculated_ = 0;
    QString formula_;
    std::int32_t scaleVisible_ = 0;
    std::int32_t freq_ = 50;
    std::int32_t reserved_ = 0;
    std::int32_t interpolate_ = 0;
    float voltage_ = 2.5f;
    std::int16_t lineThickness_ = 1;
    std::int32_t preset_ = 0;
    std::int32_t count_ = 0;
    // held(), kept with the count: every read of a sample asks for it.
    std::int32_t held_ = 0;
    std::int32_t pos_ = 0;
    std::int32_t lastRawPos_ = 0;
    std::int32_t group_ = 0;
    std::int32_t enabled_ = 1;
    std::int16_t timeOffset_ = 0;

    std::array<float, kMaxFilterStages> stages_{};
    bool primeStages_ = false;
    bool allocationFailed_ = false;
    FormulaEngine engine_;
};

// Copies what a loaded test's channel takes from the live channel of the
// same key.
void copyChannelSettings(ChannelRecord &to, const ChannelRecord &from);

} // namespace kv::chart
