// The small analysis windows of the program: the Test menu's histogram and
// the toolbar's manual scales ("Manual") and power ranges ("HP average").
#include "Program.h"

#include "mainapp/common/MainWindowHelpers.h"
#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/postrun/ToolEnv.h"
#include "mainapp/postrun/frmHPranges.h"
#include "mainapp/postrun/frmHisto.h"
#include "mainapp/postrun/frmManual.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace kv::mainwindow
{

namespace
{

// One window of a kind: opened when missing, else brought to the front.
template <typename W>
void showTool(QPointer<W> &window, kv::postrun::ToolEnv &env, QWidget *owner)
{
    if (!window)
        window = new W(env, owner);
    kv::common::BringForward(window);
}

struct Tools
{
    kv::postrun::ToolEnv env;
    QPointer<kv::postrun::frmHisto> histo;
    QPointer<kv::postrun::frmManual> manual;
    QPointer<kv::postrun::frmHPranges> ranges;
};

} // namespace

void Program::bindAnalysisTools()
{
    frmMain &w = *window;
    auto tools = std::make_shared<Tools>(
        Tools{kv::postrun::ToolEnv{app, link.state.windows.tool_window_open, nullptr, nullptr, w.grd, [&w] { runHook(w.hooks.ActualizaGrid); }},
              {}, {}, {}});

    // An open histogram follows the current test.
    w.hooks.RefreshTools = [earlier = w.hooks.RefreshTools, tools] {
        runHook(earlier);
        if (tools->histo)
            tools->histo->showCurrentTest();
    };
    w.menus.mnHistograma->setEnabled(true);
    QObject::connect(w.menus.mnHistograma, &QAction::triggered, &w,
                     [tools, &w] { showTool(tools->histo, tools->env, &w); });
    // The toolbar's buttons come with the window's loading.
    const auto bindButtons = [tools, &w] {
        tools->env.cmdManual = w.cmdManual;
        tools->env.cmdRanges = w.cmdRanges;
    };
    app.hooks.UpdateManualButton = [&w] {
        if (w.cmdManual)
            kv::common::UpdateManualButton(*w.oGraphs, w.cmdManual);
    };
    w.hooks.cmdManual_Click = [this, tools, bindButtons, &w] {
        bindButtons();
        if (!app.frmMain.cargando)
            showTool(tools->manual, tools->env, &w);
    };
    w.hooks.cmdRanges_Click = [tools, bindButtons, &w] {
        bindButtons();
        showTool(tools->ranges, tools->env, &w);
    };
}

} // namespace kv::mainwindow
