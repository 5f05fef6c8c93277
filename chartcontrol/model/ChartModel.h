// The data side of the chart control: the live test, the simulation test
// and the loaded tests, the test selection, and every data member of the
// control's interface as a typed function. The control widget owns one
// model and forwards its members here.
#pragma once

#include "chartcontrol/model/ChartTest.h"
#include "chartcontrol/model/SampleBlock.h"

#include <QString>
#include <QVariant>

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kv::chart
{

class ChartModel
{
public:
    ChartModel();
    ~ChartModel();
    ChartModel(const ChartModel &) = delete;
    ChartModel &operator=(const ChartModel &) = delete;

    // What the owning control does for the model.
    struct Hooks {
        std::function<void()> redraw;
        std::function<void()> scaleAdjust;
        std::function<void()> memoryError; // a channel's samples could not be allocated
    };
    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    bool isModified() const { return modified_; }
    void setModified(bool modified) { modified_ = modified; }

    // Tests.
    std::int16_t testsel() const { return testsel_; }
    void setTestsel(std::int16_t value);
    std::int16_t testcount() const { return static_cast<std::int16_t>(tests_.size()); }
    void setTestcount(std::int16_t) {} // the count follows the list
    void AddTest(std::int32_t lenght);
    void RemoveTest(std::int16_t test);
    ChartTest &liveTest() { return *live_; }
    ChartTest &simulationTest() { return *simulation_; }
    ChartTest *loadedTest(int index);
    // The index of the loaded test of this serial; -1 once it is removed.
    int indexOfSerial(std::uint64_t serial) const;
    ChartTest *currentTest() { return current_; }
    // The selection rule: clamps testsel and makes its test current.
    ChartTest &ResolveTest();

    // Channels.
    std::int16_t AddCh(std::int16_t Key, std::int32_t count);
    void RemoveCh(std::int16_t Ch);
    std::int16_t FindCh(std::int16_t Key);
    std::int16_t FindGch(std::int16_t Key) const;
    std::int32_t count();
    void setCount(std::int32_t value);
    QVariant Info(std::int16_t Ch, std::int32_t item);
    void setInfo(std::int16_t Ch, std::int32_t item, const QVariant &value);
    QVariant gch(std::int16_t Ch, std::int32_t item) const;
    void setGch(std::int16_t Ch, std::int32_t item, const QVariant &value);
    float DataMatrix(std::int32_t pos, std::int16_t Ch);
    void setDataMatrix(std::int32_t pos, std::int16_t Ch, float value);
    QVariant Test(std::int32_t item);
    void setTest(std::int32_t item, const QVariant &value);
    float Xratio();
    void setXratio(float value);

    // Calibration of the live test's channels.
    float Evaluate(std::int16_t Ch, float voltage) const;
    float VoltageArray(std::int16_t Ch, std::int16_t pos) const;
    void setVoltageArray(std::int16_t Ch, std::int16_t pos, float value);
    float ValueArray(std::int16_t Ch, std::int16_t pos) const;
    void setValueArray(std::int16_t Ch, std::int16_t pos, float value);

    // Formulas.
    float Constant(std::int16_t index) const;
    void setConstant(std::int16_t index, float value);
    float Formula(const QString &expr) const;

    // Acquisition and power.
    void Process(std::int32_t pos, std::int16_t pre_data);
    void HPcalculate();
    std::int16_t AddLoadCell() const { return settings_.AddLoadCell; }
    void setAddLoadCell(std::int16_t value);
    std::int16_t AddLosses() const { return settings_.AddLosses; }
    void setAddLosses(std::int16_t value);
    std::int16_t AddStaticLosses() const { return settings_.AddStaticLosses; }
    void setAddStaticLosses(std::int16_t value);
    std::int16_t GlitchFilter() const { return settings_.GlitchFilter; }
    void setGlitchFilter(std::int16_t value);
    std::int16_t RollerFilter() const { return settings_.RollerFilter; }
    void setRollerFilter(std::int16_t value);
    std::int16_t FilterA() const { return settings_.FilterA; }
    void setFilterA(std::int16_t value);
    std::int16_t LowPass2() const { return lowPass2_; }
    void setLowPass2(std::int16_t value);
    std::int16_t AlgorithmCompatibility() const { return settings_.AlgorithmCompatibility; }
    void setAlgorithmCompatibility(std::int16_t value);
    std::int16_t filterSpeed() const { return settings_.filterSpeed; }
    void setFilterSpeed(std::int16_t value);
    std::int16_t EnableOBDinterpolation() const { return enableOBDinterpolation_; }
    void setEnableOBDinterpolation(std::int16_t value);
    float Histo();
    float HistoV(std::int16_t pos);
    float LossesRpmArray(std::int16_t index) const;
    void setLossesRpmArray(std::int16_t index, float value);
    float LossesValueArray(std::int16_t index) const;
    void setLossesValueArray(std::int16_t index, float value);

    // Sample block of test files. The header text is written in the
    // single-byte code page; the whole file is committed at once.
    bool Save(const QString &FileName, const QString &Header);
    // True also for a truncated block (zero-filled); lastLoadResult() tells.
    // A test with a channel above kMaxTestSamples is refused.
    // `stored`: the keys of the channels the file's block holds.
    bool Load(const QString &FileName, const std::vector<std::int16_t> *stored = nullptr);
    LoadResult lastLoadResult() const { return lastLoad_; }

    // Keeps live-test availability in step with the loaded tests.
    void RefreshAvailability();

private:
    void CopyChannelSettings(std::int16_t key);
    void recalculateLoadedTests();
    void trigger();
    // A write of channel `key` into live ring slot `pos`: past the newest
    // row it is a frame the controller sent before that row's roller frame.
    void noteLiveWrite(std::int32_t pos, std::int16_t key);
    // The pre-trigger rows of `ch` from the live channel `ring`: `held`
    // rows from slot `oldest` on, after the rows the ring did not fill.
    void copyPreTrigger(ChannelRecord &ch, const ChannelRecord &ring, std::int32_t oldest,
                        std::int32_t held) const;
    // The slot of a live channel's last value: its position, or the furthest
    // slot its frames reached past the ring's newest row.
    std::int32_t newestRow(const ChannelRecord &ring) const;
    // The rows of the live channel `ring` its pre-trigger takes: every slot
    // for a channel written since the ring was cleared (the slots it was not
    // written in repeat its values), the rows the ring filled for one the
    // processing computes, none for one that waits for its first sample.
    std::int32_t preTriggerRows(const ChannelRecord &ring) const;
    // The pre-trigger of a channel that had no value before the start
    // repeats its first sample, once that came within the run's first
    // second; until its first sample it has no value.
    void fillWaitingPreTrigger(std::int32_t pos);
    void markModified() { modified_ = true; }
    void redraw();
    // The memory error of a channel just added; once per failed channel.
    void reportAllocation(const ChannelRecord *added);

    std::array<float, kConstantCount> constants_{};
    ProcessSettings settings_;
    std::int16_t lowPass2_ = 0;
    std::int16_t enableOBDinterpolation_ = 0;
    std::int16_t lastAddLoadCell_ = 0;
    std::unique_ptr<ChartTest> live_;
    std::unique_ptr<ChartTest> simulation_;
    std::vector<std::unique_ptr<ChartTest>> tests_;
    std::uint64_t lastSerial_ = 0;
    ChartTest *current_ = nullptr;
    // The live ring since it was last cleared or a recording took its rows:
    // the rows it filled (up to its length), its newest row's slot (-1 for
    // none) and count (rows counted from its first), the furthest row each
    // channel (by key) was written in past the newest on that count, and the
    // slots each channel was written in.
    struct LiveRing {
        std::int32_t filled = 0;
        std::int32_t newest = -1;
        std::int64_t newestCount = 0;
        std::array<std::int64_t, kKeyCount> furthest{};
        std::array<std::bitset<kRingLength>, kKeyCount> written{};
    } ring_;
    // The recording whose pre-trigger waits (its serial; 0 for none), and
    // the channels that wait for their first sample (by key), with each
    // channel's revision since its last unwritten samples were marked and
    // how far they are marked; a channel the processing computes takes its
    // first row.
    struct WaitingChannel {
        std::int16_t key = 0;
        std::uint64_t revision = 0;
        bool computed = false;
        std::int32_t marked = 0;
    };
    struct WaitingPreTrigger {
        std::uint64_t serial = 0;
        std::vector<WaitingChannel> channels;
    } waiting_;
    // Marks the samples of `w`'s channel up to the rows `pos` and a ring
    // ahead as without value.
    void markNoValue(WaitingChannel &w, ChannelRecord &ch, std::int32_t pos) const;
    std::int16_t testsel_ = 0;
    LoadResult lastLoad_ = LoadResult::Ok;
    bool modified_ = false;
    Hooks hooks_;
};

// Wraps value into 0..n-1 (n added once when negative) and returns the
// quotient of the wrap.
std::int32_t RingWrap(std::int32_t &value, std::int32_t n);

} // namespace kv::chart
