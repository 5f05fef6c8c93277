// Room for a new test: the oldest tests leave the list, an unsaved one only
// after it was saved (without any question: a name clash takes the next
// free name).
#include "RunControl.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"

#include "chartcontrol/KVView38.h"

namespace kv::run
{

namespace
{
constexpr int kNameColumn = 1;
constexpr int kStateColumn = 43; // "" once saved
} // namespace

bool RunControl::dropOldestTest()
{
    kv::chart::KVView38 &chart = *app_.chart;
    const int oldest = chart.testcount() - 1;
    const int row = oldest + 1;
    if (!tests_.TextMatrix(row, kStateColumn).isEmpty()) {
        QString error;
        if (!hooks.SaveTestFile || !hooks.SaveTestFile(oldest, error)) {
            if (error.isEmpty())
                error = QStringLiteral("%1 could not be saved.")
                            .arg(tests_.TextMatrix(row, kNameColumn));
            startErrors_ << error + QStringLiteral(" It stays in the list.");
            return false;
        }
        if (!error.isEmpty())
            startErrors_ << error;
        // The save may have given it the next free name.
        if (hooks.StatusComment)
            hooks.StatusComment(
                QStringLiteral("%1 saved").arg(tests_.TextMatrix(row, kNameColumn)));
    }
    chart.RemoveTest(std::int16_t(oldest));
    if (row < tests_.Rows())
        tests_.removeTestRow(row);
    return true;
}

void RunControl::TrimTests()
{
    const int max = app_.cfg.max_tests;
    if (max <= 0)
        return;
    while (app_.chart->testcount() > max - 1)
        if (!dropOldestTest())
            return;
}

} // namespace kv::run
