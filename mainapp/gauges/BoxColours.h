// Colours as the program stores them: 24 bits with red in the low byte.
#pragma once

#include <QColor>

#include <cstdint>

namespace kv::gaugewin
{

inline QColor bgrColour(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

inline std::uint32_t toBgr(const QColor &c)
{
    return std::uint32_t(c.red()) | std::uint32_t(c.green()) << 8 | std::uint32_t(c.blue()) << 16;
}

} // namespace kv::gaugewin
