// Creates a control of the library by its class name
// ("KVdialpack38.gauge", ".termo", ".number", ".scroller"; case ignored).
#pragma once

#include "GaugeBase.h"

namespace kv::gauges
{

// Null for a name the library does not hold.
KV_GAUGES_EXPORT GaugeBase *CreateControl(const QString &className, QWidget *parent = nullptr);

} // namespace kv::gauges
