// Static losses table, coast-down losses and the engine-to-roller ratio
// histogram of a test.
#include "chartcontrol/model/ChartTest.h"
#include "chartcontrol/model/RatioFloor.h"
#include "chartcontrol/model/SteadyRatio.h"

#include <algorithm>
#include <cmath>

namespace kv::chart
{
namespace
{
constexpr float kBinDecay = 0.1f;
} // namespace

bool ChartTest::steadyPairs(std::int32_t first, std::int32_t last) const
{
    return SteadyPairs(*roller_, *engine_, first, last);
}

float ChartTest::StaticLossAt(float s) const
{
    const auto &R = lossRpm;
    const auto &L = lossValue;
    int k = 1;
    while (s > R[k]) {
        if (R[k] <= 0.0f)
            return L[k - 1];
        if (++k == kLossPoints)
            return L[kLossPoints - 1]; // above the last point of a full table
    }
    if (R[k] <= 0.0f || R[k] <= R[k - 1])
        return L[k - 1];
    return L[k - 1] + (L[k] - L[k - 1]) * (s - R[k - 1]) / (R[k] - R[k - 1]);
}

void ChartTest::AddToHistogram(float x, float e, float weight)
{
    if (!(x > kRatioFloorRpm))
        return;
    const double ratio = e / x * 100 + 0.5;
    if (!(ratio < kHistogramBins))
        return; // also NaN
    const int b = ratio < 1.0 ? 0 : static_cast<int>(ratio);
    float &bin = histogram[static_cast<std::size_t>(b)];
    bin += weight;
    if (b > 0 && bin > peakCount) {
        peakCount = bin;
        Histo = static_cast<float>(b) * 0.01f;
    }
}

float ChartTest::histogramBin(int pos) const
{
    return histogram[static_cast<std::size_t>(std::clamp(pos, 0, kHistogramBins - 1))];
}

void ChartTest::fillHistogram(std::int32_t out, float weight)
{
    const ProcessState &s = state;
    if (engine_ == nullptr)
        return;
    const bool liveRing = live_ && out < header.precount;
    // The live ratio is the last second's, from engine and roller samples
    // of the same rows at a steady speed: otherwise it measures none, and
    // an earlier one does not stand in for it.
    if (liveRing && !steadyPairs(0, header.precount - 1)) {
        peakCount = 0.0f;
        Histo = 0.0f;
        return;
    }
    // A row that takes in a row the program wrote measures no ratio.
    if (s.speed == 0.0f || !(s.torque >= 0.0f))
        return;
    if (!live_ && out <= header.precount)
        return;
    if (liveRing) {
        for (float &bin : histogram) {
            if (bin > kBinDecay)
                bin -= kBinDecay;
        }
        peakCount = 0.0f;
        Histo = 0.0f;
        for (std::int32_t i = 0; i < header.precount; ++i)
            AddToHistogram(roller_->RawAt(i), engine_->RawAt(i), weight);
        return;
    }
    float e = engine_->RawAt(out);
    if (e == 0.0f && out > 1)
        e = engine_->RawAt(out - 1);
    AddToHistogram(s.speed, e, weight);
}

void ChartTest::ApplyCoastDownLosses(ChannelRecord &ch, std::int16_t addLosses)
{
    const std::int32_t c = state.coastStart;
    const std::int32_t n = header.count0;
    if (roller_ == nullptr || c == 0 || (c < n / 10 && c < ch.maxAT()))
        return;
    const float keptMax = ch.max();
    const std::int32_t keptMaxAT = ch.maxAT();
    const float keptMin = ch.min();
    float max = 0.0f;
    std::int32_t maxAT = keptMaxAT;
    float min = keptMin;
    auto speedAt = [this](std::int32_t i) { return roller_->FilteredAt(i); };

    std::int32_t E = ch.pos() - 2;
    // Rows without a value are passed over first: they hold no loss.
    while (E > 0 && !std::isfinite(ch.FilteredAt(E)))
        --E;
    for (int tries = 1; tries < 5 && ch.FilteredAt(E) == 0.0f; ++tries)
        --E;
    const float endLoss = ch.FilteredAt(E);
    const float endSpeed = speedAt(E);

    std::int32_t i = 0;
    if (endSpeed > 0.0f && speedAt(0) < endSpeed) {
        for (; i < c && (i == 0 || speedAt(i) < endSpeed); ++i) {
            const float v = ch.FilteredAt(i) - (speedAt(i) / endSpeed) * endLoss;
            max = std::max(max, v);
            if (addLosses == 1)
                ch.SetSample(i, v);
        }
    }
    for (; i < c - 1 && E > c; ++i) {
        const float value = ch.FilteredAt(i);
        if (value <= 0.0f)
            continue;
        const float s = speedAt(i);
        while (E > c && speedAt(E) < s)
            --E;
        const float loss = ch.FilteredAt(E);
        if (!std::isfinite(loss))
            continue;
        const float v = value - loss;
        if (addLosses == 1)
            ch.SetSample(i, v);
        if (v > max) {
            max = v;
            maxAT = i;
            min = loss;
        }
    }
    if (max < keptMax) {
        max = keptMax;
        maxAT = keptMaxAT;
        min = keptMin;
    }
    ch.setMaxAT(maxAT);
    ch.setMin(min);
    if (addLosses == 1) {
        ch.setMax(max);
        ch.setPos(i);
    } else {
        ch.setMax(max + min);
    }
}

} // namespace kv::chart
