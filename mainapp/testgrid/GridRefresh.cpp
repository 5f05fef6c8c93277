// The titles, the computed columns and the colours of the test grid.
#include "GridColumns.h"
#include "MainTestGrid.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/view/PainterCanvas.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/MaxFigures.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/TestTime.h"
#include "mainapp/common/Units.h"
#include "mainapp/widgets/WindowFit.h"

#include <QFontMetrics>
#include <QTableWidget>

#include <cmath>

namespace kv::testgrid
{

namespace
{

using namespace kv::chart;
using kv::common::FormatNum;
using kv::common::plainSingle;

// Twips added to a maximum's text width before comparing it with the column's width.
constexpr int kWidenMargin = 200; // twips beside a maximum's text
// Grey level of the lines of channels whose line thickness is not 1.
constexpr std::int16_t kDarkGrey = 0x50;

// Power and torque: their channel codes, columns and averages.
struct MaxColumn {
    // key is the channel code FindCh looks up. col receives the maximum, and averageCol and
    // average give the average's column and its test-data item.
    std::int16_t key;
    int col, averageCol;
    TestDataEnum average;
};
constexpr MaxColumn kMaxColumns[] = {{50, 3, 5, TD_AverageHP}, {51, 4, 6, TD_AverageTQ}};

} // namespace

// The column count is set first, so every title column exists before it is written. The widths are
// applied after the titles.
void MainTestGrid::SetGridHeaders()
{
    controls.grd->setColumnCount(kTestColumns);
    const auto texts = HeaderTexts(app);
    for (int c = 0; c < kTestColumns; ++c)
        if (texts[c])
            tests.setTextMatrix(0, c, *texts[c]);
    view.applyWidths();
}

// Decimals come from the chart's own channel when one with the same key is shown, and otherwise
// from the test's stored info. Position decimals are 2 in mode 0, 1 in mode 1 and 0 in any other
// mode. When losses are not added and hp_engine is set, the engine figure follows in parentheses.
QString MainTestGrid::FormatMaxCell(std::int16_t c, float position)
{
    KVView38 &chart = this->chart();
    const int xDecimals = chart.mode() == 0 ? 2 : chart.mode() == 1 ? 1 : 0;
    const std::int16_t live = chart.FindGch(std::int16_t(chart.Info(c, chkey).toInt()));
    const int decimals =
        live >= 0 ? chart.gch(live, chdecs).toInt() : chart.Info(c, chdecs).toInt();
    const double max = chart.Info(c, chmax).toDouble();
    const double factor = chart.Info(c, chfactor).toDouble();
    QString text = FormatNum(max * factor, decimals);
    if (chart.AddLosses() == 0 && app.cfg.hp_engine != 0)
        text += QStringLiteral(" (") +
                FormatNum(kv::common::maxFigures(max, chart.Info(c, chmin).toDouble(), false).engine *
                              factor,
                          decimals) +
                QStringLiteral(")");
    return text + QStringLiteral(" / ") + FormatNum(position, xDecimals);
}

// Only ever widens. A column narrows only through FitColumnsToText or the chooser.
void MainTestGrid::widenForText(int col, const QString &text)
{
    QTableWidget *grd = controls.grd;
    const int textTwips = kv::common::toTwips(QFontMetrics(host_->font()).horizontalAdvance(text));
    if (textTwips > kv::common::toTwips(grd->columnWidth(col)) - kWidenMargin)
        grd->setColumnWidth(col, kv::common::toPixels(textTwips + kWidenMargin));
}

// Each test is made the selected one in turn so that the chart's per-test calls read its data. The
// selection is restored afterwards. cargando is true while the cells are written.
void MainTestGrid::ActualizaGrid()
{
    KVView38 &chart = this->chart();
    if (chart.testcount() == 0)
        return;
    const std::int16_t remembered = chart.testsel();
    app.frmMain.cargando = true;
    // The average range shown after each average uses RPM bounds when EnableAverageHP is 1, and
    // time bounds otherwise.
    const QString range =
        chart.EnableAverageHP() == 1
            ? plainSingle(chart.avRPMini()) + QStringLiteral("..") + plainSingle(chart.avRPMend())
            : plainSingle(chart.avTimeIni()) + QStringLiteral("..") +
                  plainSingle(chart.avTimeEnd());
    for (std::int16_t i = 0; i < chart.testcount(); ++i) {
        chart.setTestsel(i);
        const int r = i + 1;
        const float xratio = chart.Xratio();
        for (const MaxColumn &m : kMaxColumns) {
            const std::int16_t c = chart.FindCh(m.key);
            // A channel that is not found, or found at index 0, gets no maximum or average cell.
            if (c <= 0)
                continue;
            const std::int32_t at = chart.Info(c, chmaxAT).toInt();
            // In mode 0 the maximum's sample index becomes seconds of the test. In other modes it
            // becomes the value in data column 0 times Xratio.
            const float position = chart.mode() == 0
                                       ? float(kv::common::TestSeconds(app, at))
                                       : chart.DataMatrix(at, 0) * xratio;
            const QString cell = FormatMaxCell(c, position);
            tests.setTextMatrix(r, m.col, cell);
            widenForText(m.col, cell);
            // A window holding no measured row has no average.
            const double average = chart.Test(m.average).toDouble();
            tests.setTextMatrix(r, m.averageCol,
                                (std::isfinite(average)
                                     ? FormatNum(average * chart.Info(c, chfactor).toDouble(),
                                                 chart.Info(c, chdecs).toInt())
                                     : QStringLiteral("N/A")) +
                                    QStringLiteral(" / ") + range);
        }
        // The dyno type text decides the vehicle flag: "engine" gives 0 and "vehicle" gives 1. Any
        // other text falls back to the configured vehicle_dyno.
        const QString dyno = tests.TextMatrix(r, 33).toLower();
        const int vehicle = dyno == QLatin1String("engine")    ? 0
                            : dyno == QLatin1String("vehicle") ? 1
                                                               : app.cfg.vehicle_dyno;
        // Channel 0's maximum is shown twice: scaled by RollerSpeedFactor with the diameter from
        // column 26 in column 10, and unscaled in column 11.
        const float rollerMax = chart.Info(0, chmax).toFloat();
        tests.setTextMatrix(
            r, 10,
            FormatNum(kv::common::RollerSpeedFactor(
                          app, vehicle, kv::common::readSingle(tests.TextMatrix(r, 26))) *
                          rollerMax,
                      1));
        tests.setTextMatrix(r, 11, plainSingle(rollerMax));
        // A test without channel code 49 shows "-".
        const std::int16_t engine = chart.FindCh(49);
        // Whole rpm, as the controller counts them.
        tests.setTextMatrix(
            r, 12,
            engine >= 0 ? kv::common::plainInt(kv::common::toLong(chart.Info(engine, chmax).toDouble()))
                        : QStringLiteral("-"));
        // Columns 14 and 17 hold the stored temperature and pressure. Columns 15 and 18 show them
        // formatted by FormatTemperature and FormatPressure.
        tests.setTextMatrix(
            r, 15,
            kv::common::FormatTemperature(app, kv::common::readSingle(tests.TextMatrix(r, 14))));
        tests.setTextMatrix(
            r, 18,
            kv::common::FormatPressure(app, kv::common::readSingle(tests.TextMatrix(r, 17))));
    }
    // Row 0 holds the titles, so the grid row of the current test is its index plus one.
    chart.setTestsel(remembered);
    tests.setRow(chart.TestSelCUR() + 1);
    kv::widgets::FitColumnsToText(controls.grd);
    app.frmMain.cargando = false;
    ActualizaVentanas();
    if (hooks.LoadChannelListCtrl)
        hooks.LoadChannelListCtrl();
}

// Updates are off during the loop, so the rows are repainted once. Each row gets the test's two
// colours and a mark that is set when the test is visible. Each of the test's channels found on
// the chart takes the test's colour when its line thickness is 1, and dark grey otherwise.
void MainTestGrid::ActualizaColoresEnsayos()
{
    KVView38 &chart = this->chart();
    QTableWidget *grd = controls.grd;
    // Rows came or went: an open cell editor would stand over another test.
    editor.OcultarCajasGrid();
    app.frmMain.cargando = true;
    grd->setUpdatesEnabled(false);
    for (std::int16_t i = 0; i < chart.testcount(); ++i) {
        chart.setTestsel(i);
        view.setTestColours(i + 1, kv::chart::toQColor(kv::common::TestChannelColor(app, i, 2)),
                            kv::chart::toQColor(kv::common::TestChannelColor(app, i, 3)));
        view.setMark(i + 1, chart.Test(TD_Visible).toInt() != 0);
        const int channels = chart.Test(TD_Channels).toInt();
        for (std::int16_t j = 0; j < channels; ++j) {
            const std::int16_t g = chart.FindGch(std::int16_t(chart.Info(j, chkey).toInt()));
            if (g < 0)
                continue;
            chart.setInfo(j, chcolor,
                          chart.Info(j, chlinethickness).toInt() == 1
                              ? kv::common::TestChannelColor(app, i, g)
                              : kv::common::RGB(kDarkGrey, kDarkGrey, kDarkGrey));
        }
    }
    grd->setUpdatesEnabled(true);
    app.frmMain.cargando = false;
    // The current test stays current: its row is the grid's current row.
    if (kv::analysis::SelectCurrentTest(chart) >= 0)
        tests.setRow(chart.TestSelCUR() + 1);
}

} // namespace kv::testgrid
