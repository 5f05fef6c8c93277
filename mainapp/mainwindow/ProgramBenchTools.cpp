// The bench's small service windows in the program: the ratio tool (Test
// menu, F7, the toolbar, the test set-up panel and the controller's
// "%RATIO"; the controller's start button means Continue while it is open)
// and the tools window (Ctrl+F1, loaded again by the window refresh).
#include "Program.h"

#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/postrun/ObdRpm.h"
#include "mainapp/postrun/frmRatio.h"
#include "mainapp/postrun/frmTools.h"

#include <QAction>
#include <QPointer>
#include <QTimer>

namespace kv::mainwindow
{

struct BenchTools {
    QPointer<kv::postrun::frmRatio> ratio;
    QPointer<kv::postrun::frmTools> tools;
    bool frmTools_open = false;
    // Bound at the ratio tool's first opening.
    std::unique_ptr<kv::postrun::ObdRpm> obd;
};

void Program::bindBenchTools()
{
    frmMain &w = *window;
    benchTools = std::make_shared<BenchTools>();
    BenchTools &b = *benchTools;

    const auto showRatio = [this, &w, &b] {
        if (b.ratio) {
            kv::common::BringForward(b.ratio);
            return;
        }
        if (!b.obd)
            b.obd = std::make_unique<kv::postrun::ObdRpm>(obdBridge);
        kv::postrun::RatioEnv env{app, link, [this] { linkMachine.SetLinkState(2); },
                                  [this, &w](std::int16_t source) {
                                      if (w.hooks.ButtonPressed)
                                          w.hooks.ButtonPressed(source);
                                      else if (link.hooks.ButtonPressed)
                                          link.hooks.ButtonPressed(source);
                                  },
                                  b.obd.get()};
        b.ratio = new kv::postrun::frmRatio(std::move(env), &w);
        b.ratio->show();
    };
    link.hooks.ShowRatioTool = showRatio;
    // The start button arrives with the controller's bytes: Continue, which
    // may refuse with a message, runs once the decoder has returned.
    link.hooks.RatioContinue = [&b] {
        if (b.ratio)
            QTimer::singleShot(0, b.ratio.data(), [&b] {
                if (b.ratio)
                    b.ratio->cmdTerminar_Click();
            });
    };
    w.menus.mnRatio->setEnabled(true);
    QObject::connect(w.menus.mnRatio, &QAction::triggered, &w, showRatio);

    const auto loadTools = [&b] {
        if (b.frmTools_open && b.tools)
            b.tools->Form_Load();
    };
    w.hooks.RefreshTools = [earlier = w.hooks.RefreshTools, loadTools] {
        runHook(earlier);
        loadTools();
    };
    w.hooks.ShowTools = [this, &w, &b] {
        if (b.tools) {
            b.tools->Form_Load();
            b.tools->raise();
            return;
        }
        kv::postrun::ToolsEnv env{app,
                                  link,
                                  b.frmTools_open,
                                  linkMachine.connect_details,
                                  [this] { channels.MarcarTestsModificados(); },
                                  [&w](bool recalculate) {
                                      if (w.hooks.ActualizaTodo)
                                          w.hooks.ActualizaTodo(recalculate);
                                  }};
        b.tools = new kv::postrun::frmTools(std::move(env), &w);
        b.tools->show();
    };
}

} // namespace kv::mainwindow
