// A stored number that must lie within what its setting can mean.
#pragma once

#include <QString>

namespace kv::common
{

class App;

struct SettingRange {
    const char *meaning; // "a network port"
    double least, most;
    bool whole = false; // only whole numbers
};

// The number of `text`, the value of setting `name` ("TCP/TCP_port"), when
// it lies within `range`; otherwise a message that names the setting, and
// `def`.
double WithinRange(const App &app, const QString &name, const QString &text, double def,
                   const SettingRange &range);

} // namespace kv::common
