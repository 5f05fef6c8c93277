// The road simulation window in the program: from the Options menu's entry
// and the test set-up panel's road button, available while road simulation
// is enabled in the settings and the controller model is above 3.
#include "Program.h"
#include "SingleWindow.h"

#include "mainapp/controllerwin/frmRoadSimul.h"
#include "mainapp/setup/TestDataEnv.h"

#include <QAction>
#include <QMenu>

namespace kv::mainwindow
{

void Program::bindRoadSimul()
{
    using kv::controllerwin::frmRoadSimul;
    frmMain &w = *window;
    // The window takes Esc only: no brake keys.
    const kv::controllerwin::ControllerWinEnv env{
        app, dialogs, channels, link, [this] { linkMachine.SetLinkState(2); }, {}};
    const auto available = [this] {
        return app.cfg.enable_road_simulation != 0 && app.cfg.device_model > 3;
    };
    const auto open = singleWindow<frmRoadSimul>([env, &w] { return new frmRoadSimul(env, &w); });
    const auto show = [open, available] {
        if (available())
            open();
    };
    QAction *entry = w.menus.mnRoadSimul;
    const auto refresh = [this, entry, available] {
        entry->setVisible(app.cfg.enable_road_simulation != 0);
        entry->setEnabled(available());
    };
    refresh();
    QObject::connect(w.menus.mnOpciones, &QMenu::aboutToShow, &w, refresh);
    QObject::connect(entry, &QAction::triggered, &w, show);
    testData->hooks.ShowRoadSimul = show;
}

} // namespace kv::mainwindow
