// The test set-up panel in the program: created by the gauges frame in its
// "gauges" mode, its settings with the weather settings, and the link's
// refreshes of it.
#include "KeyPreview.h"
#include "Program.h"

#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmGauge.h"
#include "mainapp/setup/frmTestData.h"

#include <QScrollBar>

namespace kv::mainwindow
{

kv::setup::frmTestData *Program::testDataPanel() const
{
    // The panel lives only inside the gauges frame, so with no frame there is no panel.
    if (!gauges || !gauges->frame())
        return nullptr;
    // `qobject_cast` gives null when the frame holds no panel or holds a widget of another type,
    // so every caller must check the result.
    return qobject_cast<kv::setup::frmTestData *>(gauges->frame()->frmTestData.data());
}

void Program::bindTestData()
{
    using kv::setup::frmTestData;
    // The set-up state shares `gauges->env.shared`, so `gauges` must already be bound.
    testData = std::make_unique<kv::setup::TestDataEnv>(app, link, gauges->env.shared);
    kv::setup::TestDataHooks &h = testData->hooks;
    h.VirtualKeyCode = [](const QKeyEvent &event) { return VirtualKeyCode(event); };
    // Start presses from the panel pass their source to the gauges' start hook.
    h.ButtonPressed = [this](int source) { gauges->env.hooks.ButtonPressed(source); };
    h.CloseGaugesWindow = [this] { gauges->CloseGaugesWindow(); };
    h.Interchange_RPM_Controls = [this] {
        if (kv::gaugewin::frmGauge *panel = gauges->panel())
            panel->Interchange_RPM_Controls();
    };
    h.ShowRatioTool = [this] { runHook(link.hooks.ShowRatioTool); };
    h.EditComments = [this](QString &text) {
        return window->hooks.frmComment && window->hooks.frmComment(text);
    };

    // The gauges frame calls this hook when it builds the panel. Every panel is made on the one
    // `testData`, so a panel opened again shows the state the last one left.
    gauges->env.hooks.CreateTestData = [this](QWidget *parent) -> QWidget * {
        return new frmTestData(*testData, parent);
    };
    // The set-up settings are loaded together with the weather settings.
    app.hooks.LoadWeatherSettings = [this] {
        kv::setup::LoadTestDataSettings(app, testData->state);
    };
    link.hooks.ResetThrottleBar = [this] {
        if (frmTestData *panel = testDataPanel())
            panel->vThrottle->setValue(0);
    };
    linkMachine.hooks.UpdateKVxEnables = [this] {
        if (frmTestData *panel = testDataPanel())
            panel->UpdateKVxEnables();
    };
}

} // namespace kv::mainwindow
