// The commands after a run in the program: the Test menu's edits and the
// chart's cut mode, the File menu's exports, the chart's image (also from
// its pop-up menu), the Test menu's average and losses mode, and the static
// losses window.
#include "Program.h"

#include "mainapp/chartui/ChartUi.h"
#include "mainapp/postrun/Exports.h"
#include "mainapp/postrun/LossesTable.h"
#include "mainapp/postrun/TestEdits.h"
#include "mainapp/postrun/frmAverage.h"
#include "mainapp/postrun/frmLossesConfig.h"

#include "chartcontrol/KVView38.h"

#include <QAction>

namespace kv::mainwindow
{

namespace
{

// Enables each entry and makes it run its command on `env`.
template <typename Env, std::size_t N>
void wireCommands(QWidget &owner, Env &env,
                  const std::pair<QAction *, void (*)(Env &)> (&commands)[N])
{
    // Each pair is a menu entry and the free function it runs. The entry is enabled here, and its
    // connection captures `env` by reference, so `env` must outlive `owner`'s connections. The
    // function pointer is copied through an init-capture because a C++17 lambda cannot capture a
    // structured binding directly.
    for (const auto &[entry, command] : commands) {
        entry->setEnabled(true);
        // The connection's context is `owner`, so Qt removes it when the window is destroyed.
        QObject::connect(entry, &QAction::triggered, &owner,
                         [&env, command = command] { command(env); });
    }
}

} // namespace

void Program::bindPostRun()
{
    frmMain &w = *window;
    bindTestEdits();
    // The export environment is kept in the member `exports` because every connection made below
    // holds a reference to it.
    exports = std::make_unique<kv::postrun::ExportEnv>(
        kv::postrun::ExportEnv{app, dialogs, channels, w.tests, &w});
    kv::postrun::ExportEnv &env = *exports;
    // Both picture entries run the same export, so the chart image comes out the same from either
    // menu.
    const std::pair<QAction *, void (*)(kv::postrun::ExportEnv &)> commands[] = {
        {w.menus.mnGuardarDatos, &kv::postrun::mnGuardarDatos},
        {w.menus.mnGuardarPotencia, &kv::postrun::mnGuardarPotencia},
        {w.menus.mnSavePic, &kv::postrun::mnSavePic},
        {w.menus.mnSavePic2, &kv::postrun::mnSavePic},
    };
    wireCommands(w, env, commands);

    bindLosses();
}

void Program::bindLosses()
{
    frmMain &w = *window;
    w.menus.mnLosses->setEnabled(true);
    // The checked state is stored in the settings before the hooks run, so `UpdateLossesSetting`
    // and the redraw see the new mode. The grid and zoom are then reset, because the values shown
    // change with the losses mode.
    QObject::connect(w.menus.mnLosses, &QAction::triggered, &w, [this, &w](bool checked) {
        app.frmMain.mnLosses_checked = checked;
        runHook(app.hooks.UpdateLossesSetting);
        if (w.hooks.ActualizaTodo)
            w.hooks.ActualizaTodo(false);
        runHook(w.hooks.ActualizaGrid);
        runHook(w.hooks.ResetZoom);
    });

    w.menus.mnLossesConfig->setEnabled(true);
    QObject::connect(w.menus.mnLossesConfig, &QAction::triggered, &w, [this, &w] {
        // The configuration is refused while a test records. The dialog also gets a live
        // `test_running` callback, so it can check again while it is open.
        if (link.state.run.test_running)
            return;
        kv::postrun::LossesEnv env{app, w.tests, [this] { return link.state.run.test_running; }};
        {
            kv::postrun::frmLossesConfig window(env, dialogs, &w);
            window.exec();
        }
        if (w.hooks.ActualizaTodo)
            w.hooks.ActualizaTodo(true);
    });
}

void Program::bindTestEdits()
{
    frmMain &w = *window;
    MainHooks &h = w.hooks;
    // Each callback looks up the main window's hook only when it is called, so hooks assigned
    // after this binding are still reached. An empty hook is skipped, or gives false for
    // `SaveTestFile`.
    edits = std::make_unique<kv::postrun::EditEnv>(kv::postrun::EditEnv{
        w.testContext, dialogs, &w,
        /*test_running*/ [this] { return link.state.run.test_running; },
        /*test_armed*/ [this] { return link.state.windows.gauges_open; },
        /*cursorPlacedOn*/
        [&w]() -> std::uint64_t {
            // The chart is searched for at each call. When no chart exists, 0 is returned.
            const auto *ui = w.findChild<kv::chartui::ChartUi *>();
            return ui ? ui->cursorPlacedOn() : 0;
        },
        /*EndCutMode*/ [&h] { runHook(h.EndCutMode); },
        /*SaveTestFile*/ [&h](int test) { return h.SaveTestFile && h.SaveTestFile(test); },
        /*ActualizaTodo*/
        [&h](bool recalculate) {
            if (h.ActualizaTodo)
                h.ActualizaTodo(recalculate);
        },
        /*LoadChannelListCtrl*/ [&h] { runHook(h.LoadChannelListCtrl); }});
    kv::postrun::EditEnv &env = *edits;
    // The main window's cut command runs on the same edit environment as the Test menu's entries.
    h.CortarTest = [&env] { kv::postrun::CortarTest(env); };

    const std::pair<QAction *, void (*)(kv::postrun::EditEnv &)> commands[] = {
        {w.menus.mnFiltrar, &kv::postrun::FiltrarGlitches},
        {w.menus.mnFiltrarAnalog, &kv::postrun::mnFiltrarAnalog},
        {w.menus.mnRecalcular, &kv::postrun::mnRecalcular},
        {w.menus.mnSlip, &kv::postrun::mnSlip},
        {w.menus.mnCalcLambda, &kv::postrun::mnCalcLambda},
        {w.menus.mnRemoveCh, &kv::postrun::mnRemoveCh},
        {w.menus.mnAverage, &kv::postrun::mnAverage},
    };
    wireCommands(w, env, commands);
}

} // namespace kv::mainwindow
