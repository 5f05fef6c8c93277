// One stored gauge box: placement, colour, scroll speed, channel key and
// scale as the nine comma-separated fields of a layout value.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kv::gaugewin
{

struct BoxValue {
    std::int32_t left = 0, top = 0, width = 0, height = 0; // twips
    std::uint32_t foreColor = 0;
    std::int16_t speed = 0;
    // Fields 7 to 9; absent in a value of six fields or fewer.
    std::optional<QString> key;
    float max = 0, min = 0;
};

// Leading blanks skipped, "&H" and hexadecimal digits read as hexadecimal,
// else the program's leading-number rule.
double readLayoutNumber(const QString &text);

QString WriteBoxValue(const BoxValue &box);
BoxValue ReadBoxValue(const QString &value);

} // namespace kv::gaugewin
