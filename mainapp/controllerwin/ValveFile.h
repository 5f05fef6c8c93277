// The valve table's text file: one row per line, "pct,a,b,c", CR LF.
#pragma once

#include "RoadLoad.h"

#include <QString>

#include <vector>

namespace kv::controllerwin
{

// Empty: the file holds no row with a number.
enum class ValveRead { Read, Missing, Unreadable, Empty };

// Cells of a file read whose text is not a number, as row * 4 + column.
using ValveCells = std::vector<int>;

// Numbers separated by "," or line ends fill the table row by row (pct, a,
// b, c) up to 20 rows; rows and values the file lacks are emptied. A text
// that is not a number reads as 0 and is listed in `notNumbers`. A missing
// or unreadable file leaves the table as it was.
ValveRead LoadValveTable(const QString &path, ValveTable &table, ValveCells *notNumbers = nullptr);
// Writes the 20 rows, replacing the file only once all is written; false
// with the reason in `error` on failure.
bool SaveValveTable(const QString &path, const ValveTable &table, QString &error);

} // namespace kv::controllerwin
