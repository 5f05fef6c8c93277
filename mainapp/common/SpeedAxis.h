// Name of the speed the chart's X axis shows in its speed mode.
#pragma once

#include <QString>

namespace kv::common
{

class App;

// The roller's rpm for speed mode 0, else the road speed unit.
QString RollerSpeedName(const App &app, int speedMode);

} // namespace kv::common
