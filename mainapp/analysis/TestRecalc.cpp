#include "TestRecalc.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/CorrectionFactor.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"

#include <exception>
#include <optional>

namespace kv::analysis
{

using namespace kv::chart;
using kv::common::readSingle;

namespace
{

constexpr int kPowerMark = 'p';
constexpr int kTorqueMark = 't';
constexpr float kMinTorqueRatio = 0.05f;

// 0 engine, 1 vehicle, else the bench's own kind.
int dynoKind(const kv::common::App &app, const QString &cell)
{
    const QString kind = cell.toLower();
    if (kind == QStringLiteral("engine"))
        return 0;
    if (kind == QStringLiteral("vehicle"))
        return 1;
    return app.cfg.vehicle_dyno;
}

// The correction factor of a recorded test by its own norm; an empty
// factor cell receives it ("+" in front when an input was limited).
double correctionFactor(TestGrid &grid, int row)
{
    std::int16_t clamped = 0;
    float airDensity = 0;
    const QString norm = grid.TextMatrix(row, 20);
    double cf = kv::common::CorrectionFactor(readSingle(grid.TextMatrix(row, 14)),
                                             readSingle(grid.TextMatrix(row, 17)),
                                             readSingle(grid.TextMatrix(row, 16)), norm, clamped,
                                             airDensity);
    if (grid.TextMatrix(row, 19).isEmpty())
        grid.setTextMatrix(row, 19,
                           (clamped ? QStringLiteral("+") : QString()) +
                               kv::common::FormatNum(cf, 3));
    if (norm == QStringLiteral("FIXED"))
        cf = readSingle(grid.TextMatrix(row, 19));
    return cf;
}

// The torque channel's display factor by the torque mode; nothing for an
// unknown mode. A ratio or a roller too small to divide by shows 0.
std::optional<float> torqueFactor(const kv::common::App &app, double cf, float ratio,
                                  float diameter)
{
    const double base = cf / app.units.torque_factor;
    switch (app.cfg.torque_mode) {
    case 0:
        return static_cast<float>(base);
    case 1:
        return ratio > kMinTorqueRatio ? static_cast<float>(base / ratio) : 0.0f;
    case 2:
        return diameter > 0 ? static_cast<float>(base / (diameter / 2000.0)) : 0.0f;
    default:
        return std::nullopt;
    }
}

void scaleChannels(const kv::common::App &app, KVView38 &chart, double cf, float ratio,
                   float diameter)
{
    const auto &u = app.units;
    const i16 channels = static_cast<i16>(chart.Test(TD_Channels).toInt());
    for (i16 c = 0; c < channels; ++c) {
        const int key = chart.Info(c, chkey).toInt();
        const int calculated = chart.Info(c, chcalculated).toInt();
        if (key == CH_POWER || calculated == kPowerMark) {
            chart.setInfo(c, chfactor, static_cast<float>(cf / u.power_factor));
            chart.setInfo(c, chunit, u.power_label);
        }
        if (key == CH_TORQUE || calculated == kTorqueMark) {
            if (const auto factor = torqueFactor(app, cf, ratio, diameter))
                chart.setInfo(c, chfactor, *factor);
            chart.setInfo(c, chunit, u.torque_label);
        }
    }
}

// The chart's X-axis mode and the unit captions of the grid and of the
// live power and torque channels.
void applyUnits(TestContext &ctx)
{
    kv::common::App &app = ctx.app;
    KVView38 &chart = *app.chart;
    const int tab = app.frmMain.optX_selected;
    if (tab >= 1 && tab <= 3)
        chart.setMode(static_cast<i16>(tab - 1));
    if (ctx.enableRoadSimul)
        ctx.enableRoadSimul(app.cfg.device_model >= 4);
    const auto &u = app.units;
    // The maximum, then where it lies: seconds, speed or engine rpm.
    const QString x = tab == 1   ? QStringLiteral("s")
                      : tab == 3 ? QStringLiteral("rpm")
                                 : u.speed_label;
    ctx.tests.setTextMatrix(0, 3, u.power_label + QStringLiteral(" at ") + x);
    ctx.tests.setTextMatrix(0, 4, u.torque_label + QStringLiteral(" at ") + x);
    if (app.channels.ch_idx_power >= 0)
        chart.setGch(app.channels.ch_idx_power, chunit, u.power_label);
    if (app.channels.ch_idx_torque >= 0)
        chart.setGch(app.channels.ch_idx_torque, chunit, u.torque_label);
}

} // namespace

void ActCoeficientesEnsayo(TestContext &ctx)
{
    kv::common::App &app = ctx.app;
    KVView38 &chart = *app.chart;
    TestGrid &grid = ctx.tests;
    const int r = chart.testsel() + 1;
    const auto cell = [&](int col) { return readSingle(grid.TextMatrix(r, col)); };

    const int kind = dynoKind(app, grid.TextMatrix(r, 33));
    const float diameter = cell(26), ratio = cell(13);
    const bool addEngine = grid.TextMatrix(r, 9) == QStringLiteral("Y");
    // The header's ratio is the row's, as a test file gives it: the power
    // averages over an engine-speed range read it.
    chart.setTest(TD_Ratio, ratio);
    chart.setTest(TD_Inertia, kv::common::AddIfEnabled(cell(29), cell(8), addEngine));

    if (app.cfg.sample_rate == 0)
        app.cfg.sample_rate = 50;
    switch (app.frmMain.optX_selected) {
    case 1:
        chart.setXratio(static_cast<float>(1.0 / app.cfg.sample_rate));
        break;
    case 2:
        chart.setXratio(kv::common::RollerSpeedFactor(app, kind, diameter));
        break;
    case 3:
        chart.setXratio(ratio);
        break;
    default:
        break;
    }

    const double cf = chart.Test(TD_Recalculable).toInt() != 0 ? correctionFactor(grid, r) : 1.0;
    chart.setTest(TD_Weight, cell(24));
    chart.setTest(TD_CorrFactor, cell(19));
    scaleChannels(app, chart, cf, ratio, diameter);
}

void RecalculaEnsayo(TestContext &ctx)
{
    ActCoeficientesEnsayo(ctx);
    try {
        ctx.app.chart->HPcalculate();
    } catch (const std::exception &) {
        ctx.app.warning(QStringLiteral("Internal Error in Graphs Engine"));
    }
    // The computation resets the factors: apply them again.
    ActCoeficientesEnsayo(ctx);
}

void ActualizaTodo(TestContext &ctx, bool recalcular)
{
    kv::common::App &app = ctx.app;
    KVView38 &chart = *app.chart;
    kv::common::runHook(ctx.focusMain);
    const i16 remembered = chart.testsel();
    chart.setTestsel(-1);
    chart.setTest(TD_Diameter, app.cfg.roller_diameter);
    kv::common::UpdateUnits(app);
    applyUnits(ctx);
    kv::common::runHook(app.hooks.UpdateVisibleChannels);
    if (chart.testcount() <= 0)
        return;

    for (i16 i = 0; i < chart.testcount(); ++i) {
        chart.setTestsel(i);
        if (recalcular)
            RecalculaEnsayo(ctx);
        else
            ActCoeficientesEnsayo(ctx);
    }

    chart.setTestsel(remembered);
    // The speed axis shows the speed the current test's dyno measures, and
    // the grid's row stays on the current test, whichever test the data
    // calls addressed.
    const int current = chart.TestSelCUR();
    if (app.frmMain.optX_selected == 2 && current >= 0)
        chart.setXname(kv::common::RollerSpeedName(
            app, dynoKind(app, ctx.tests.TextMatrix(current + 1, 33))));
    chart.ScaleAdjust();
    chart.Refresh();
    kv::common::runHook(ctx.ActualizaGrid);
    chart.setTestsel(remembered);
    ctx.tests.setRow(current + 1);
}

} // namespace kv::analysis
