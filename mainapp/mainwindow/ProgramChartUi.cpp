// The channel list, the chart's events and commands, the comments editor
// and the about box in the program: their hooks, menu entries and buttons.
#include "Program.h"

#include "StatusPanels.h"

#include "mainapp/chartui/ChartUi.h"
#include "mainapp/chartui/frmAbout.h"

#include <QAction>
#include <QPointer>

namespace kv::mainwindow
{

namespace
{

// Calls a hook with arguments when one is plugged in.
template <typename Hook, typename... Args> void callHook(const Hook &hook, Args... args)
{
    // The arguments are copied in and passed on as they are. A hook that is not plugged in makes
    // the call a no-op.
    if (hook)
        hook(args...);
}

} // namespace

void Program::bindChartUi()
{
    frmMain &w = *window;
    kv::chartui::ChartUiControls controls;
    controls.window = &w;
    controls.oGraphs = w.oGraphs;
    controls.lstChannels = w.lstChannels;
    controls.optX = w.optX;
    controls.mnHideNegative = w.menus.mnHideNegative;
    controls.mnLista = w.menus.mnLista;
    controls.mnTestTitle = w.menus.mnTestTitle;
    controls.mnChTitle = w.menus.mnChTitle;
    controls.mnShowChannels = w.menus.mnShowChannels;
    controls.mnShowAll = w.menus.mnShowAll;
    controls.mnShowHPTQ = w.menus.mnShowHPTQ;
    controls.mnShowPIDchannels = w.menus.mnShowPIDchannels;
    controls.mnHideAll = w.menus.mnHideAll;
    controls.tests = &w.tests;
    // These two read `window` at each call, so they see the button and colour control the window
    // holds at that moment, not at binding time.
    controls.cortar = [this] { return window->toolButtons.value(QStringLiteral("cortar")); };
    controls.cmdGroupColors = [this] { return window->cmdGroupColors; };
    // Owned by the window, which outlives every call into it.
    auto *ui = new kv::chartui::ChartUi(app, controls, w.cut_mode, &w);

    kv::chartui::ChartUiHooks &h = ui->hooks;
    // Every ChartUi hook looks up the window's hook when it is called, so it does not matter
    // whether those hooks are bound before or after this.
    h.setStatus = [this](const QString &key, const QString &text) {
        window->estado->setText(key, text);
    };
    h.test_running = [this] { return link.state.run.test_running; };
    h.SelectTest = [this](int test) { callHook(window->hooks.SelectTest, test); };
    h.setTestVisible = [this](int test, bool shown) {
        callHook(window->hooks.setTestVisible, test, shown);
    };
    h.ActualizaVentanas = [this] { runHook(window->hooks.ActualizaVentanas); };
    h.ActualizaColoresEnsayos = [this] { runHook(window->hooks.ActualizaColoresEnsayos); };
    h.ActualizaTodo = [this](bool recalculate) {
        callHook(window->hooks.ActualizaTodo, recalculate);
    };
    h.CortarTest = [this] { runHook(window->hooks.CortarTest); };

    MainHooks &m = w.hooks;
    // The window's own hooks keep a plain pointer, since the window owns `ui`.
    m.LoadChannelListCtrl = [ui] { ui->LoadChannelListCtrl(); };
    // The link and the common state outlive the window.
    link.hooks.LoadChannelListCtrl = [ui = QPointer(ui)] {
        // The `QPointer` goes null once `ui` is destroyed with the window, and the call is then
        // skipped.
        if (ui)
            ui->LoadChannelListCtrl();
    };
    app.hooks.UpdateVisibleChannels = [ui = QPointer(ui)] {
        if (ui)
            ui->UpdateVisibleChannels();
    };
    m.CopyChannelDecimals = [ui] { ui->CopyChannelDecimals(); };
    m.NextVisibleChannel = [ui](int step) { ui->NextVisibleChannel(step); };
    m.ZoomIn = [ui] { ui->ZoomIn(); };
    m.ZoomOut = [ui] { ui->ZoomOut(); };
    m.ResetZoom = [ui] { ui->ResetZoom(); };
    m.CycleXAxisTab = [ui](int keyCode, int shift) { ui->CycleXAxisTab(keyCode, shift); };
    m.CutMode = [ui] { ui->CutMode(); };
    m.EndCutMode = [ui] { ui->endCutMode(); };
    m.cmdGroupColors_Click = [ui] { ui->cmdGroupColors_Click(); };

    w.menus.mnAcerca->setEnabled(true);
    QObject::connect(w.menus.mnAcerca, &QAction::triggered, &w, [this] {
        // The about box is modal and is destroyed as soon as `exec` returns.
        kv::chartui::frmAbout about(app, window.get());
        about.exec();
    });
}

} // namespace kv::mainwindow
