// The test grid's columns: their titles, which cells the operator may not
// edit, and the controller-snapshot tool tip.
#pragma once

#include "mainapp/analysis/TestFile.h"

#include <QString>

#include <array>
#include <optional>

namespace kv::common
{
class App;
}
namespace kv::analysis
{
class TestGrid;
}

namespace kv::testgrid
{

using kv::analysis::kTestColumns;

// Grey of the cells the operator does not edit (0xA0A0A0).
inline constexpr int kGreyRgb = 0xA0A0A0;
// Width a column shown again from the column chooser gets, twips.
inline constexpr int kChooserWidth = 600;
// Columns of the maximum power and torque: coloured like the test's curves.
inline constexpr int kPowerCol = 3, kTorqueCol = 4;
// Column of the comments, whose lines are kept joined by "|".
inline constexpr int kCommentCol = 22;
// Column of the test mode, stored as its number.
inline constexpr int kTestModeCol = 41;

// The text a cell shows: the comments' lines joined by blanks, the test
// mode by its name.
QString CellText(const kv::common::App &app, int col, const QString &stored);

// The titles SetGridHeaders writes, by column; none for the columns it
// leaves alone (2, 3, 4, 14, 17 and 30).
std::array<std::optional<QString>, kTestColumns> HeaderTexts(const kv::common::App &app);

// A column's title as lists of the columns show it: a title another column
// also carries is followed by what the column holds, so two "RPM" read apart.
QString ColumnName(const kv::analysis::TestGrid &grid, int col);

// The average columns (5 and 6) hold a value only while the chart averages.
bool AverageColumn(int col);

// A cell that opens no editor: grey, or one of the test-coloured columns.
bool ReadOnlyCell(const kv::analysis::TestGrid &grid, int row, int col);

// From the first occurrence of `field` in the snapshot up to the next "|"
// (or the end), followed by two blanks; "" when the field is absent.
QString GetConfigField(const QString &snapshot, const QString &field);
// "Ver=" version, then the PID fields of the snapshot, every ":" as "=".
QString SnapshotToolTip(const QString &version, const QString &snapshot);

} // namespace kv::testgrid
