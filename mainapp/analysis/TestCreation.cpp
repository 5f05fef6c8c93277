#include "TestCreation.h"
#include "CurrentTest.h"
#include "TestFileNumbers.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"

#include <algorithm>

namespace kv::analysis
{

using namespace kv::chart;
using kv::common::paddedInt;
using kv::common::paddedSingle;

namespace
{

constexpr float kNoValue = -999999.0f;
// The numeric value of the program version.
constexpr float kProgramVersion = 3.8f;

float readParam(const kv::common::App &app, int key)
{
    return app.hooks.ReadParam ? app.hooks.ReadParam(key) : kNoValue;
}

// Grid column 19 as the norm leaves it: "1" without a norm, the fixed
// factor for "FIXED", empty for a norm whose factor is computed later.
QString correctionCell(const kv::common::SettingsState &c)
{
    if (c.correction_norm.isEmpty())
        return QStringLiteral("1");
    if (c.correction_norm == QStringLiteral("FIXED"))
        return paddedSingle(c.fixed_factor);
    return {};
}

// Every controller parameter's name, ":", its stored value and "|".
QString parameterSnapshot(const kv::common::App &app)
{
    QString text;
    for (i16 key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key)
        text += app.chart->GetConfigName(key) + u':' + filePlainSingle(readParam(app, key)) + u'|';
    return text;
}

// The test type of a new test. Without a stored mode a controller below
// model 4, which runs no ramp, records an inertial test; a later one takes
// the type a test file without one gets, so grid, chart and file agree.
i16 newTestMode(const kv::common::App &app)
{
    const float mode = readParam(app, CTRL_MODE);
    if (mode <= kNoValue)
        return app.cfg.device_model < 4 ? 0 : defaultTestMode(app);
    return kv::common::toInteger(mode);
}

QString testName(const QString &filename)
{
    const qsizetype cut = std::max(filename.lastIndexOf(u'\\'), filename.lastIndexOf(u'/'));
    return kv::common::TestNameFromFile(filename.mid(cut + 1));
}

TestRow newRow(const TestContext &ctx, const QString &filename, i16 mode)
{
    const kv::common::App &app = ctx.app;
    const kv::common::SettingsState &c = app.cfg;
    TestRow row = emptyTestRow();
    row[1] = testName(filename);
    row[7] = filePlain(c.engine_cc);
    row[8] = paddedSingle(c.engine_inertia);
    row[9] = c.add_engine_inertia ? QStringLiteral("Y") : QStringLiteral("N");
    row[13] = paddedSingle(c.rpm_ratio);
    row[14] = paddedSingle(c.temperature);
    row[16] = paddedSingle(c.humidity);
    row[17] = paddedSingle(c.pressure);
    row[19] = correctionCell(c);
    row[20] = c.correction_norm;
    row[21] = QStringLiteral("0");
    row[22] = c.test_comment;
    row[23] = testDateText(app.wallClock());
    row[25] = c.enabled_channels;
    row[26] = paddedSingle(c.roller_diameter);
    row[27] = paddedInt(c.roller_teeth);
    row[28] = paddedInt(c.prescaler);
    row[29] = paddedSingle(c.roller_inertia);
    row[31] = QStringLiteral("0");
    row[32] = QStringLiteral("0");
    row[33] = c.vehicle_dyno ? QStringLiteral("Vehicle") : QStringLiteral("Engine");
    row[34] = filename;
    row[35] = kv::common::kBuildDate;
    row[36] = kv::common::kVersion;
    row[37] = ctx.fw_version_text;
    if (c.device_model > 0)
        row[39] = parameterSnapshot(app);
    row[40] = filePlain(c.device_model);
    row[41] = filePlain(mode);
    row[42] = filePlain(c.device_clock);
    row[43] = QStringLiteral("n");
    return row;
}

void greyCells(const TestContext &ctx, const TestRow &row)
{
    for (int col : {0, 5, 6, 10, 11, 12, 25, 26, 27, 28, 31, 32, 34, 38, 42, 43})
        ctx.tests.setGrey(1, col, true);
    for (int col : {35, 36, 37})
        ctx.tests.setGrey(1, col, ctx.service_mode == 0);
    ctx.tests.setGrey(1, 39, !row[39].isEmpty());
}

} // namespace

QString testDateText(const QDateTime &when)
{
    return when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

i16 defaultTestMode(const kv::common::App &app)
{
    return app.cfg.device_model == 1 ? 0 : 2;
}

QString testsPanelText(const kv::common::App &app)
{
    return QString::number(app.chart->testcount()) + u' ' + app.lang_text(123);
}

void AddTest(TestContext &ctx, const QString &filename)
{
    kv::common::App &app = ctx.app;
    KVView38 &chart = *app.chart;
    ctx.sample_pos = 0;
    chart.AddTest(app.cfg.max_test_samples);
    CurrentTestInserted(chart);
    chart.setTest(TD_Path, filename);
    chart.setTest(TD_Version, kProgramVersion);

    // Change handlers send nothing while the row fills; a load in progress
    // stays marked as such.
    const bool loading = app.frmMain.cargando;
    app.frmMain.cargando = true;
    const i16 mode = newTestMode(app);
    const TestRow row = newRow(ctx, filename, mode);
    ctx.tests.insertTestRow();
    ctx.tests.setRowCells(1, row);
    chart.setTest(TD_Name, ctx.tests.TextMatrix(1, 1));
    greyCells(ctx, row);
    chart.setTest(TD_Diameter, app.cfg.roller_diameter);
    chart.setTest(TD_KVx_device, app.cfg.device_model);
    chart.setTest(TD_Test_Mode, mode);
    app.frmMain.cargando = loading;

    if (ctx.setTestsPanel)
        ctx.setTestsPanel(testsPanelText(app));
    kv::common::runHook(ctx.ActualizaColoresEnsayos);
}

} // namespace kv::analysis
