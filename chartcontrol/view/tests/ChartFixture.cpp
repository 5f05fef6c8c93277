/*
 * Builds chart tests for the drawing tests by adding channels, setting their items and filling
 * samples one by one. The fake sources hold a live test, a simulation test and a list of loaded
 * tests.
 */
#include "ChartFixture.h"

namespace kv::chart::test
{

std::unique_ptr<ChartTest> makeTest()
{
    static const std::array<float, kConstantCount> constants{};
    return std::make_unique<ChartTest>(&constants, 0, 0);
}

int addChannel(ChartTest &t, int key, int count,
               std::initializer_list<std::pair<CHTYPE, QVariant>> items)
{
    const int index = t.AddChannel(static_cast<std::int16_t>(key), count);
    for (const auto &[item, value] : items)
        t.channelAt(index)->SetItem(item, value);
    return index;
}

// The position is set to the last filled sample, so 3 samples give position 2.
void fill(ChartTest &t, int index, const std::vector<float> &samples)
{
    ChannelRecord &c = *t.channelAt(index);
    for (std::size_t i = 0; i < samples.size(); ++i)
        c.SetSample(static_cast<std::int32_t>(i), samples[i]);
    c.SetItem(chpos, static_cast<int>(samples.size()) - 1);
}

ChannelRecord &ch(ChartTest &t, int key)
{
    return *t.channelAt(t.FindChannel(key));
}

FakeSources::FakeSources() : grd(makeTest()), sim(makeTest()) {}

// Inserting at the front makes the newest test index 0 and the current test. Earlier tests shift
// up by one.
ChartTest &FakeSources::addLoaded()
{
    loaded.insert(loaded.begin(), makeTest());
    current = loaded.front().get();
    return *current;
}

} // namespace kv::chart::test
