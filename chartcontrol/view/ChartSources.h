// What a chart scale draws from: the control's tests and the properties
// that steer the drawing. The control provides it.
#pragma once

#include "chartcontrol/model/ChartTest.h"

#include <cstdint>

namespace kv::chart
{

struct DrawSettings {
    std::int16_t AutoScale = 0;
    std::int16_t filterSpeed = 1;
    std::int16_t GroupChannelColors = 0;
    std::int16_t GlitchFilter = 0;
    std::int16_t TestSelCUR = 0;
    std::int16_t CharSet = 0;
};

class ChartSources
{
public:
    virtual ~ChartSources() = default;

    virtual ChartTest &grdTest() = 0;
    virtual ChartTest &simulationTest() = 0;
    virtual int testCount() const = 0;
    virtual ChartTest *loadedTest(int index) = 0; // null outside the list
    virtual std::int16_t testsel() const = 0;
    virtual ChartTest *currentTest() = 0; // as the last selection left it
    virtual DrawSettings drawSettings() const = 0;

    bool simulating() const { return testsel() == TEST_SIMULATION; }
    // The channel of `key` as a recorded test names it: the cursor test's,
    // else the first loaded test's that holds it, a drawn test before a
    // hidden one; null when none holds it.
    const ChannelRecord *recordedChannel(int key);
};

} // namespace kv::chart
