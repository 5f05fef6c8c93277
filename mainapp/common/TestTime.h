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

} // namespace kv::common
