// The static losses tables without a window: the default table kept in the
// settings (section "losses", keys value1 .. value15, each "rpm,loss,")
// and the 15-point table of each loaded test, plus the coast-down losses
// mode of the main window's menu check.
#pragma once

#include <QList>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace kv::common
{
class App;
}
namespace kv::analysis
{
class TestGrid;
}

namespace kv::postrun
{

// Where a table is written: combo entry 0 is the default table, entry c >= 1
// chart test c - 1 (test grid row c).
struct LossesEnv {
    kv::common::App &app;
    kv::analysis::TestGrid &grid;
    // While a test records no test's table changes.
    std::function<bool()> test_running;
};

// The fields of each point row of `choice`, in order: for the default table
// each stored text up to the first missing or empty key, split at ","; for a
// test its 15 points, speed and loss as signed number texts (" 2000", "-1.5").
QList<QStringList> LossesTableRows(kv::common::App &app, int choice);

// Writes the rows (speed cell, loss cell) into the table of `choice`. A row
// with an empty speed cell is skipped: in a test that point keeps its value;
// the settings hold the other rows packed from value1 on, and the keys
// after them are deleted. The default table also goes into the live test.
// A test whose table is written is marked modified.
void SaveLossesTable(LossesEnv &env, int choice, const QList<QStringList> &rows);

// The chart's AddLosses for the menu check: 1 when checked, otherwise 2
// with the "Sum" method (losses_method) set, else 0.
std::int16_t LossesMode(bool checked, std::int16_t losses_method);

} // namespace kv::postrun
