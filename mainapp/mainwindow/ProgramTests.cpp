// The loaded tests: their creation reaches the status bar and the grid's
// colours through the main window; the recalculation serves the window and
// the channel windows; the losses mode follows the losses entry.
#include "Program.h"
#include "StatusPanels.h"

#include "mainapp/analysis/TestRecalc.h"

namespace kv::mainwindow
{

void Program::bindTests()
{
    frmMain &w = *window;
    kv::analysis::TestContext &ctx = w.testContext;
    ctx.setTestsPanel = [&w](const QString &text) {
        w.estado->setText(QStringLiteral("tests"), text);
    };
    ctx.ActualizaColoresEnsayos = [&w] { runHook(w.hooks.ActualizaColoresEnsayos); };
    ctx.ActualizaGrid = [&w] { runHook(w.hooks.ActualizaGrid); };
    ctx.focusMain = [&w] { w.setFocus(); };
    const auto recalculate = [&ctx](bool recalcular) {
        kv::analysis::ActualizaTodo(ctx, recalcular);
    };
    w.hooks.ActualizaTodo = recalculate;
    channels.hooks.ActualizaTodo = recalculate;
    app.hooks.UpdateLossesSetting = [&w] { w.UpdateLossesSetting(); };
}

} // namespace kv::mainwindow
