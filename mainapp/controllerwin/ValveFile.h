// The valve table's text file: one row per line, "pct,a,b,c", CR LF.
#pragma once

#include "RoadLoad.h"

#include <QString>

namespace kv::controllerwin
{

enum class ValveRead { Read, Missing, Unreadable };

// Numbers separated by "," or line ends fill the table row by row (pct, a,
// b, c) up to 20 rows; values the file lacks keep what they held. A text
// that is not a number reads as 0.
ValveRead LoadValveTable(const QString &path, ValveTable &table);
// Writes the 20 rows, replacing the file only once all is written; false
// with the reason in `error` on failure.
bool SaveValveTable(const QString &path, const ValveTable &table, QString &error);

} // namespace kv::controllerwin
