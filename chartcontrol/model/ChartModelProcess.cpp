// Acquisition step, power settings, histogram, losses table, calibration,
// formula constants and the sample block members of the model.
#include "chartcontrol/model/ChartModel.h"

#include "platform/Cp1252.h"

#include <algorithm>

namespace kv::chart
{

void ChartModel::Process(std::int32_t pos, std::int16_t pre_data)
{
    if (current_ == nullptr)
        return;
    if (pre_data == 0) {
        if (pos >= 0)
            current_->CalcTestSample(pos, settings_);
        else
            trigger();
        return;
    }
    const std::int32_t r = pos % kRingLength;
    liveRowsFilled_ = r < 0 ? 0 : std::min(liveRowsFilled_ + 1, kRingLength);
    if (r < 0) {
        live_->rebuildIndex();
        for (int i = 0; i < live_->channelCount(); ++i) {
            ChannelRecord *ch = live_->channelAt(i);
            ch->setPos(0);
            for (std::int32_t j = 0; j < kRingLength; ++j)
                ch->SetSample(j, 0.0f);
        }
    }
    current_->CalcTestSample(r, settings_);
}

void ChartModel::trigger()
{
    ChartTest &test = *current_;
    if (&test != live_.get()) {
        // The pre-trigger is the rows the ring was filled with, oldest first;
        // rows cleared and never written since are left out.
        const std::int32_t filled = liveRowsFilled_;
        test.header.precount = static_cast<std::int16_t>(filled);
        for (int i = 0; i < test.channelCount(); ++i) {
            ChannelRecord *ch = test.channelAt(i);
            const ChannelRecord *ring = live_->channelByKey(ch->key());
            if (ring == nullptr)
                continue;
            std::int32_t k = ring->lastRawPos() % kRingLength + 1 + (kRingLength - filled);
            RingWrap(k, kRingLength);
            for (std::int32_t j = 0; j < filled; ++j) {
                ch->SetSample(j, ring->RawAt(k));
                k = k + 1 < kRingLength ? k + 1 : 0;
            }
            ch->setPos(filled);
        }
        // The recording takes the rows; the ring fills anew after it.
        liveRowsFilled_ = 0;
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
