// The main window: start-up and shut-down of the program, its menus,
// toolbar and status bar, the panes and splitters, and its keyboard.
#pragma once

#include "ArrangeMain.h"
#include "ComEntries.h"
#include "MainHooks.h"
#include "MainMenus.h"
#include "MainToolbar.h"
#include "SimulatedBench.h"

#include "mainapp/analysis/TestCreation.h"

#include <QMainWindow>
#include <QStringList>

#include <memory>
#include <utility>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;
class QTimer;

namespace kv::gauges
{
class gauge;
}

namespace kv::chart
{
class KVView38;
}
namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common
namespace kv::channels
{
class ChannelTable;
}
namespace kv::devicelink
{
class DeviceLink;
}

namespace kv::mainwindow
{

class KeyPreview;
class RelayPanel;
class SplitterBar;
class StatusPanels;

class frmMain : public QMainWindow
{
    Q_OBJECT
public:
    frmMain(kv::common::App &app, kv::common::Dialogs &dialogs,
            kv::channels::ChannelTable &channels, kv::devicelink::DeviceLink &link,
            QWidget *parent = nullptr);
    ~frmMain() override;

    // The load of the window: every start-up step in order. Each step's name
    // is appended to `startupTrace`. `files`: test files named on the
    // command line.
    void Form_Load(const QStringList &files);
    // The close request: closes the outside links. Never cancels.
    void QueryUnload();
    // Saves, asks about modified tests, then closes the outside links and
    // every other window; false, with nothing closed, when the operator
    // cancelled.
    bool Unload();
    // A report for the operator that cannot be told now: while the program
    // closes it waits to be told before the port closes; once the port has
    // closed there is nobody to tell. False when it can be told as usual.
    bool HoldReport(const QString &text, const QString &title);
    // The keyboard commands; `KeyCode` (a virtual-key code) may be cleared.
    // `Shift`: 1 Shift, 2 Ctrl, 4 Alt.
    void Form_KeyDown(int &KeyCode, int Shift);

    void SetStartupMenus();
    // The losses entry's check from the loaded setting, and the chart's
    // losses mode from the check.
    void UpdateLossesSetting();
    // The result popup in the chart's bottom-right corner.
    void ShowPopup(const QString &text);
    // Starts the run timer unless it runs.
    void EnableRunTimer();
    void SetToolbarTexts();
    void ArrangeMain(float dx, float dy);
    void Form_Resize();
    // Opens the controller link on `port` and sends "S"; true when open. A
    // port that does not open is no error: no message is shown.
    bool AbrirPuerto(int port, bool noMessage);
    // After the operator's port choice (a menu entry, or what Auto found):
    // a real port open ends the bundled simulator.
    void KeepPortChoice();
    void tool_ButtonClick(const QString &key);
    // The menu entry a toolbar button stands for; null for the others.
    QAction *toolEntry(const QString &key) const;
    // The hook a toolbar button runs; null for the others.
    const std::function<void()> *toolHook(const QString &key) const;
    // Whether a toolbar button's command is in this program.
    bool toolCommandBound(const QString &key) const;
    void CmbConfigs_Click();
    // Fills the profile list from the stored profiles; the selected one
    // without a stored name shows the dyno name.
    void LoadDynoList();
    void mnGauges_Click();
    // The channel settings window, modal, then the refresh.
    void mnConfigurarCanales_Click();
    // The calculated channels editor of the selected test.
    void mnAddCalcChannel_Click();

    // The input of ArrangeMain from the current controls.
    MainLayoutInput layoutInput() const;

    kv::common::App &app;
    kv::common::Dialogs &dialogs;
    kv::channels::ChannelTable &channels;
    kv::devicelink::DeviceLink &link;
    MainHooks hooks;
    QStringList startupTrace;
    int service_mode = 0;
    // Off while a cell of the test grid is typed: the window's keys wait.
    bool keyPreviewOn = true;
    int lblpopup_count = 0; // run-timer ticks until the popup hides
    // The next left press on the chart cuts the current test.
    bool cut_mode = false;
    bool chlist_received = false, chlist_notice = false;
    // While the bench simulator stands in for the controller.
    std::unique_ptr<SimulatedBench> simulatedBench;

    // Controls
    QToolBar *tool = nullptr;
    ToolbarButtons toolButtons;
    MainMenus menus;
    ComEntries comEntries;
    RelayPanel *fraRelay = nullptr;
    StatusPanels *estado = nullptr;
    // A table, not a tree view: a tree asks the X server where the mouse is
    // at every paint.
    QTableWidget *lstChannels = nullptr;
    QTableWidget *grd = nullptr;
    // The test grid's rows, which `grd` shows.
    kv::analysis::TestGrid tests;
    // What creating and recalculating tests reach; Program::bindTests plugs it.
    kv::analysis::TestContext testContext;
    QTabBar *optX = nullptr;
    kv::chart::KVView38 *oGraphs = nullptr;
    SplitterBar *fraSplitterH = nullptr, *fraSplitterV = nullptr;
    QFrame *picREC = nullptr;
    QLabel *lblREC = nullptr;
    QLabel *lblPopup = nullptr;
    kv::gauges::gauge *gauge0 = nullptr; // made by the first mnGauges_Click
    QComboBox *CmbConfigs = nullptr;
    QPushButton *cmdManual = nullptr, *cmdRanges = nullptr, *cmdGroupColors = nullptr;
    QTimer *tmrRun = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildControls();
    void wireCommands();
    // The toolbar's buttons, command buttons and profile list.
    void buildToolbar();
    void applyLayout(const MainLayout &layout);
    void splitterDragged(SplitterBar *bar, int mouseTwips);
    void EscapeKey();
    void ServiceModeKey();
    // The reports held during the close, told in order.
    void tellHeldReports();
    QWidget *client_ = nullptr;
    KeyPreview *keyPreview_ = nullptr;
    bool unloaded_ = false;
    QList<std::pair<QString, QString>> heldReports_;
};

} // namespace kv::mainwindow
