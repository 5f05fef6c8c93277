// A chart, a test grid and the context that creates and recalculates tests,
// over a fresh App in a temporary home. Controller parameters come from
// `params` (absent: -999999); the context's outside steps are recorded.
#pragma once

#include "mainapp/analysis/TestCreation.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"

#include "TempHome.h"

#include <QMap>
#include <QStringList>

namespace kv::analysis::test
{

class TestContextTest : public kv::test::TempHomeTest
{
protected:
    TestContextTest()
    {
        app.chart = &chart;
        app.lang.lang_text[123] = QStringLiteral("Dyno runs");
        app.wallClock = [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7)); };
        app.hooks.ReadParam = [this](int key) { return params.value(key, -999999.0f); };
        app.hooks.UpdateVisibleChannels = [this] { steps << "UpdateVisibleChannels"; };
        ctx.setTestsPanel = [this](const QString &text) { panel = text; };
        ctx.ActualizaColoresEnsayos = [this] {
            steps << "ActualizaColoresEnsayos";
            loadingAtRepaint = app.frmMain.cargando;
        };
        ctx.ActualizaGrid = [this] { steps << "ActualizaGrid"; };
        ctx.focusMain = [this] { steps << "focusMain"; };
        ctx.enableRoadSimul = [this](bool on) { roadSimul = on; };
    }

    kv::common::App app;
    kv::chart::KVView38 chart;
    kv::channels::ChannelTable table{app};
    TestGrid grid;
    std::int32_t sample_pos = 1234;
    QString fw = QStringLiteral("KV4 fw 2.31");
    int service_mode = 0;
    TestContext ctx{app, table, grid, sample_pos, fw, service_mode};
    QMap<int, float> params;
    QString panel;
    QStringList steps;
    bool loadingAtRepaint = true;
    int roadSimul = -1;
};

} // namespace kv::analysis::test
