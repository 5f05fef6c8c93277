// The channel code of a box: the byte of its one-character key.
#pragma once

#include "gaugecontrols/GaugeBase.h"
#include "platform/Cp1252.h"

namespace kv::gaugewin
{

// -1 for a box without a key or with a character that is no byte's.
inline int boxCode(const kv::gauges::GaugeBase *box)
{
    const QString key = box->Key();
    if (key.isEmpty())
        return -1;
    return kv::platform::channelKeyCode(key.at(0).unicode());
}

inline QString keyOfCode(int code)
{
    return QString(QChar(kv::platform::channelKeyChar(code)));
}

} // namespace kv::gaugewin
