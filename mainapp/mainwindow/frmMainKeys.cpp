// The main window's keyboard commands. Codes are virtual-key codes; the
// shift state has 1 for Shift, 2 for Ctrl and 4 for Alt.
#include "frmMain.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Twips.h"
#include "mainapp/devicelink/DeviceLink.h"

#include <QTableWidget>

namespace kv::mainwindow
{

namespace
{

// Windows virtual-key codes, as the keyboard filter delivers them.
enum VirtualKey : int {
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_ADD = 107,
    VK_SUBTRACT = 109,
    VK_F1 = 112,
    VK_F2 = 113,
    VK_F5 = 116,
    VK_F9 = 120,
};
// The Ctrl bit in the Shift mask.
constexpr int kCtrl = 2;

} // namespace

void frmMain::Form_KeyDown(int &KeyCode, int Shift)
{
    // Every key is ignored while the window loads.
    if (app.frmMain.cargando)
        return;
    const bool ctrl = Shift & kCtrl;
    // Only F9 is passed on as a Qt key; any other key is passed as 0.
    kv::common::LanguageDebugKey(app, this, KeyCode == VK_F9 ? Qt::Key_F9 : 0,
                                 ctrl ? Qt::ControlModifier : Qt::NoModifier);
    if (KeyCode == VK_F2 && ctrl)
        runHook(hooks.ShowPIDConfiguration);
    if (KeyCode == VK_F1 && ctrl)
        ServiceModeKey();
    // F9 also redraws everything, besides the language key above.
    if (KeyCode == VK_F9 && hooks.ActualizaTodo)
        hooks.ActualizaTodo(true);
    if (KeyCode == VK_ESCAPE) {
        // Cleared first, so the later hooks, BrakeKeyControl and CycleXAxisTab, see 0 rather than
        // Escape.
        KeyCode = 0;
        EscapeKey();
    }
    if (KeyCode == VK_ADD)
        runHook(hooks.ZoomIn);
    if (KeyCode == VK_SUBTRACT)
        runHook(hooks.ZoomOut);
    if (KeyCode == VK_RETURN)
        kv::common::SendTab();
    // Sees every key that reaches this point, including a cleared code.
    if (hooks.BrakeKeyControl)
        hooks.BrakeKeyControl(KeyCode);
    if (KeyCode == VK_F5 && hooks.ButtonPressed)
        hooks.ButtonPressed(0);
    if (hooks.CycleXAxisTab)
        hooks.CycleXAxisTab(KeyCode, Shift);
}

void frmMain::EscapeKey()
{
    // The order of precedence: end the recording test, else stop the sequencer, else ask whether
    // to quit.
    if (link.state.run.test_running) {
        runHook(hooks.EndOfTest);
    } else if (link.state.windows.seq_running) {
        runHook(hooks.StopSequencer);
        ShowPopup(QStringLiteral("Sequencer Stopped"));
    } else if (dialogs.question(app.lang_text(146), QStringLiteral("Korvalint"), this)) {
        close();
    }
}

void frmMain::ServiceModeKey()
{
    runHook(hooks.ShowTools);
    app.frmMain.mnDataSources_visible = true;
    menus.mnDataSources->setVisible(true);
    // Toggles between 0 and 1; any non-zero value becomes 0.
    app.cfg.enable_road_simulation = app.cfg.enable_road_simulation != 0 ? 0 : 1;
    menus.mnRoadSimul->setVisible(app.cfg.enable_road_simulation == 1);
    service_mode = 1;
    // Columns 38 and 42 exist only when there are more than 42 columns; for example, 43 columns
    // gives a column 42.
    if (grd->columnCount() > 42) {
        tests.setTextMatrix(0, 38, QStringLiteral("Errors"));
        tests.setTextMatrix(0, 42, QStringLiteral("PIC clk"));
        grd->setColumnWidth(38, kv::common::toPixels(950));
        grd->setColumnWidth(42, kv::common::toPixels(950));
    }
}

} // namespace kv::mainwindow
