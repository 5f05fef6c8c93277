// The one time base of a test: seconds from its start.
#pragma once

#include <cstdint>

namespace kv::common
{

class App;

// Seconds of a sample of the selected test from its start (pre-trigger
// samples before 0) plus its time offset: where the chart's time axis, the
// grid, the report and the cursor all place it.
double TestSeconds(App &app, std::int32_t sample);

// The selected test's first sample from its start: its pre-count, 0 for a
// test without pre-trigger samples (an average). The report and the power
// export begin there.
std::int32_t FirstRunSample(App &app);

} // namespace kv::common
