// A number refused for lying outside what its setting can mean, and why.
#pragma once

#include "SettingRange.h"

#include <QString>

namespace kv::common
{

class App;

// "<least> to <most>", or "above <least>, up to <most>"; a range without 0
// reads as the values it holds ("-5 to -1 or 1 to 5", "1 to 5").
QString RangeText(const SettingRange &range);

// `"text" is not <meaning> (<least> to <most>)`, the text quoted by its start.
QString NotInRange(const QString &text, const SettingRange &range);

// The number of `text`, the value of setting `name` ("TCP/TCP_port"), when
// it lies within `range`; otherwise a message that names the setting, and
// `def`.
double WithinRange(const App &app, const QString &name, const QString &text, double def,
                   const SettingRange &range);

} // namespace kv::common
