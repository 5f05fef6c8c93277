/*
 * Implements the model's test bookkeeping and channel members. ResolveTest turns testsel into the
 * current test (simulation, live or a loaded one), and nearly every member calls it first, so its
 * clamping and its update of current_ happen before each read or write. Loaded tests are kept
 * newest first, each with a rising serial. Adding or removing tests and channels ends in
 * RefreshAvailability, so the live channels' availability tracks which keys the loaded tests hold.
 * Writes mark the model modified, and the owning control is reached only through the optional
 * hooks.
 */
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/SampleClock.h"

#include <algorithm>

namespace kv::chart
{

// The live and simulation tests exist for the model's whole life and share the formula constants
// with every loaded test; only the live one gets the true flag.
ChartModel::ChartModel()
    : live_(std::make_unique<ChartTest>(&constants_, 0, 0, true)),
      simulation_(std::make_unique<ChartTest>(&constants_, 0, 0))
{
}

ChartModel::~ChartModel() = default;

void ChartModel::redraw()
{
    if (hooks_.redraw)
        hooks_.redraw();
}

void ChartModel::reportAllocation(const ChannelRecord *added)
{
    if (added != nullptr && added->allocationFailed() && hooks_.memoryError)
        hooks_.memoryError();
}

ChartTest *ChartModel::loadedTest(int index)
{
    return index >= 0 && index < testcount() ? tests_[static_cast<std::size_t>(index)].get()
                                             : nullptr;
}

// AddTest hands out rising serials, so a caller holding a serial can find its test again after
// front insertions shift the indices.
int ChartModel::indexOfSerial(std::uint64_t serial) const
{
    for (std::size_t i = 0; i < tests_.size(); ++i)
        if (tests_[i]->serial == serial)
            return static_cast<int>(i);
    return -1;
}

ChartTest &ChartModel::ResolveTest()
{
    // Clamped before use, so no value ever indexes outside the list.
    if (testsel_ >= testcount())
        testsel_ = static_cast<std::int16_t>(testcount() - 1);
    // The lower bound is checked last and so wins. With no loaded tests the first clamp gives -1,
    // and anything below TEST_SIMULATION is raised to it.
    if (testsel_ < TEST_SIMULATION)
        testsel_ = TEST_SIMULATION;
    // current_ follows the selection here, which is why readers such as count() and Info() call
    // this even for a read.
    if (testsel_ == TEST_SIMULATION)
        current_ = simulation_.get();
    else if (testsel_ == TEST_GRD)
        current_ = live_.get();
    else
        current_ = tests_[static_cast<std::size_t>(testsel_)].get();
    return *current_;
}

void ChartModel::setTestsel(std::int16_t value)
{
    testsel_ = value;
    ChartTest &test = ResolveTest();
    // Only a selection of 0 or above (a loaded test) pushes its channel colours onto the live
    // channels of the same key.
    if (testsel_ < 0)
        return;
    for (int i = 0; i < test.channelCount(); ++i) {
        const ChannelRecord *ch = test.channelAt(i);
        if (ChannelRecord *liveCh = live_->channelByKey(ch->key()))
            liveCh->color = ch->color;
    }
}

void ChartModel::AddTest(std::int32_t lenght)
{
    // A new test takes the current FilterA and low-pass settings and 50 as its frequency, and a
    // negative length becomes 0. It goes to the front, so it becomes index 0 and every earlier
    // test's index rises by one.
    auto test = std::make_unique<ChartTest>(&constants_, settings_.FilterA, lowPass2_);
    test->header.count0 = std::max(lenght, 0);
    test->header.freq0 = 50;
    test->serial = ++lastSerial_;
    current_ = test.get();
    tests_.insert(tests_.begin(), std::move(test));
    testsel_ = 0;
    redraw();
}

void ChartModel::RemoveTest(std::int16_t test)
{
    // An out-of-range index removes nothing, but availability is still refreshed. After a removal
    // the first remaining test is selected; with none left, current_ is null, and the members that
    // use current_ directly check for that.
    if (test >= 0 && test < testcount()) {
        tests_.erase(tests_.begin() + test);
        if (tests_.empty()) {
            current_ = nullptr;
        } else {
            current_ = tests_.front().get();
            testsel_ = 0;
        }
        redraw();
    }
    RefreshAvailability();
}

void ChartModel::RefreshAvailability()
{
    for (int i = 0; i < live_->channelCount(); ++i) {
        ChannelRecord *ch = live_->channelAt(i);
        // Channels at hardware availability or above are left alone. The rest are
        // software-available exactly when some loaded test holds their key.
        if (ch->available >= AVAIL_HW)
            continue;
        const bool inTests = std::any_of(tests_.begin(), tests_.end(), [ch](const auto &t) {
            return t->FindChannel(ch->key()) >= 0;
        });
        ch->available = inTests ? AVAIL_SW : NOT_AVAIL;
    }
}

void ChartModel::CopyChannelSettings(std::int16_t key)
{
    const ChannelRecord *from = live_->channelByKey(key);
    ChannelRecord *to = current_->channelByKey(key);
    if (from != nullptr && to != nullptr)
        copyChannelSettings(*to, *from);
}

std::int16_t ChartModel::AddCh(std::int16_t Key, std::int32_t count)
{
    if (current_ == nullptr || Key < 0 || Key >= kKeyCount || count < 0)
        return -1;
    // A count of 0 takes the test's length: a count0 of 500 gives 500 samples, while a test of
    // length 0 makes the add fail with -1.
    if (count == 0)
        count = current_->header.count0;
    if (count <= 0)
        return -1;
    const std::int16_t index = current_->AddChannel(Key, count);
    if (index < 0)
        return -1;
    // A channel added to a non-live test first inherits the live channel's settings for that key.
    if (current_ != live_.get()) {
        CopyChannelSettings(Key);
        // A new channel holds zeros, and has their figures: nothing to measure.
        ChannelRecord &ch = *current_->channelAt(index);
        ch.setMax(0.0f);
        ch.setMaxAT(0);
        ch.setMin(0.0f);
    }
    RefreshAvailability();
    reportAllocation(current_->channelAt(index));
    return index;
}

void ChartModel::RemoveCh(std::int16_t Ch)
{
    if (current_ == nullptr)
        return;
    current_->RemoveChannel(Ch);
    RefreshAvailability();
}

std::int16_t ChartModel::FindCh(std::int16_t Key)
{
    return ResolveTest().FindChannel(Key);
}

std::int16_t ChartModel::FindGch(std::int16_t Key) const
{
    return live_->FindChannel(Key);
}

std::int32_t ChartModel::count()
{
    const ChartTest &test = ResolveTest();
    // A test without channels reports length 0, whatever count0 holds.
    return test.channelCount() == 0 ? 0 : test.header.count0;
}

void ChartModel::setCount(std::int32_t value)
{
    ChartTest &test = ResolveTest();
    value = std::max(value, 0);
    test.header.count0 = value;
    for (int i = 0; i < test.channelCount(); ++i) {
        ChannelRecord *ch = test.channelAt(i);
        // Each channel's sample count is derived from the test length at the test frequency, since
        // a channel may run at another rate.
        ch->setCount(ch->samplesOf(value, test.header.freq0));
        // Rows dropped or rewritten no longer count; a formula measures its own.
        if (testsel_ != TEST_GRD && !ch->isCalculated())
            ch->MeasureKept(clockOf(*ch, test.header).precount);
    }
    markModified();
}

QVariant ChartModel::Info(std::int16_t Ch, std::int32_t item)
{
    return ResolveTest().GetChannelItem(Ch, item);
}

void ChartModel::setInfo(std::int16_t Ch, std::int32_t item, const QVariant &value)
{
    ChartTest &test = ResolveTest();
    ChannelRecord *ch = test.channelAt(Ch);
    if (ch != nullptr) {
        test.SetChannelItem(Ch, item, value);
        // In the live test a written position is wrapped into the ring, so kRingLength plus 3
        // becomes 3.
        if (testsel_ == TEST_GRD && item == chpos) {
            std::int32_t p = ch->pos();
            RingWrap(p, kRingLength);
            ch->setPos(p);
        }
    }
    markModified();
}

QVariant ChartModel::gch(std::int16_t Ch, std::int32_t item) const
{
    return live_->GetChannelItem(Ch, item);
}

void ChartModel::setGch(std::int16_t Ch, std::int32_t item, const QVariant &value)
{
    // The table grows up to the row written, within the channel limit.
    if (Ch >= kMaxChannels)
        return;
    // Negative rows are taken as row 0. Each missing row gets a placeholder channel of key 255
    // with no samples, so writing row 4 into a two-channel table adds rows 2, 3 and 4.
    Ch = std::max<std::int16_t>(Ch, 0);
    while (live_->channelCount() <= Ch)
        reportAllocation(live_->channelAt(live_->AddChannel(255, 0)));
    live_->SetChannelItem(Ch, item, value);
    // Only visibility is mirrored onto the loaded tests' channels of the same key.
    if (item != chvisible)
        return;
    const ChannelRecord *liveCh = live_->channelAt(Ch);
    for (auto &test : tests_) {
        if (ChannelRecord *ch = test->channelByKey(liveCh->key()))
            ch->visible = liveCh->visible;
    }
}

float ChartModel::DataMatrix(std::int32_t pos, std::int16_t Ch)
{
    const ChannelRecord *ch = ResolveTest().channelAt(Ch);
    return ch != nullptr ? ch->RawAt(pos) : 0.0f;
}

void ChartModel::setDataMatrix(std::int32_t pos, std::int16_t Ch, float value)
{
    ChartTest &test = ResolveTest();
    ChannelRecord *ch = test.channelAt(Ch);
    if (ch == nullptr || pos < 0 || pos >= ch->count())
        return;
    // Non-live tests pass their pre-trigger count along with the sample. The live ring also
    // records the written slot, which a later trigger uses to find each channel's pre-trigger
    // rows.
    if (testsel_ != TEST_GRD) {
        ch->SetKeptSample(pos, value, clockOf(*ch, test.header).precount);
    } else {
        ch->SetSample(pos, value);
        noteLiveWrite(pos, ch->key());
    }
    // The channel position only moves forward, to the furthest sample written.
    if (pos > ch->pos())
        ch->setPos(pos);
    markModified();
}

QVariant ChartModel::Test(std::int32_t item)
{
    return ResolveTest().GetHeaderItem(item);
}

void ChartModel::setTest(std::int32_t item, const QVariant &value)
{
    ResolveTest().SetHeaderItem(item, value);
    // Visibility or frequency changes alter the scale, so the scale hook runs before the redraw.
    if (item == TD_Visible || item == TD_Freq0) {
        if (hooks_.scaleAdjust)
            hooks_.scaleAdjust();
        redraw();
    }
    markModified();
}

float ChartModel::Xratio()
{
    return ResolveTest().Xratio;
}

void ChartModel::setXratio(float value)
{
    ResolveTest().Xratio = value;
    markModified();
}

std::int32_t RingWrap(std::int32_t &value, std::int32_t n)
{
    // Adding n once covers values only down to -n. For example, -3 with n 10 gives 7 and quotient
    // 0, and 23 gives 3 and quotient 2. n must not be 0.
    if (value < 0)
        value += n;
    const std::int32_t quotient = value / n;
    value %= n;
    return quotient;
}

} // namespace kv::chart
