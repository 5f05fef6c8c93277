/*
 * Builds an averaged test on the chart from the chosen tests. gather selects each chosen test on
 * the chart in turn and copies out its grid row, counts and samples. The averaging functions then
 * derive one common axis and averaged series from that copy. MakeAverageTest adds the new test,
 * writes its grid row and stores the roller, engine, 50, 51 and chosen channels into chart test 0.
 * The chart's selected test is shared state: gather leaves the last chosen test selected, so test
 * 0 is reselected before each write. The context hooks refresh the grid, visible channels and
 * colours afterwards, each only when set.
 */
#include "AverageTest.h"

#include "Averaging.h"
#include "ChartSamples.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Units.h"

#include <algorithm>

namespace kv::postrun
{

using namespace kv::chart;

namespace
{

std::vector<AverageTest> gather(kv::analysis::TestContext &ctx, const QList<int> &tests,
                                const QList<int> &codes)
{
    KVView38 &chart = *ctx.app.chart;
    std::vector<AverageTest> out;
    for (int test : tests) {
        chart.setTestsel(std::int16_t(test));
        AverageTest t;
        // Grid rows run one above chart test indices, so chart test `test` reads row test + 1.
        t.row = ctx.tests.rowCells(test + 1);
        t.preCount = chart.Test(TD_PreCount).toInt();
        t.count = chart.count();
        const int roller = chart.FindCh(48);
        // Falls back to channel index 0 when channel 48 is not found.
        t.roller = channelSamples(chart, roller >= 0 ? roller : 0, t.count);
        // Each row takes what a channel of its own rate held at its time.
        for (int code : codes) {
            const int k = chart.FindCh(std::int16_t(code));
            // Codes the test lacks stay out of the map, and averageChannel skips such tests.
            if (k >= 0)
                t.channels[code] = rowSamples(chart, k, t.count);
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Adds channel `code` to the selected test with the global settings of its
// row; -1 when the test cannot hold it.
int addChannel(kv::analysis::TestContext &ctx, int code, int row)
{
    KVView38 &chart = *ctx.app.chart;
    const std::int16_t index = chart.AddCh(std::int16_t(code), 0);
    // A negative index from AddCh means the test took no new channel. The caller gets -1 and
    // nothing else is changed.
    if (index < 0)
        return -1;
    // A negative `row` adds the channel bare, without copying chfactor or calling CopiarCanalTest.
    if (row >= 0) {
        chart.setInfo(index, chfactor, chart.gch(std::int16_t(row), chfactor));
        ctx.channels.CopiarCanalTest(std::int16_t(code));
    }
    return index;
}

} // namespace

bool MakeAverageTest(kv::analysis::TestContext &ctx, kv::common::Dialogs &dialogs,
                     const QList<int> &tests, const QList<int> &codes)
{
    KVView38 &chart = *ctx.app.chart;
    // The engine channel is always gathered, even when not chosen, so the new test can take the
    // tests' own engine speeds.
    const std::vector<AverageTest> data = gather(ctx, tests, codes + QList<int>{CH_ENGINE});
    QString error;
    const std::optional<AverageAxis> found = averageAxis(data, &error);
    // Stops before any test is added, so the chart and grid stay untouched.
    if (!found) {
        dialogs.warning(error, ctx.app.lang_text(248));
        return false;
    }
    const AverageAxis &axis = *found;
    kv::common::SetRpmRatio(ctx.app, float(axis.R));

    kv::analysis::AddTest(ctx, QStringLiteral("Average"));
    kv::analysis::TestRow row = ctx.tests.rowCells(1);
    writeAverageRow(axis, row);
    ctx.tests.setRowCells(1, row);
    chart.setTestsel(0);
    chart.setTest(TD_Recalculable, 0);
    chart.setCount(axis.N);
    chart.setXratio(float(axis.R));
    const std::int16_t roller = chart.AddCh(48, 0), engine = chart.AddCh(49, 0);
    // Rows before the pre-count are not written.
    const int first = std::max(chart.Test(TD_PreCount).toInt(), 0);
    // The engine speed is the tests' own, averaged as their other channels
    // are, so it stays within theirs; by the mean ratio when none has one.
    const bool engineSpeeds = std::any_of(data.begin(), data.end(), [](const AverageTest &t) {
        return t.channels.count(CH_ENGINE) != 0;
    });
    const std::vector<float> rollerSpeeds = averageRollerSpeeds(data, axis);
    for (int j = first; j < axis.N; ++j) {
        chart.setDataMatrix(j, roller, rollerSpeeds[size_t(j)]);
        if (!engineSpeeds)
            chart.setDataMatrix(j, engine, float(averageRoller(axis, j) * axis.R));
    }
    if (engineSpeeds)
        storeSamples(chart, engine,
                     averageChannel(data, axis, CH_ENGINE, ctx.app.cfg.torque_mode));
    addChannel(ctx, 50, 2);
    addChannel(ctx, 51, 3);
    if (ctx.app.hooks.UpdateVisibleChannels)
        ctx.app.hooks.UpdateVisibleChannels();
    // The averaged power already holds each test's correction: the test's
    // factor (the formulas' F) is 1.
    ctx.tests.setTextMatrix(1, 19, QStringLiteral("1"));
    kv::analysis::ActCoeficientesEnsayo(ctx);
    // Column 25 lists the keys of the channels the test holds. The loop below adds a channel and
    // its key only when its key is missing, so a code is never added twice.
    ctx.tests.setTextMatrix(1, 25, QStringLiteral("0123"));
    ctx.tests.setTextMatrix(1, 31, QString::number(chart.count()));

    for (int code : codes) {
        QString keys = ctx.tests.TextMatrix(1, 25);
        const QChar key = kv::channels::keyChar(code);
        chart.setTestsel(0);
        if (!keys.contains(key)) {
            addChannel(ctx, code, -1);
            ctx.tests.setTextMatrix(1, 25, keys + key);
        }
        const int index = chart.FindCh(std::int16_t(code));
        // Skips a code whose channel could not be added.
        if (index < 0)
            continue;
        storeSamples(chart, index, averageChannel(data, axis, code, ctx.app.cfg.torque_mode));
    }

    if (ctx.ActualizaGrid)
        ctx.ActualizaGrid();
    kv::analysis::MakeCurrentTest(chart, 0);
    // Re-applies the current channel selection after the channel set changed.
    chart.setSelCh(chart.SelCh());
    if (ctx.app.hooks.UpdateVisibleChannels)
        ctx.app.hooks.UpdateVisibleChannels();
    if (ctx.ActualizaColoresEnsayos)
        ctx.ActualizaColoresEnsayos();
    return true;
}

} // namespace kv::postrun
