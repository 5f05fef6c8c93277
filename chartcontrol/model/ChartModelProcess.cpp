// Acquisition step, power settings, histogram, losses table, calibration,
// formula constants and the sample block members of the model.
#include "chartcontrol/model/ChartModel.h"

#include "platform/Cp1252.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::chart
{

namespace
{

// Slots a frame of a coming row may reach past the newest row; a write
// further round the ring is a late one into a recent row.
constexpr std::int32_t kMostAhead = kRingLength / 2;

// Rows the pre-trigger waits for a channel's first sample.
constexpr std::int32_t kFillRows = 2 * kRingLength;

// A channel the processing computes from the others: no frame writes it.
bool computedChannel(const ChannelRecord &ch)
{
    return ch.isCalculated() || ch.key() == CH_POWER || ch.key() == CH_TORQUE;
}

// The live channels' counterparts in `test`, in its channel order.
template <typename F> void forEachRingChannel(ChartTest &test, ChartTest &live, F &&f)
{
    for (int i = 0; i < test.channelCount(); ++i) {
        ChannelRecord *ch = test.channelAt(i);
        if (const ChannelRecord *ring = live.channelByKey(ch->key()))
            f(*ch, *ring);
    }
}

} // namespace

void ChartModel::Process(std::int32_t pos, std::int16_t pre_data)
{
    if (current_ == nullptr)
        return;
    if (pre_data == 0) {
        if (pos >= 0) {
            current_->CalcTestSample(pos, settings_);
            fillWaitingPreTrigger(pos);
        } else {
            trigger();
        }
        return;
    }
    const std::int32_t r = pos % kRingLength;
    if (r < 0) {
        ring_ = LiveRing{};
        live_->rebuildIndex();
        for (int i = 0; i < live_->channelCount(); ++i) {
            ChannelRecord *ch = live_->channelAt(i);
            ch->setPos(0);
            for (std::int32_t j = 0; j < kRingLength; ++j)
                ch->SetSample(j, 0.0f);
        }
    } else {
        ring_.filled = std::min(ring_.filled + 1, kRingLength);
        if (ring_.newest >= 0)
            ring_.newestCount += (r - ring_.newest + kRingLength) % kRingLength;
        ring_.newest = r;
    }
    current_->CalcTestSample(r, settings_);
}

void ChartModel::noteLiveWrite(std::int32_t pos, std::int16_t key)
{
    if (key < 0 || key >= kKeyCount || pos < 0 || pos >= kRingLength)
        return;
    const auto k = static_cast<std::size_t>(key);
    ring_.written[k].set(static_cast<std::size_t>(pos));
    if (ring_.newest < 0)
        return;
    const std::int32_t ahead = (pos - ring_.newest + kRingLength) % kRingLength;
    if (ahead <= kMostAhead)
        ring_.furthest[k] = std::max(ring_.furthest[k], ring_.newestCount + ahead);
}

std::int32_t ChartModel::newestRow(const ChannelRecord &ring) const
{
    // The controller sends a row's other frames before its roller frame: a
    // channel's last frames may stand past the newest row.
    const std::int16_t key = ring.key();
    if (ring_.newest >= 0 && key >= 0 && key < kKeyCount) {
        const std::int64_t past = ring_.furthest[static_cast<std::size_t>(key)] - ring_.newestCount;
        if (past > 0)
            return static_cast<std::int32_t>((ring_.newest + past) % kRingLength);
    }
    std::int32_t own = ring.lastRawPos() % kRingLength;
    RingWrap(own, kRingLength);
    return own;
}

std::int32_t ChartModel::preTriggerRows(const ChannelRecord &ring) const
{
    const std::int16_t key = ring.key();
    if (key >= 0 && key < kKeyCount && ring_.written[static_cast<std::size_t>(key)].any())
        return kRingLength;
    return computedChannel(ring) ? ring_.filled : 0;
}

void ChartModel::trigger()
{
    ChartTest &test = *current_;
    if (&test != live_.get()) {
        // Each channel's rows oldest first, up to its last value before the
        // start; a channel with none waits for its first sample.
        test.header.precount = kRingLength;
        waiting_ = WaitingPreTrigger{test.serial, {}};
        forEachRingChannel(test, *live_, [&](ChannelRecord &ch, const ChannelRecord &ring) {
            const std::int32_t held = preTriggerRows(ring);
            if (held > 0) {
                std::int32_t oldest = newestRow(ring) + 1 - held;
                RingWrap(oldest, kRingLength);
                copyPreTrigger(ch, ring, oldest, held);
            }
            ch.setPos(std::int32_t(ch.samplesOf(kRingLength, test.header.freq0)));
            if (held == 0) {
                WaitingChannel w{ch.key(), 0, computedChannel(ring)};
                if (!w.computed)
                    markNoValue(w, ch, 0);
                waiting_.channels.push_back(w);
            }
        });
        if (waiting_.channels.empty())
            waiting_.serial = 0;
        // The recording takes the rows; the ring fills anew after it.
        ring_ = LiveRing{};
    }
    test.CalcTestSample(-1, settings_);
    if (&test == live_.get())
        return;
    const ProcessState &from = live_->state;
    ProcessState &to = test.state;
    const int stages = std::clamp<int>(settings_.FilterA, 0, kMaxHFfilter);
    std::copy_n(from.A.begin(), stages + 1, to.A.begin());
    to.w = from.w;
    to.wPrev = from.wPrev;
    to.alpha = from.alpha;
    to.lastW = from.lastW;
    to.accTime = from.accTime;
}

void ChartModel::copyPreTrigger(ChannelRecord &ch, const ChannelRecord &ring, std::int32_t oldest,
                                std::int32_t held) const
{
    const auto next = [](std::int32_t slot) { return slot + 1 < kRingLength ? slot + 1 : 0; };
    const std::int16_t key = ring.key();
    const std::bitset<kRingLength> none;
    const std::bitset<kRingLength> &written =
        key >= 0 && key < kKeyCount ? ring_.written[static_cast<std::size_t>(key)] : none;
    // A channel written since the ring was cleared holds only the slots it
    // was written in (a channel of a lower rate than the rows skips some);
    // the channels computed from others hold every row the ring filled.
    const auto filled = [&](std::int32_t slot) {
        return written.none() || written.test(static_cast<std::size_t>(slot));
    };
    // The value the rows before the channel's oldest filled row repeat: that
    // row's; when it filled none of the ring's rows, its first value after
    // them (the run's first row).
    float value = 0.0f;
    bool found = false;
    for (std::int32_t j = 0, slot = oldest; j < kRingLength && !found; ++j, slot = next(slot)) {
        if ((j < held || !written.none()) && filled(slot)) {
            value = ring.RawAt(slot);
            found = true;
        }
    }
    // Rows the ring did not fill repeat the channel's oldest row, and a row
    // it skipped holds the row before. A channel of another rate than the
    // test's takes, for each of its samples, the last row the sample spans.
    const std::int32_t missing = kRingLength - held;
    const std::int32_t freq0 = current_->header.freq0;
    for (std::int32_t j = 0, slot = oldest; j < kRingLength; ++j) {
        if (j >= missing) {
            if (filled(slot))
                value = ring.RawAt(slot);
            slot = next(slot);
        }
        for (auto k = ch.samplesOf(j, freq0); k < ch.samplesOf(j + 1, freq0); ++k)
            ch.SetSample(std::int32_t(k), value);
    }
}

void ChartModel::fillWaitingPreTrigger(std::int32_t pos)
{
    if (waiting_.serial == 0)
        return;
    if (current_->serial != waiting_.serial) {
        waiting_ = WaitingPreTrigger{};
        return;
    }
    const std::int32_t freq0 = current_->header.freq0;
    std::erase_if(waiting_.channels, [&](WaitingChannel &w) {
        ChannelRecord *ch = current_->channelByKey(w.key);
        if (ch == nullptr)
            return true;
        const auto pre = std::int32_t(ch->samplesOf(kRingLength, freq0));
        // The first sample: the run's first row for a computed channel, else
        // the first one a frame wrote since the marks.
        std::int32_t first = pre;
        if (!w.computed) {
            if (ch->revision() == w.revision) {
                markNoValue(w, *ch, pos);
                return false;
            }
            while (first < w.marked && std::isnan(ch->RawAt(first)))
                ++first;
            if (first == w.marked) {
                markNoValue(w, *ch, pos);
                return false;
            }
        }
        // Every channel the controller streams sends within the run's first
        // second; one that sent nothing then has no value to repeat.
        if (pos < kFillRows) {
            const float value = ch->RawAt(first);
            for (std::int32_t j = 0; j < pre; ++j)
                ch->SetSample(j, value);
        }
        return true;
    });
    if (waiting_.channels.empty())
        waiting_.serial = 0;
}

void ChartModel::markNoValue(WaitingChannel &w, ChannelRecord &ch, std::int32_t pos) const
{
    // Marked a ring ahead of the rows, so a frame of a coming row finds its
    // place marked; a frame's write then clears few marks.
    constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();
    const auto end = std::int32_t(std::min<std::int64_t>(
        ch.samplesOf(std::max(pos, kRingLength) + kRingLength, current_->header.freq0), ch.held()));
    for (; w.marked < end; ++w.marked)
        ch.SetSample(w.marked, kNoValue);
    w.revision = ch.revision();
}

void ChartModel::HPcalculate()
{
    ChartTest &test = ResolveTest();
    if (test.power() == nullptr)
        AddCh(CH_POWER, 0);
    if (test.torque() == nullptr)
        AddCh(CH_TORQUE, 0);
    test.CalculatePower(settings_);
}

void ChartModel::recalculateLoadedTests()
{
    for (auto &test : tests_)
        test->CalculatePower(settings_);
}

void ChartModel::setAddLoadCell(std::int16_t value)
{
    settings_.AddLoadCell = value;
    if (value != lastAddLoadCell_) {
        lastAddLoadCell_ = value;
        recalculateLoadedTests();
    }
    markModified();
}

void ChartModel::setAddLosses(std::int16_t value)
{
    settings_.AddLosses = value;
    recalculateLoadedTests();
    redraw();
}

void ChartModel::setAddStaticLosses(std::int16_t value)
{
    settings_.AddStaticLosses = value;
    recalculateLoadedTests();
    redraw();
}

void ChartModel::setGlitchFilter(std::int16_t value)
{
    settings_.GlitchFilter = value;
    redraw();
}

void ChartModel::setRollerFilter(std::int16_t value)
{
    settings_.RollerFilter = std::clamp<std::int16_t>(value, 0, kMaxFilterStages);
    markModified();
}

void ChartModel::setFilterA(std::int16_t value)
{
    settings_.FilterA = std::clamp<std::int16_t>(value, 0, kMaxHFfilter);
    live_->header.HFfilter = settings_.FilterA;
    markModified();
}

void ChartModel::setLowPass2(std::int16_t value)
{
    lowPass2_ = value;
    live_->header.lowPass2 = value;
    markModified();
}

void ChartModel::setAlgorithmCompatibility(std::int16_t value)
{
    settings_.AlgorithmCompatibility = value;
    markModified();
}

void ChartModel::setFilterSpeed(std::int16_t value)
{
    settings_.filterSpeed = value;
    markModified();
}

void ChartModel::setEnableOBDinterpolation(std::int16_t value)
{
    enableOBDinterpolation_ = value;
    markModified();
}

float ChartModel::Histo()
{
    return ResolveTest().Histo;
}

float ChartModel::HistoV(std::int16_t pos)
{
    return ResolveTest().histogramBin(pos);
}

namespace
{

float *lossPoint(ChartTest *test, std::array<float, kLossPoints> ChartTest::*table,
                 std::int16_t index)
{
    if (test == nullptr || index < 0 || index >= kLossPoints)
        return nullptr;
    return &(test->*table)[static_cast<std::size_t>(index)];
}

} // namespace

float ChartModel::LossesRpmArray(std::int16_t index) const
{
    const float *p = lossPoint(current_, &ChartTest::lossRpm, index);
    return p != nullptr ? *p : 0.0f;
}

void ChartModel::setLossesRpmArray(std::int16_t index, float value)
{
    if (float *p = lossPoint(current_, &ChartTest::lossRpm, index)) {
        *p = value;
        markModified();
    }
}

float ChartModel::LossesValueArray(std::int16_t index) const
{
    const float *p = lossPoint(current_, &ChartTest::lossValue, index);
    return p != nullptr ? *p : 0.0f;
}

void ChartModel::setLossesValueArray(std::int16_t index, float value)
{
    if (float *p = lossPoint(current_, &ChartTest::lossValue, index)) {
        *p = value;
        markModified();
    }
}

float ChartModel::Evaluate(std::int16_t Ch, float voltage) const
{
    const ChannelRecord *ch = live_->channelAt(Ch);
    return ch != nullptr ? ch->Evaluate(voltage) : 0.0f;
}

float ChartModel::VoltageArray(std::int16_t Ch, std::int16_t pos) const
{
    const ChannelRecord *ch = live_->channelAt(Ch);
    return ch != nullptr ? ch->calibrationVoltage(pos) : 0.0f;
}

void ChartModel::setVoltageArray(std::int16_t Ch, std::int16_t pos, float value)
{
    if (ChannelRecord *ch = live_->channelAt(Ch))
        ch->setCalibrationVoltage(pos, value);
}

float ChartModel::ValueArray(std::int16_t Ch, std::int16_t pos) const
{
    const ChannelRecord *ch = live_->channelAt(Ch);
    return ch != nullptr ? ch->calibrationValue(pos) : 0.0f;
}

void ChartModel::setValueArray(std::int16_t Ch, std::int16_t pos, float value)
{
    if (ChannelRecord *ch = live_->channelAt(Ch))
        ch->setCalibrationValue(pos, value);
}

float ChartModel::Constant(std::int16_t index) const
{
    return constants_[static_cast<std::size_t>(std::clamp<int>(index, 0, kConstantCount - 1))];
}

void ChartModel::setConstant(std::int16_t index, float value)
{
    constants_[static_cast<std::size_t>(std::clamp<int>(index, 0, kConstantCount - 1))] = value;
    markModified();
    redraw();
}

float ChartModel::Formula(const QString &) const
{
    return 0.0f;
}

bool ChartModel::Save(const QString &FileName, const QString &Header)
{
    const std::string bytes = platform::encodeCp1252(Header.toStdU16String());
    return SaveSamples(ResolveTest(), FileName,
                       QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool ChartModel::Load(const QString &FileName, const std::vector<std::int16_t> *stored)
{
    ChartTest &test = ResolveTest();
    test.header.path = FileName;
    lastLoad_ = LoadSamples(test, FileName, stored);
    HPcalculate();
    if (hooks_.scaleAdjust)
        hooks_.scaleAdjust();
    return lastLoad_ == LoadResult::Ok || lastLoad_ == LoadResult::Truncated;
}

} // namespace kv::chart
