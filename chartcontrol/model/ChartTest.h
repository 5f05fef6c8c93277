// One test of the chart control: its header, its channels in key order with
// the key index, and the tables its processing fills.
#pragma once

#include "chartcontrol/model/ChannelRecord.h"
#include "chartcontrol/model/PowerAverage.h"
#include "chartcontrol/model/ProcessState.h"
#include "chartcontrol/model/RowSpans.h"
#include "chartcontrol/model/TestDataT.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace kv::chart
{

class ChartTest
{
public:
    // live: the acquisition test (no output delay, ring histogram rules).
    ChartTest(const std::array<float, kConstantCount> *constants, std::int16_t HFfilter,
              std::int16_t lowPass2, bool live = false);
    virtual ~ChartTest();
    ChartTest(const ChartTest &) = delete;
    ChartTest &operator=(const ChartTest &) = delete;

    // Channels. Indexes outside the list are ignored or give 0/-1/empty.
    // Adding to a test that holds kMaxChannels is refused with -1.
    std::int16_t AddChannel(std::int16_t key, std::int32_t count);
    void RemoveChannel(int index);
    std::int16_t FindChannel(int key) const;
    void SetChannelItem(int index, int item, const QVariant &value);
    QVariant GetChannelItem(int index, int item) const;
    float ValueAt(int index, std::int32_t i) const;
    int channelCount() const { return static_cast<int>(channels_.size()); }
    ChannelRecord *channelAt(int index);
    const ChannelRecord *channelAt(int index) const;
    ChannelRecord *channelByKey(int key);
    // A copy of a channel's raw samples (empty for a bad index), for readers
    // on other threads.
    std::vector<float> rawSeries(int index) const;

    ChannelRecord *roller() const { return roller_; }
    ChannelRecord *engine() const { return engine_; }
    ChannelRecord *power() const { return power_; }
    ChannelRecord *torque() const { return torque_; }
    ChannelRecord *lcell() const { return lcell_; }
    ChannelRecord *currentChannel() const { return current_; }
    // The channel selected by key becomes the current one (null for a bad index).
    void setCurrentChannel(int index) { current_ = channelAt(index); }
    // Key index, key references and by-key table, from the channel list.
    void rebuildIndex();
    // Changes whenever the channel list does.
    std::uint64_t layoutRevision() const { return layoutRevision_; }

    // Header items.
    QVariant GetHeaderItem(int item);
    void SetHeaderItem(int item, const QVariant &value);
    QString BuildChannelHex() const;

    double Duration() const;
    std::int32_t CrossingIndex(int index, float x, float y) const;
    static float Interpolate(float x0, float x1, float y0, float y1, float x);

    // Processing.
    void CalcTestSample(std::int32_t pos, const ProcessSettings &settings);
    void CalculatePower(const ProcessSettings &settings);
    float StaticLossAt(float s) const;
    void ApplyCoastDownLosses(ChannelRecord &ch, std::int16_t addLosses);
    void AddToHistogram(float x, float e, float weight);
    float histogramBin(int pos) const;

    bool isLive() const { return live_; }

    // Set by the model when the test is loaded; never given to another test.
    std::uint64_t serial = 0;
    TestDataT header;
    std::int16_t selectedChannel = 0;
    std::array<float, 5> scaleRanges{};
    float Xratio = 1.0f;
    std::array<float, kHistogramBins> histogram{};
    float peakCount = 0.0f;
    float Histo = 0.0f;
    std::array<float, kLossPoints> lossRpm{};
    std::array<float, kLossPoints> lossValue{};
    ProcessState state;
    mutable PowerAverageCache averageCache;
    // Rows the program wrote over gaps in what the bench sent: power and
    // torque hold no value wherever their smoothing takes one in.
    RowSpans writtenRows;
    // The rows a step test measured (its steps' own rows); when it holds
    // any, only they give the test's maxima, not the rows drawn between.
    RowSpans stepRows;

private:
    void restartProcessing(const ProcessSettings &settings);
    // Every calculated channel evaluated over the test's samples.
    void calculateFormulas();
    void processPower(std::int32_t pos, const ProcessSettings &settings);
    // The maxima, minima and coast-down start, from row `out`'s values.
    void trackExtremes(std::int32_t out, float power, float torque, float speed, float &weight);
    // Takes the extremes of the row the second low pass held back, now final.
    void settlePendingRow(float &weight);
    void fillHistogram(std::int32_t out, float weight);
    // Whether row `out`'s power and torque take in a row the program wrote.
    bool takesWrittenRow(std::int32_t out) const;
    // Rows `first` to `last` hold engine and roller samples at a steady
    // speed, the roller above the ratio's floor.
    bool steadyPairs(std::int32_t first, std::int32_t last) const;
    float loadCellAt(std::int32_t pos, const ProcessSettings &settings) const;

    const std::array<float, kConstantCount> *constants_;
    bool live_;
    std::vector<std::unique_ptr<ChannelRecord>> channels_;
    std::array<std::uint16_t, kKeyCount> keyIndex_{};
    std::uint64_t layoutRevision_ = 0;
    ChannelRecord *roller_ = nullptr;
    ChannelRecord *engine_ = nullptr;
    ChannelRecord *power_ = nullptr;
    ChannelRecord *torque_ = nullptr;
    ChannelRecord *lcell_ = nullptr;
    ChannelRecord *current_ = nullptr;
};

} // namespace kv::chart
