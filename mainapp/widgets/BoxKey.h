// The channel code of a box: the byte of its one-character key.
#pragma once

#include "gaugecontrols/GaugeBase.h"

namespace kv::gaugewin
{

// -1 for a box without a key or with a character beyond a byte.
inline int boxCode(const kv::gauges::GaugeBase *box)
{
    const QString key = box->Key();
    if (key.isEmpty() || key.at(0).unicode() > 255)
        return -1;
    return key.at(0).unicode();
}

inline QString keyOfCode(int code)
{
    return QString(QChar(char16_t(code & 0xFF)));
}

} // namespace kv::gaugewin
