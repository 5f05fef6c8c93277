// The gauges window and the alarms in the program: the frame opened by the
// start-up and the start/stop logic, the alarm editor from the menu and the
// toolbar, the warning window from the status bar, the alarm pass of the
// run timer.
#include "KeyPreview.h"
#include "Program.h"
#include "StatusPanels.h"

#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/frmGauge.h"

#include <QAction>

namespace kv::mainwindow
{

void Program::bindGauges()
{
    gauges = std::make_unique<kv::gaugewin::GaugesWindows>(app, dialogs, link, relays);
    kv::gaugewin::GaugeHooks &g = gauges->env.hooks;
    g.ButtonPressed = [this](int source) {
        if (window->hooks.ButtonPressed)
            window->hooks.ButtonPressed(source);
        else if (link.hooks.ButtonPressed)
            link.hooks.ButtonPressed(std::int16_t(source));
    };
    g.BrakeKeyControl = [this](int &keyCode) { link.BrakeKeyControl(std::int16_t(keyCode)); };
    g.VirtualKeyCode = [](const QKeyEvent &event) { return VirtualKeyCode(event); };
    g.StatusComment = [this](const QString &text) {
        window->estado->setText(QStringLiteral("comment"), text);
    };
    g.WarningPanelVisible = [this](bool visible) {
        window->estado->setPanelVisible(QStringLiteral("warning"), visible);
    };
    g.FocusMainWindow = [this] { window->activateWindow(); };

    // The dials follow every processed frame while the panel is open.
    link.hooks.UpdateGauges = [this] {
        if (kv::gaugewin::frmGauge *panel = gauges->panel())
            panel->UpdateGauges(false);
    };

    MainHooks &w = window->hooks;
    w.ShowGaugesWindow = [this] { gauges->ShowGaugesWindow(); };
    w.LoadAlarms = [this] { gauges->env.alarms.LoadAlarms(app.store); };
    w.CheckAlarms = [this] { gauges->CheckAlarms(); };
    w.ShowAlarms = [this] { gauges->ShowAlarms(); };
    window->menus.mnAlarms->setEnabled(true);
    QObject::connect(window->menus.mnAlarms, &QAction::triggered, window.get(),
                     [this] { gauges->ShowAlarms(); });
    QObject::connect(window->estado, &StatusPanels::PanelClick, window.get(),
                     [this](const QString &key) {
                         if (key == QLatin1String("warning"))
                             gauges->WarningActualizar();
                     });
}

} // namespace kv::mainwindow
