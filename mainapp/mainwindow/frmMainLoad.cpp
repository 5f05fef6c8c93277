// Start-up and shut-down of the main window, in their fixed order.
#include "frmMain.h"

#include "SplitterBar.h"
#include "StatusPanels.h"
#include "Twips.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/AfterFirstPaint.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Colours.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/FileAssociation.h"
#include "mainapp/common/FileText.h"
#include "mainapp/common/InertiaTable.h"
#include "mainapp/common/Language.h"
#include "mainapp/common/MainWindowHelpers.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/UsageLog.h"
#include "mainapp/common/WindowPos.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/postrun/LossesTable.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <utility>

namespace kv::mainwindow
{

namespace
{

const QString kSection = QStringLiteral("frmMain");

} // namespace

// Start-up runs as one named step after another. Each step's name is appended to startupTrace
// before its body runs, so the last name in the trace is the step that was running if start-up
// stops. Later steps read what earlier ones set: for example, Defaults derives max_test_samples
// from the sample rate set in DeviceDefaults.
void frmMain::Form_Load(const QStringList &files)
{
    using namespace kv::common;
    kv::chart::KVView38 &chart = *oGraphs;
    SettingsState &c = app.cfg;
    // Records the name first and then runs the body, so a body that throws still leaves its own
    // name as the trace's last entry.
    const auto step = [this](const char *name, const auto &body) {
        startupTrace << QString::fromLatin1(name);
        body();
    };

    step("OpenUsageLog", [&] { OpenUsageLog(app); });
    step("BindChart", [&] {
        app.chart = &chart;
        // Test slot 0 is removed before anything is loaded. The same call is made again once the
        // port has been opened.
        chart.RemoveTest(0);
        // The control's playback sends through the gate as any sequence does.
        chart.setCommandRoute([this](std::int16_t key, float value) {
            // The result is kept in a named local, so it lasts until the lambda ends and spans the
            // SendParamValue call below.
            const auto by = link.sentBy(kv::devicelink::Sender::Sequence);
            link.SendParamValue(key, value);
        });
    });
    step("grdProp.inicializar", [&] { runHook(hooks.grdProp_inicializar); });
    step("DeviceDefaults", [&] {
        c.sample_rate = 50;
        c.device_clock = 921600;
    });
    // Any relative path opened from here on resolves against the program's folder, not the folder
    // the program was started from.
    step("ProgramFolder",
         [&] { QDir::setCurrent(QString::fromStdString(kv::platform::executableDir())); });
    // The flag stays set for every later step and is cleared only by the final "Loaded" step.
    step("Loading", [&] { app.frmMain.cargando = true; });
    step("ChartFilters", [&] {
        chart.setRollerFilter(1);
        chart.setFilterA(1);
    });
    step("Defaults", [&] {
        // With the sample rate of 50 set above, this gives 50 * 100 = 5000.
        c.max_test_samples = toLong(c.sample_rate * 100);
        c.roller_inertia = 4.7f;
        chart.setAddLoadCell(0);
        c.enabled_channels = QStringLiteral("0");
    });
    // The 44 columns exist before the SetGridHeaders step fills in their headers.
    step("GridColumns", [&] { grd->setColumnCount(44); });
    step("LoadColors", [&] { LoadColors(app); });
    step("RegisterFileType", [&] {
        // Off the start-up path: after the window's first picture.
        AfterFirstPaint(this, [this] {
            // The desktop databases are refreshed only when registering the file type reports
            // success.
            if (RegisterFileType(QCoreApplication::applicationFilePath()))
                runHook(hooks.RefreshDesktopDatabases);
        });
    });
    step("BuildToolbar", [&] { buildToolbar(); });
    step("LoadInertiaTable", [&] { LoadInertiaTable(app); });
    step("StartConfig", [&] { StartConfig(app); });
    step("LoadDynoList", [&] {
        LoadDynoList();
        // An empty list gives -1, and then no selection is applied.
        if (CmbConfigs->currentIndex() >= 0)
            CmbConfigs_Click(); // the selection takes effect: cargando is clear here
    });
    step("SetStartupMenus", [&] { SetStartupMenus(); });
    step("WeatherRead", [&] { runHook(hooks.WeatherRead); });
    step("LoadLanguage", [&] { LoadLanguage(app); });
    step("LoadSequencerSettings", [&] { runHook(hooks.LoadSequencerSettings); });
    step("ChannelList", [&] {
        // The link handles "$" followed by the enabled channel list as though the device had sent
        // it. With the Defaults value and no stored change, that is "$0".
        link.ProcessDeviceMessage(
            kv::common::toFileBytes(QStringLiteral("$") + c.enabled_channels).toStdString());
    });
    step("ChannelListFlags", [&] {
        // These run after the local feed above, so whatever that feed set does not count as a list
        // the device sent.
        chlist_received = false;
        chlist_notice = false;
    });
    step("TranslateForm", [&] { TranslateForm(app, this); });
    step("UpdateUnits", [&] { UpdateUnits(app); });
    step("SelectXTab", [&] {
        // The stored tab shows; the chart takes its mode at the full refresh.
        const QSignalBlocker quiet(optX);
        // The stored index is 1-based, so a stored 1 shows the first tab. The blocker keeps
        // currentChanged from firing while it is set.
        optX->setCurrentIndex(app.frmMain.optX_selected - 1);
    });
    step("LoadAlarms", [&] { runHook(hooks.LoadAlarms); });
    // Only the interval is set here; the timer is not started.
    step("RunTimer", [&] { tmrRun->setInterval(1100); });
    step("OpenAuxiliaries", [&] {
        runHook(hooks.IniciarOBD);
        runHook(hooks.AbrirAuxiliares);
    });
    step("LinkTimeout", [&] { runHook(hooks.LinkTimeout); });
    step("SetTestFolder", [&] { runHook(hooks.SetTestFolder); });
    step("SetToolbarTexts", [&] { SetToolbarTexts(); });
    step("LoadWindowPos", [&] { LoadWindowPos(app, this); });
    step("Splitters", [&] {
        // A missing setting is read with an empty default. Only values above the minimum move a
        // bar, and each move is followed by a full relayout.
        const int bar = toLong(readNumber(
            app.settings.GetSettingEx(kAppSettings, kSection, QStringLiteral("bar"), {})));
        if (bar > kMinSavedBar) {
            fraSplitterV->move(fraSplitterV->x(), toPixels(bar));
            ArrangeMain(0, 0);
        }
        const int bar2 = toLong(readNumber(
            app.settings.GetSettingEx(kAppSettings, kSection, QStringLiteral("bar2"), {})));
        if (bar2 > kMinSavedBar2) {
            fraSplitterH->move(toPixels(bar2), fraSplitterH->y());
            ArrangeMain(0, 0);
        }
    });
    step("AbrirPuerto", [&] {
        // With the bundled simulator, the link is pointed at it before the port is opened below,
        // and the status panel shows its text.
        if (simulatedBench) {
            simulatedBench->pointLinkAt(app);
            runHook(app.hooks.UpdateCOM0caption);
            estado->setText(QStringLiteral("comment"), simulatedBench->statusText());
        }
        AbrirPuerto(c.main_comm, true);
    });
    step("SetGridHeaders", [&] { runHook(hooks.SetGridHeaders); });
    step("RemoveTest", [&] { chart.RemoveTest(0); });
    step("NombrarCanalesOBD", [&] { runHook(hooks.NombrarCanalesOBD); });
    step("LoadChannelListCtrl", [&] { runHook(hooks.LoadChannelListCtrl); });
    step("ActualizaTodo", [&] {
        // This hook takes an argument, so it is checked and called directly instead of through
        // runHook.
        if (hooks.ActualizaTodo)
            hooks.ActualizaTodo(false);
    });
    step("UpdateButtons", [&] {
        UpdateAverageButton(chart, cmdRanges, grd);
        UpdateGroupColorsButton(chart, cmdGroupColors);
    });
    step("LiveTest", [&] {
        // Start-up ends on the live test: nothing is selected, and it keeps 50 samples before a
        // trigger and none after.
        chart.setTestsel(-1);
        chart.Process(-1, -1);
        chart.setTest(kv::chart::TD_PreCount, 50);
        chart.setTest(kv::chart::TD_PostCount, 0);
    });
    step("OpenFileList", [&] {
        // Files from the command line are opened only after the chart and link are fully set up.
        if (!files.isEmpty() && hooks.OpenFileList)
            hooks.OpenFileList(files);
    });
    step("Gauges", [&] {
        if (c.keep_gauges > 0)
            runHook(hooks.ShowGaugesWindow);
        else
            menus.mnGauges->setVisible(false);
    });
    // Start-up is complete; from here on, selections and clicks act as the operator's own.
    step("Loaded", [&] { app.frmMain.cargando = false; });
}

// The menus start from stored state, not from their design: the console stays hidden and Ethernet
// configuration starts disabled.
void frmMain::SetStartupMenus()
{
    menus.mnConsole->setVisible(false);
    menus.mnRoadSimul->setVisible(app.cfg.enable_road_simulation != 0);
    menus.mnDataSources->setVisible(app.frmMain.mnDataSources_visible);
    menus.mnHideNegative->setChecked(app.frmMain.mnHideNegative_checked);
    menus.mnEthernetConfig->setEnabled(false);
}

void frmMain::UpdateLossesSetting()
{
    const bool checked = app.frmMain.mnLosses_checked;
    menus.mnLosses->setChecked(checked);
    // The menu check and the chart's losses mode both come from the same stored flag, so they
    // cannot disagree.
    oGraphs->setAddLosses(kv::postrun::LossesMode(checked, app.cfg.losses_method));
}

// The order matters. The bench closes while the port is open, then the gate shuts, then the timer
// stops so nothing can reopen the port. Held reports are shown before the chart's port closes.
void frmMain::QueryUnload()
{
    // The bench closes from its state, the stop's "S" last.
    if (link.state.link.port_open)
        link.CloseBench(true);
    // That "S" is the last: nothing goes out after it, and neither the run
    // timer nor anything else opens the port again.
    link.gate.Shut();
    tmrRun->stop();
    // What the close cut is told while the port is still open.
    tellHeldReports();
    oGraphs->PortClose();
    link.state.link.port_open = false;
    runHook(hooks.CerrarOBD);
    runHook(hooks.CerrarAuxiliares);
}

// Returns true when the caller must not show the report now: it is dropped once the gate is shut,
// and queued while the gate is closing. Returns false while the gate is open.
bool frmMain::HoldReport(const QString &text, const QString &title)
{
    if (link.gate.shut())
        return true;
    if (!link.gate.closing())
        return false;
    heldReports_.append({text, title});
    return true;
}

void frmMain::tellHeldReports()
{
    // The queue is emptied before any warning is shown, so a report held while a warning is on
    // screen is not added to the list being looped over.
    for (const auto &[text, title] : std::exchange(heldReports_, {}))
        dialogs.warning(text, title);
}

// Returns false when the operator cancels. The gate is then reopened and anything held while
// closing is shown.
bool frmMain::Unload()
{
    using namespace kv::common;
    // From here only what closes the bench goes out: a field that loses its
    // focus as its window closes sends nothing after the close's last "S".
    link.gate.Close();
    // A running or armed test ends as the stop ends it, before any question.
    runHook(hooks.EndRunForClose);
    // Window and splitter positions, bench choices and channels are saved before the question, so
    // they are kept even when the close is cancelled.
    SaveWindowPos(app, this);
    app.settings.SaveSettingEx(kAppSettings, kSection, QStringLiteral("bar"),
                               plainInt(toTwips(fraSplitterV->y())));
    app.settings.SaveSettingEx(kAppSettings, kSection, QStringLiteral("bar2"),
                               plainInt(toTwips(fraSplitterH->x())));
    SimulatedBench::SaveChosenSettings(app, simulatedBench.get());
    channels.SaveChannels();
    // Cancel keeps the program as it was: nothing is closed before the answer.
    const bool goesOn = !hooks.AskSaveTests || hooks.AskSaveTests(0);
    if (hooks.CloseAnswered)
        hooks.CloseAnswered(goesOn);
    if (!goesOn) {
        link.gate.Reopen();
        tellHeldReports();
        return false;
    }
    QueryUnload();
    runHook(hooks.CerrarWeather);
    CloseUsageLog(app);
    // Every other visible top-level window is closed, so the program does not outlive the main
    // window.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->close();
    return true;
}

} // namespace kv::mainwindow
