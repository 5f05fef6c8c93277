// The commands after a run in the program: the File menu's exports, the
// chart's image (also from its pop-up menu) and the Test menu's average.
#include "Program.h"

#include "mainapp/postrun/Exports.h"
#include "mainapp/postrun/frmAverage.h"

#include "chartcontrol/KVView38.h"

#include <QAction>

namespace kv::mainwindow
{

void Program::bindPostRun()
{
    frmMain &w = *window;
    exports = std::make_unique<kv::postrun::ExportEnv>(
        kv::postrun::ExportEnv{app, dialogs, channels, w.tests, &w});
    kv::postrun::ExportEnv &env = *exports;
    const std::pair<QAction *, void (*)(kv::postrun::ExportEnv &)> commands[] = {
        {w.menus.mnGuardarDatos, &kv::postrun::mnGuardarDatos},
        {w.menus.mnGuardarPotencia, &kv::postrun::mnGuardarPotencia},
        {w.menus.mnSavePic, &kv::postrun::mnSavePic},
        {w.menus.mnSavePic2, &kv::postrun::mnSavePic},
    };
    for (const auto &[entry, command] : commands) {
        entry->setEnabled(true);
        QObject::connect(entry, &QAction::triggered, &w, [&env, command = command] { command(env); });
    }

    w.menus.mnAverage->setEnabled(true);
    QObject::connect(w.menus.mnAverage, &QAction::triggered, &w, [this, &w] {
        if (app.chart->testcount() <= 1) {
            dialogs.warning(app.lang_text(250), app.lang_text(248), &w);
            return;
        }
        auto *average = new kv::postrun::frmAverage(w.testContext, dialogs, &w);
        average->setWindowFlag(Qt::Window);
        average->show();
    });
}

} // namespace kv::mainwindow
