/*
 * Applies an edit committed in a property cell to its test, choosing what to do by column number.
 * The typed text is read once as a number, then each case writes its own cell and sometimes
 * derived cells of the same row, and for some columns an item of the chart's selected test. For
 * example, 7 typed into column 7 writes 7 there and writes the equivalent inertia of the integer 7
 * into column 8. The return value tells the caller whether power and torque must be recalculated.
 * Columns with no case of their own keep the text as typed.
 */
#include "PropertyRules.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/analysis/TestName.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/RatioRange.h"
#include "mainapp/common/Units.h"

namespace kv::testgrid
{

namespace
{

using kv::common::FormatNum;
using kv::common::kMaxTestRatio;
using kv::common::paddedDouble;
using kv::common::paddedSingle;
using namespace kv::chart;

} // namespace

bool ApplyProperty(kv::common::App &app, kv::analysis::TestGrid &grid, int row, int column,
                   const QString &text, const std::function<void()> &histogramRatio)
{
    KVView38 &chart = *app.chart;
    const double value = kv::common::readNumber(text);
    const auto set = [&](int col, const QString &cell) { grid.setTextMatrix(row, col, cell); };
    // Writes the number to the chart item and then shows what the chart reads back, so the cell
    // shows the value the chart holds rather than the typed text.
    const auto setItemAndShow = [&](TestDataEnum item) {
        chart.setTest(item, float(value));
        set(column, paddedSingle(chart.Test(item).toFloat()));
    };
    switch (column) {
    case 1:
        // Grid row 1 is test 0, so row - 1 gives the test. The name is stored in upper case.
        kv::analysis::SetTestName(chart, grid, row - 1, text.toUpper());
        set(43, QStringLiteral("r"));
        return false;
    case 7:
        set(7, paddedDouble(value));
        set(8, app.inertia.EquivalentInertia(kv::common::toInteger(value)));
        return true;
    case 8:
        set(8, paddedDouble(value));
        return true;
    case 9:
        set(9, text == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N"));
        return true;
    case 13: {
        QString ratio = text;
        // A ratio of 0 asks the histogram for one; the callback writes it into column 13, and it
        // is read back from there.
        if (value == 0) {
            histogramRatio();
            ratio = grid.TextMatrix(row, 13);
        }
        // Any ratio above kMaxTestRatio, typed or from the histogram, is replaced by the maximum
        // itself.
        if (kv::common::readNumber(ratio) > kMaxTestRatio)
            ratio = kv::common::plainSingle(kMaxTestRatio);
        set(13, ratio);
        // With no test loaded, the cell keeps the ratio but no chart item is set and nothing is
        // recalculated.
        if (chart.testcount() < 1)
            return false;
        chart.setTest(TD_Ratio, kv::common::readSingle(ratio));
        return true;
    }
    // Each of these columns also empties column 19.
    case 14:
    case 16:
    case 17:
        set(column, text);
        set(19, QString());
        return true;
    // The display temperature is also converted and written, with one decimal, into column 14.
    case 15:
        set(15, FormatNum(value, 1));
        set(14, FormatNum(kv::common::TemperatureFromDisplay(app, float(value)), 1));
        set(19, QString());
        return true;
    case 18:
        // A pressure changes the correction as column 17 does.
        set(18, FormatNum(value, 1));
        set(17, FormatNum(value / app.units.pressure_factor, 1));
        set(19, QString());
        return true;
    case 21:
        setItemAndShow(TD_TimeOffset);
        return false;
    case 24:
        set(24, FormatNum(value, 1));
        return true;
    case 29:
        setItemAndShow(TD_Inertia);
        return true;
    case 33: {
        // Only the first letter counts, in either case: "Eng" gives "engine". Empty text or any
        // other letter leaves the cell as it was.
        const QChar first = text.isEmpty() ? QChar() : text.front().toLower();
        if (first == QLatin1Char('e'))
            set(33, QStringLiteral("engine"));
        else if (first == QLatin1Char('v'))
            set(33, QStringLiteral("vehicle"));
        return false;
    }
    case 40:
    case 41:
        set(column, text);
        // The integer goes to TD_KVx_device for column 40 and to TD_Test_Mode for column 41.
        chart.setTest(column == 40 ? TD_KVx_device : TD_Test_Mode, kv::common::toInteger(value));
        return true;
    case 19:
    case 26:
        set(column, text);
        return true;
    default:
        set(column, text);
        return false;
    }
}

} // namespace kv::testgrid
