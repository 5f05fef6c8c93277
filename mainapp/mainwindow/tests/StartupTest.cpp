/*
 * Tests the main window's start-up from Form_Load through to closing it, each on a fresh
 * ProgramTest home. A test either replaces window hooks with lambdas that record or count their
 * calls, or writes settings to the store, then checks what the load leaves behind: the startup
 * trace, widgets, app configuration and the usage log. Some tests build their own Program for each
 * case, so every case loads its own stored values into an unloaded window. Settings must be stored
 * and hooks set before Form_Load runs, because the load reads and calls them as it goes.
 */
#include "ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "gaugecontrols/gauge.h"
#include "mainapp/mainwindow/SplitterBar.h"
#include "mainapp/mainwindow/Twips.h"

#include "mainapp/common/FileAssociation.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "platform/Paths.h"

#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kv::mainwindow;
using kv::mainwindow::test::ProgramTest;

namespace
{

// Reads the usage log in the given folder as Latin-1; a missing or unreadable log gives an empty
// string, so contains() checks then simply fail.
QString readLog(const std::string &folder)
{
    QFile f(QString::fromStdString(folder) + "/zr.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

} // namespace

// The expected trace lists every start-up step in the order Form_Load runs it. Each hook records
// the step that was last in the trace when it fired, so a hook called from the wrong step shows up
// under a different suffix.
TEST_F(ProgramTest, StartUpRunsEveryStepInOrder)
{
    QStringList hooked;
    // The step's own name is already in the trace when its hook runs, so "WeatherRead@WeatherRead"
    // proves the hook fired inside that step.
    w().hooks.WeatherRead = [&] { hooked << "WeatherRead@" + w().startupTrace.last(); };
    w().hooks.OpenFileList = [&](const QStringList &files) {
        hooked << "OpenFileList@" + w().startupTrace.last() + ":" + files.join(",");
    };
    // One file on the command line, so OpenFileList is expected to receive exactly that path.
    w().Form_Load({"/tmp/a.kv1"});

    EXPECT_EQ(w().startupTrace, QStringList({"OpenUsageLog",
                                             "BindChart",
                                             "grdProp.inicializar",
                                             "DeviceDefaults",
                                             "ProgramFolder",
                                             "Loading",
                                             "ChartFilters",
                                             "Defaults",
                                             "GridColumns",
                                             "LoadColors",
                                             "RegisterFileType",
                                             "BuildToolbar",
                                             "LoadInertiaTable",
                                             "StartConfig",
                                             "LoadDynoList",
                                             "SetStartupMenus",
                                             "WeatherRead",
                                             "LoadLanguage",
                                             "LoadSequencerSettings",
                                             "ChannelList",
                                             "ChannelListFlags",
                                             "TranslateForm",
                                             "UpdateUnits",
                                             "SelectXTab",
                                             "LoadAlarms",
                                             "RunTimer",
                                             "OpenAuxiliaries",
                                             "LinkTimeout",
                                             "SetTestFolder",
                                             "SetToolbarTexts",
                                             "LoadWindowPos",
                                             "Splitters",
                                             "AbrirPuerto",
                                             "SetGridHeaders",
                                             "RemoveTest",
                                             "NombrarCanalesOBD",
                                             "LoadChannelListCtrl",
                                             "ActualizaTodo",
                                             "UpdateButtons",
                                             "LiveTest",
                                             "OpenFileList",
                                             "Gauges",
                                             "Loaded"}));
    EXPECT_EQ(hooked,
              QStringList({"WeatherRead@WeatherRead", "OpenFileList@OpenFileList:/tmp/a.kv1"}));
    // The stored channel list reached the device link as the controller's answer.
    EXPECT_EQ(program.link.state.identity.device_channels, "$0");

    // What the steps leave behind.
    EXPECT_EQ(app().chart, w().oGraphs);
    EXPECT_GT(app().channels.ch_count, 4); // the language load brought the channel table
    EXPECT_FALSE(app().frmMain.cargando);
    EXPECT_EQ(app().cfg.sample_rate, 50);
    EXPECT_EQ(app().cfg.device_clock, 921600);
    EXPECT_EQ(w().grd->columnCount(), 44);
    EXPECT_EQ(w().tmrRun->interval(), 1100);
    EXPECT_EQ(w().oGraphs->testsel(), -1);
    EXPECT_EQ(w().oGraphs->Test(kv::chart::TD_PreCount).toInt(), 50);
    EXPECT_FALSE(w().menus.mnGauges->isVisible()); // keep_gauges 0
    EXPECT_FALSE(w().menus.mnConsole->isVisible());
    EXPECT_FALSE(w().menus.mnEthernetConfig->isEnabled());
    EXPECT_TRUE(readLog(home.stateDir()).contains("Korvalint"));
    // The first X tab's text is two language strings joined, so it follows the loaded language
    // rather than a fixed label.
    EXPECT_EQ(w().optX->tabText(0), app().lang_text(17) + app().lang_text(183));
}

TEST_F(ProgramTest, TheStoredXAxisTabShowsAndEveryTabDrawsAgainstItsOwnAxis)
{
    // Stored option 3 is expected to select tab index 2, with the chart in mode 2 drawn against
    // RPM.
    store("main", "option", "3");
    w().Form_Load({});
    EXPECT_EQ(w().optX->currentIndex(), 2) << "the tab the chart is drawn against";
    EXPECT_EQ(w().oGraphs->mode(), 2);
    EXPECT_EQ(w().oGraphs->Xname(), "RPM");

    const QString speed = app().units.speed_label;
    const struct {
        int tab;
        int mode;
        QString axis;
    } tabs[] = {{0, 0, "s"}, {1, 1, speed}, {2, 2, "RPM"}, {0, 0, "s"}};
    for (const auto &t : tabs) {
        // Clicks the tab's centre, so the change goes through the tab bar's mouse handling as an
        // operator's click does.
        QTest::mouseClick(w().optX, Qt::LeftButton, {}, w().optX->tabRect(t.tab).center());
        EXPECT_EQ(w().oGraphs->mode(), t.mode) << t.tab;
        EXPECT_EQ(w().oGraphs->Xname(), t.axis) << t.tab;
    }
}

TEST_F(ProgramTest, TheFileTypeIsRegisteredAfterTheFirstPicture)
{
    int refreshed = 0;
    w().hooks.RefreshDesktopDatabases = [&] { ++refreshed; };
    w().Form_Load({});
    // Lets queued events run after the load, so registration is shown not to be queued by start-up
    // itself.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(kv::common::DesktopEntryPath())) << "not on the start-up path";
    EXPECT_EQ(refreshed, 0);
    // Rendering the window is its first picture; only then are the desktop entry and mime package
    // written and the databases refreshed, once.
    w().grab();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(kv::common::DesktopEntryPath()));
    EXPECT_TRUE(QFile::exists(kv::common::MimePackagePath()));
    EXPECT_EQ(refreshed, 1);
}

TEST_F(ProgramTest, EmptyCommandLineOpensNothing)
{
    int opened = 0;
    w().hooks.OpenFileList = [&](const QStringList &) { ++opened; };
    w().Form_Load({});
    EXPECT_EQ(opened, 0);
}

TEST_F(ProgramTest, StoredProfileTakesEffectThroughTheCombo)
{
    // The stored selection counts from 1: sel_dyno 2 picks the second profile, "Bike bench", whose
    // inertia and teeth then replace the configuration.
    store("main", "number_dynos", "2");
    store("main", "sel_dyno", "2");
    store("dyno1", "name", "Car bench");
    store("dyno2", "name", "Bike bench");
    store("dyno2", "inertia", "1.25");
    store("dyno2", "teeth", "60");
    w().Form_Load({});
    EXPECT_EQ(w().CmbConfigs->count(), 2);
    EXPECT_EQ(w().CmbConfigs->currentText(), "Bike bench");
    EXPECT_FLOAT_EQ(app().cfg.roller_inertia, 1.25f);
    EXPECT_EQ(app().cfg.roller_teeth, 60);
}

TEST_F(ProgramTest, ProfileBeyondTheListIsNotApplied)
{
    store("main", "number_dynos", "1");
    // With one profile, sel_dyno 3 is out of range: the combo stays at -1 and dyno1's 1.25 must
    // not reach the configuration.
    store("main", "sel_dyno", "3");
    store("dyno1", "inertia", "1.25");
    store("main", "roller_inertia", "3.5");
    w().Form_Load({});
    EXPECT_EQ(w().CmbConfigs->currentIndex(), -1);
    EXPECT_NE(app().cfg.roller_inertia, 1.25f);
}

TEST_F(ProgramTest, SavedSplittersApplyOnlyAboveTheirMinimums)
{
    // Each row holds stored bar and bar2 values in twips and whether each should move its
    // splitter. 800 and 1000 leave the design positions while 901 and 1001 apply, empty values
    // apply nothing, and "3000.4" shows bar2 is read as a number.
    const struct {
        const char *bar, *bar2;
        bool barApplied, bar2Applied;
    } cases[] = {{"800", "1000", false, false},
                 {"901", "1001", true, true},
                 {"", "", false, false},
                 {"2400", "3000.4", true, true}};
    for (const auto &c : cases) {
        // A new Program per case, so each loads its own stored values and the design positions can
        // be measured before Form_Load moves anything.
        Program p(QString::fromStdString(home.configDir()));
        p.app.store.write(kv::common::kAppSettings, "frmMain", "bar", c.bar);
        p.app.store.write(kv::common::kAppSettings, "frmMain", "bar2", c.bar2);
        // Design positions read before the load, to compare against cases that must not apply.
        const int designTop = p.window->fraSplitterV->y();
        const int designLeft = p.window->fraSplitterH->x();
        p.window->Form_Load({});
        const int top = p.window->fraSplitterV->y(), left = p.window->fraSplitterH->x();
        if (c.barApplied)
            EXPECT_EQ(top, toPixels(QString(c.bar).toInt())) << c.bar;
        else
            EXPECT_EQ(top, designTop) << c.bar;
        if (c.bar2Applied)
            EXPECT_EQ(left, toPixels(int(QString(c.bar2).toDouble()))) << c.bar2;
        else
            EXPECT_EQ(left, designLeft) << c.bar2;
    }
}

TEST_F(ProgramTest, GaugesWindowOpensWhenKept)
{
    // With keep_gauges_window 1 the load opens the gauges window once and shows the gauges menu
    // entry; clicking that entry then shows gauge0.
    store("main", "keep_gauges_window", "1");
    int shown = 0;
    w().hooks.ShowGaugesWindow = [&] { ++shown; };
    w().Form_Load({});
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(w().menus.mnGauges->isVisible());
    w().mnGauges_Click();
    EXPECT_FALSE(w().gauge0->isHidden());
}

TEST_F(ProgramTest, CancelledExitKeepsTheWindowWithEverythingSaved)
{
    w().Form_Load({});
    w().show();
    bool asked = false;
    int closedObd = 0;
    w().hooks.CerrarOBD = [&] { ++closedObd; };
    // The hook is asked about test 0 and refuses, which must stop the close after settings are
    // saved but before anything is closed.
    w().hooks.AskSaveTests = [&](int test) {
        EXPECT_EQ(test, 0);
        asked = true;
        return false;
    };
    // The port state is captured first so the refused close can be shown to leave it as it was.
    const bool portOpen = w().link.state.link.port_open;
    EXPECT_FALSE(w().close());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(w().isVisible());
    EXPECT_EQ(closedObd, 0) << "nothing is closed";
    EXPECT_EQ(w().link.state.link.port_open, portOpen);
    // Settings and splitters were saved before the question.
    kv::common::App reread(QString::fromStdString(home.configDir()));
    EXPECT_TRUE(reread.store.find(kv::common::kAppSettings, "frmMain", "bar").has_value());
    EXPECT_TRUE(reread.store.find(kv::common::kAppSettings, "main", "max_tests").has_value());
    // The end line is written only by a close that completes.
    EXPECT_FALSE(readLog(home.stateDir()).contains("Korvalint End"));

    // Now the hook agrees and the close completes: OBD is closed once, the port is closed and the
    // end is logged.
    w().hooks.AskSaveTests = [](int) { return true; };
    EXPECT_TRUE(w().close());
    EXPECT_EQ(closedObd, 1);
    EXPECT_FALSE(w().link.state.link.port_open);
    EXPECT_TRUE(readLog(home.stateDir()).contains("Korvalint End"));
}

// The controller's channel list refreshes the channel settings window only
// while it waits for one.
TEST_F(ProgramTest, ChannelListReachesTheWaitingChannelWindow)
{
    w().Form_Load({});
    int refreshed = 0;
    program.channels.ActualizaFreqs = [&] { ++refreshed; };
    // The lock is cleared before each message so that it cannot block either one; the only
    // difference between the two is chlist_request.
    program.link.state.link.chlist_lock = 0; // as a handshake does before "C"
    program.link.ProcessDeviceMessage("$01A");
    EXPECT_EQ(refreshed, 0);
    // -1 marks the channel window as waiting for a list, so this second message is expected to
    // refresh it.
    program.channels.chlist_request = -1;
    program.link.state.link.chlist_lock = 0;
    program.link.ProcessDeviceMessage("$01A");
    EXPECT_EQ(refreshed, 1);
}

// The loaded settings reach the menus: "Other External Data Sources" shows
// only when enabled, the losses entry carries the loaded check and the
// chart's losses mode follows that check.
TEST_F(ProgramTest, LoadedSettingsReachTheMenus)
{
    // Each row holds stored enable_COMMs, addlosses and losses_method with the expected menu
    // visibility, check and chart losses mode. addlosses 2 with method 1 leaves the entry
    // unchecked yet gives mode 2, and an empty enable_COMMs hides the entry as "0" does.
    const struct {
        const char *comms, *addlosses, *method;
        bool sources, losses;
        int mode;
    } cases[] = {
        {"0", "0", "0", false, false, 0},
        {"1", "1", "0", true, true, 1},
        {"0", "2", "1", false, false, 2},
        {"", "1", "1", false, true, 1},
    };
    for (const auto &c : cases) {
        // Names the case in any failure, since all cases share one test.
        SCOPED_TRACE(c.comms + std::string("/") + c.addlosses + "/" + c.method);
        Program p(QString::fromStdString(home.configDir()));
        p.app.store.write(kv::common::kAppSettings, "COMMS", "enable_COMMs", c.comms);
        p.app.store.write(kv::common::kAppSettings, "menu", "addlosses", c.addlosses);
        p.app.store.write(kv::common::kAppSettings, "main", "losses_method", c.method);
        p.window->Form_Load({});
        EXPECT_EQ(p.window->menus.mnDataSources->isVisible(), c.sources);
        EXPECT_EQ(p.window->menus.mnLosses->isChecked(), c.losses);
        EXPECT_EQ(p.window->oGraphs->AddLosses(), c.mode);
    }
}

// Shown by Ctrl+F1, the entry is kept for the next start.
TEST_F(ProgramTest, DataSourcesShownByServiceModeAreSaved)
{
    w().Form_Load({});
    ASSERT_FALSE(w().menus.mnDataSources->isVisible());
    // Key 112 with shift state 2 is Ctrl+F1, the combination that shows the hidden entry.
    int key = 112; // F1
    w().Form_KeyDown(key, 2);
    EXPECT_TRUE(w().menus.mnDataSources->isVisible());
    // Saving writes the now visible entry as enable_COMMs "1", so the next start shows it too.
    kv::common::SaveSettings(app());
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "COMMS", "enable_COMMs"), "1");
}
