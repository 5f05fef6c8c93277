// The ratio tool's and the tools window's arithmetic, apart from the windows.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace kv::postrun
{

// The measured ratio shown: engine rpm over roller rpm with 3 decimals, or
// "***" while the roller turns at 100 rpm or less.
QString RatioText(std::int32_t engineRpm, float rollerRpm);

// The gear-ratio panel's ratio: roller diameter (mm) / 1000 x engine turns
// per wheel turn x pi / wheel rolling length (m), 3 decimals; "***" when
// the result is not a finite number.
QString GearRatioText(float rollerDiameterMm, const QString &turns, const QString &wheelLength);

// The ratio Continue stores: the leading number of the shown text; none
// when that is 0, not a number or not finite ("***").
std::optional<float> ContinueRatio(const QString &shown);

// The typed engine speed as a whole number; false when the text is not a
// number (the last value is kept then).
bool ReadEngineRpm(const QString &text, std::int32_t &rpm);

// A thermocouple offset as one unsigned byte: -1 becomes 255.
std::uint8_t OffsetByte(int offset);

} // namespace kv::postrun
