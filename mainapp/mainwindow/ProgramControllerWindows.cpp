// The controller windows in the program: throttle set-up, load-cell wizard,
// on-line channels, advanced configuration and the controller's network
// settings, from their menu entries, toolbar button and keys.
#include "KeyPreview.h"
#include "Program.h"
#include "SingleWindow.h"

#include "mainapp/controllerwin/frmEthernetConfig.h"
#include "mainapp/controllerwin/frmLoadCell.h"
#include "mainapp/controllerwin/frmOnLine.h"
#include "mainapp/controllerwin/frmPIDConfiguration.h"
#include "mainapp/controllerwin/frmThrottle.h"

#include <QAction>
#include <QPointer>

#include <memory>

namespace kv::mainwindow
{

void Program::bindControllerWindows()
{
    using namespace kv::controllerwin;
    frmMain &w = *window;
    const ControllerWinEnv env{app, dialogs, channels, link,
                               [this] { linkMachine.SetLinkState(2); },
                               [this](const QKeyEvent &event) {
                                   link.BrakeKeyControl(std::int16_t(VirtualKeyCode(event)));
                               }};
    const auto connectEntry = [&w](QAction *action, std::function<void()> command) {
        action->setEnabled(true);
        QObject::connect(action, &QAction::triggered, &w, std::move(command));
    };

    connectEntry(w.menus.mnThrottleConfig,
                 singleWindow<frmThrottle>([env, &w] { return new frmThrottle(env, &w); }));

    // Modal over the program without a nested event loop.
    const auto loadCell = [env, &w] {
        auto *dialog = new frmLoadCell(env, &w);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    };
    connectEntry(w.menus.mnLoadCell, loadCell);
    w.hooks.ShowLoadCell = loadCell;

    auto online = std::make_shared<QPointer<frmOnLine>>();
    connectEntry(w.menus.mnOnline, singleWindow<frmOnLine>([env, &w, online] {
                     *online = new frmOnLine(env, &w);
                     return online->data();
                 }));
    // The controller's channel list refills the open window.
    link.hooks.CargarCanales = [online] {
        if (*online)
            (*online)->CargarCanales();
    };

    auto advanced = std::make_shared<QPointer<frmPIDConfiguration>>();
    w.hooks.ShowPIDConfiguration = singleWindow<frmPIDConfiguration>([env, &w, advanced] {
        *advanced = new frmPIDConfiguration(env, &w);
        return advanced->data();
    });
    w.hooks.ReloadPIDConfiguration = [advanced] {
        if (*advanced)
            (*advanced)->Form_Load();
    };

    // The entry stays hidden as the main window's load leaves it.
    QObject::connect(w.menus.mnEthernetConfig, &QAction::triggered, &w,
                     singleWindow<frmEthernetConfig>(
                         [env, &w] { return new frmEthernetConfig(env, &w); }));
}

} // namespace kv::mainwindow
