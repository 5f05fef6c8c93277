// The configuration dialog in the program: its menu entry and toolbar
// button, and the main window's refresh after it closes.
#include "Program.h"
#include "SimulatedBench.h"

#include "mainapp/common/Language.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/common/Translate.h"
#include "mainapp/config/frmConfiguration.h"

#include <QAction>

namespace kv::mainwindow
{

kv::config::ConfigHooks Program::configurationHooks()
{
    // Each hook captures `this` and reads `window->simulatedBench` when called. Without a
    // simulated bench, restoring does nothing and reading the link gives an empty string.
    kv::config::ConfigHooks hooks;
    hooks.SetLinkState0 = [this] { linkMachine.SetLinkState(0); };
    hooks.ReloadPIDConfiguration = [this] { runHook(window->hooks.ReloadPIDConfiguration); };
    hooks.ShowPrintColumns = [this](QWidget *owner) { showPrintColumns(owner); };
    hooks.SaveSettings = [this] {
        SimulatedBench::SaveChosenSettings(app, window->simulatedBench.get());
    };
    hooks.ChosenLinkInForce = [this] {
        if (window->simulatedBench)
            window->simulatedBench->restoreLink(app);
    };
    hooks.LinkRead = [this](bool fromFile) {
        return window->simulatedBench ? window->simulatedBench->linkRead(app, fromFile)
                                      : QString();
    };
    return hooks;
}

void Program::bindConfiguration()
{
    frmMain &w = *window;
    w.menus.mnConfiguracion->setEnabled(true);
    QObject::connect(w.menus.mnConfiguracion, &QAction::triggered, &w, [this] {
        frmMain &w = *window;
        {
            // The dialog's scope closes before the refresh, so it is gone before the window is
            // rebuilt.
            kv::config::frmConfiguration dialog(app, dialogs, link, channels, configurationHooks(),
                                                &w);
            dialog.exec();
        }
        // Language and translation come first. The weather caption and toolbar texts set
        // afterwards then stay in the new language.
        SimulatedBench::SaveChosenSettings(app, w.simulatedBench.get());
        kv::common::LoadLanguage(app);
        kv::common::TranslateForm(app, &w);
        runHook(w.hooks.ActualizaEstadoWeather);
        // While `cargando` is set, a click on a port entry returns early, so filling the dyno list
        // cannot open a port.
        app.frmMain.cargando = true;
        w.LoadDynoList();
        app.frmMain.cargando = false;
        runHook(app.hooks.UpdatePanels);
        runHook(app.hooks.UpdateVisibleChannels);
        runHook(app.hooks.UpdateLossesSetting);
        w.SetToolbarTexts();
        runHook(w.hooks.ActualizaColoresEnsayos);
        runHook(w.hooks.grdProp_Load);
        // `true` asks for a recalculation as well as a redraw.
        if (w.hooks.ActualizaTodo)
            w.hooks.ActualizaTodo(true);
        runHook(w.hooks.LoadChannelListCtrl);
        runHook(w.hooks.SetGridHeaders);
    });
}

} // namespace kv::mainwindow
