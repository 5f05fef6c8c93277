// Tests and sources for chart drawing tests: a live test, a simulation test
// and loaded tests, filled item by item as the host would.
#pragma once

#include "chartcontrol/view/ChartScale.h"
#include "chartcontrol/view/ModelAccess.h"

#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace kv::chart::test
{

std::unique_ptr<ChartTest> makeTest();

// Adds a channel and sets items on it; returns its index.
int addChannel(ChartTest &t, int key, int count,
               std::initializer_list<std::pair<CHTYPE, QVariant>> items = {});
void fill(ChartTest &t, int index, const std::vector<float> &samples);
ChannelRecord &ch(ChartTest &t, int key);

class FakeSources : public ChartSources
{
public:
    FakeSources();
    ChartTest &grdTest() override { return *grd; }
    ChartTest &simulationTest() override { return *sim; }
    int testCount() const override { return static_cast<int>(loaded.size()); }
    ChartTest *loadedTest(int i) override
    {
        return i >= 0 && i < testCount() ? loaded[i].get() : nullptr;
    }
    std::int16_t testsel() const override { return sel; }
    ChartTest *currentTest() override { return current; }
    DrawSettings drawSettings() const override { return settings; }

    ChartTest &addLoaded();

    std::unique_ptr<ChartTest> grd, sim;
    std::vector<std::unique_ptr<ChartTest>> loaded;
    std::int16_t sel = 0;
    ChartTest *current = nullptr;
    DrawSettings settings;
};

// A screen-like scale of 1000 x 440 pixels: plot height 400, zero line at
// 0.7 x (400 - 20) = 266.
class ChartTestBase : public ::testing::Test
{
protected:
    ChartTestBase() : scale(sources)
    {
        scale.width = 1000;
        scale.height = 440;
        scale.yScroll = 1;
        scale.plotHeight = scale.height - 2 * scale.oy;
        scale.plotWidth = scale.width;
    }

    FakeSources sources;
    ChartScale scale;
    RecordingCanvas canvas;
};

} // namespace kv::chart::test
