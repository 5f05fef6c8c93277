// Every window of the program, opened as the operator opens it on a program
// with two tests loaded from files, checked for cut texts, faint texts and
// its placement on the screen this process runs on (the two screen sizes
// run as two test programs, see CMakeLists.txt). Set KV_WINDOW_SHOTS to a
// folder to keep a picture of each window.
#include "Legibility.h"
#include "ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/frmGauge.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/testfiles/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <set>

using kv::mainwindow::test::ProgramTest;
using kv::test::LegibilityFinding;

namespace
{

// Where a window first opens: centred over its owner, centred on the
// screen as its design says, or where its own rule puts it.
enum class Placement { Owner, Screen, Own };

// Declared ahead so a case's opener can take the fixture as a parameter.
class WindowLegibility;

// One parameter of the suite; its name also names the test and any picture.
struct WindowCase
{
    const char *name;
    // Chooses the rectangle the window must be centred over in check.
    Placement placement;
    // Opens the window and hands it to `inspect` while it shows.
    std::function<void(WindowLegibility &, const std::function<void(QWidget *)> &inspect)> open;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const WindowCase &c, std::ostream *out)
{
    *out << c.name;
}

// The visible top-level windows; opened compares this set before and after a command to find the
// one that came up.
QSet<QWidget *> shownWindows()
{
    QSet<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            out.insert(top);
    return out;
}

// Builds a started program with two saved runs reopened from files; each parameter then opens one
// window, and check gathers its findings.
class WindowLegibility : public ProgramTest, public ::testing::WithParamInterface<WindowCase>
{
public:
    using ProgramTest::program;
    using ProgramTest::w;
    WindowLegibility()
    {
        // Runs are saved under the test's home, and the main path setting points there so saving
        // and opening use one folder.
        folder = QString::fromStdString(home.root()) + "/runs/";
        QDir().mkpath(folder);
        store("main", "path", folder);
        program.start({}, false);
        // Two runs with different power, e.g. 120 and 131.5, so the reopened tests differ in their
        // curves.
        const QStringList files = {savedRun("Baseline 98 RON", 120.f), savedRun("Map B", 131.5f)};
        // The runs are reopened the way the operator opens files, after savedRun dropped them from
        // the program.
        program.testFiles->OpenFileList(files);
        settle();
    }

    // A finished run saved to a file and dropped from the program again.
    QString savedRun(const QString &name, float power)
    {
        using namespace kv::chart;
        // Fills two channels with 300 samples: roller i*10 and engine (1000 + 20i) * power / 120,
        // so power 120 gives 1000 to 6980 and 131.5 gives about 1095.8 to 7648.9.
        kv::analysis::AddTest(w().testContext, name);
        KVView38 &chart = *w().oGraphs;
        const int samples = 300;
        const std::int16_t roller = chart.AddCh(CH_ROLLER, samples);
        const std::int16_t engine = chart.AddCh(CH_ENGINE, samples);
        for (int i = 0; i < samples; ++i) {
            chart.setDataMatrix(i, roller, float(i * 10));
            chart.setDataMatrix(i, engine, float(1000 + i * 20) * power / 120.f);
        }
        EXPECT_TRUE(w().hooks.SaveTestFile(0));
        // The chart test and the table row are removed so only the reopened files remain.
        chart.RemoveTest(0);
        w().tests.removeTestRow(1);
        // The expected file name is the upper-cased test name plus .kv1, e.g. "Map B" gives folder
        // + "MAP B.kv1".
        return folder + name.toUpper() + ".kv1";
    }

    static void settle()
    {
        // No event loop runs here, so posted events and then layout requests are delivered by hand
        // to get final geometry before measuring.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // A window the command shows without a loop of its own; `name` picks it
    // among others that open with it.
    void opened(const std::function<void()> &command, const std::function<void(QWidget *)> &inspect,
                const QString &name = {})
    {
        // Taken before the command so only windows it brought up count.
        const QSet<QWidget *> before = shownWindows();
        command();
        settle();
        QList<QWidget *> fresh;
        for (QWidget *top : shownWindows())
            if (!before.contains(top) && (name.isEmpty() || top->objectName() == name))
                fresh << top;
        QStringList names;
        for (QWidget *top : fresh)
            names << top->objectName() + ":" + top->metaObject()->className();
        // Exactly one new window is required; on failure the message lists each as
        // objectName:className, and the early return leaves inspect uncalled.
        ASSERT_EQ(fresh.size(), 1) << "one new window: " << names.join(", ").toStdString();
        inspect(fresh[0]);
        // Closed so it no longer counts among the shown windows.
        fresh[0]->close();
    }

    // A modal window the command runs in a loop of its own.
    static void modal(const std::function<void()> &command,
                      const std::function<void(QWidget *)> &inspect)
    {
        // The answer is registered before the command, since the command blocks in the dialog's
        // loop; closing the window inside the callback ends that loop.
        bool seen = false;
        kv::common::test::answerNextModal([&](QWidget *window) {
            seen = true;
            settle();
            inspect(window);
            window->close();
        });
        command();
        // Fails when the command returned without any modal window showing.
        EXPECT_TRUE(seen) << "no modal window";
    }

    QRect menuBar()
    {
        // The menu bar's rectangle in screen coordinates, for placement rules of windows other
        // than the main one.
        QMenuBar *bar = w().menuBar();
        return QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    }

    // Every finding of the window, with each page of its tab widgets shown.
    QStringList check(QWidget *window)
    {
        const QRect screen = window->screen()->availableGeometry();
        // The main window gets an empty menu-bar rectangle; centreOver starts empty and is set
        // below.
        kv::test::PlacementRule rule{screen, window == &w() ? QRect() : menuBar(), QRect()};
        // Owner centres on the frame of the owner's top-level window when there is a parent,
        // Screen on the available screen area; Own, and Owner without a parent, leave it empty.
        if (GetParam().placement == Placement::Owner && window->parentWidget())
            rule.centreOver = window->parentWidget()->window()->frameGeometry();
        else if (GetParam().placement == Placement::Screen)
            rule.centreOver = screen;
        QStringList out;
        std::set<QString> seen;
        // The same finding can come back for every tab page, so each description is kept once.
        const auto add = [&](const QList<LegibilityFinding> &found) {
            for (const LegibilityFinding &f : found)
                if (seen.insert(f.describe()).second)
                    out << f.describe();
        };
        add(kv::test::CheckWindow(window, rule));
        add(kv::test::CheckTexts(window));
        picture(window, QString());
        // Each visible tab widget is walked page by page, texts checked and pictured on each, then
        // its page is restored.
        for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
            if (!tabs->isVisible())
                continue;
            const int current = tabs->currentIndex();
            for (int page = 0; page < tabs->count(); ++page) {
                tabs->setCurrentIndex(page);
                settle();
                add(kv::test::CheckTexts(window));
                picture(window, tabs->objectName() + QString::number(page));
            }
            tabs->setCurrentIndex(current);
        }
        return out;
    }

    void picture(QWidget *window, const QString &part)
    {
        // Pictures are kept only when the variable names a folder.
        const QString dir = qEnvironmentVariable("KV_WINDOW_SHOTS");
        if (dir.isEmpty())
            return;
        const QSize screen = window->screen()->size();
        // E.g. folder shots, a 1920x1080 screen, case Configuration and tab pestana page 2 give
        // shots/1920x1080-Configuration-pestana2.png.
        const QString name = QStringLiteral("%1/%2x%3-%4%5.png")
                                 .arg(dir)
                                 .arg(screen.width())
                                 .arg(screen.height())
                                 .arg(QString::fromLatin1(GetParam().name), part.isEmpty() ? "" : "-" + part);
        window->grab().save(name);
    }

    // Ends with a slash, so file names are appended directly.
    QString folder;
};

TEST_P(WindowLegibility, TextsFitAndStandOut)
{
    // The primary screen size goes into every failure, telling the two screen-size runs apart.
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QStringList findings;
    bool inspected = false;
    GetParam().open(*this, [&](QWidget *window) {
        // Stays false when opening failed before the window reached inspect, e.g. an assertion in
        // opened.
        inspected = true;
        findings = check(window);
    });
    ASSERT_TRUE(inspected);
    // Each finding is its own failure, so all are reported at once.
    for (const QString &f : findings)
        ADD_FAILURE() << GetParam().name << " at " << screen.width() << "x" << screen.height()
                      << ": " << f.toStdString();
}

// Each case opens its window the way the operator does, by menu, button, key, mouse or hook.
const WindowCase kWindows[] = {
    {"MainWindow", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) { inspect(&t.w()); }},
    {"MainWindowWithRelayPanel", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         // The relay panel opens inside the main window, so the main window itself is checked
         // again.
         t.w().menus.mnRelays->trigger();
         WindowLegibility::settle();
         inspect(&t.w());
     }},
    {"LanguageChooser", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.modal([&] { t.program.app.hooks.ShowLanguageChooser(); }, inspect);
     }},
    {"AlarmWarning", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { emit t.w().estado->PanelClick(QStringLiteral("warning")); }, inspect);
     }},
    {"GaugesWindowWithSetUpPanel", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         // Other windows open together with the gauges window; the name picks the one checked.
         t.opened([&] { t.w().hooks.ShowGaugesWindow(); }, inspect, "MDIgauge");
     }},
    {"Configuration", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.modal([&] { t.w().toolButtons.value("tools")->trigger(); }, inspect);
     }},
    {"ConfigurationAdvancedOptions", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.modal([&] { t.w().toolButtons.value("tools")->trigger(); },
                 [&](QWidget *dialog) {
                     auto *tabs = dialog->findChild<QTabWidget *>("pestana");
                     ASSERT_NE(tabs, nullptr);
                     // Page 2 of the configuration tabs, then cmdAdvanced, shows the advanced
                     // options before the check.
                     tabs->setCurrentIndex(2);
                     dialog->findChild<QPushButton *>("cmdAdvanced")->click();
                     WindowLegibility::settle();
                     inspect(dialog);
                 });
     }},
    {"ChannelConfiguration", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.modal([&] { t.w().toolButtons.value("canales")->trigger(); }, inspect);
     }},
    {"AddChannel", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnAddCalcChannel->trigger(); }, inspect);
     }},
    {"PidMonitor", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnPIDmonitor->trigger(); }, inspect);
     }},
    {"OnLineChannels", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnOnline->trigger(); }, inspect);
     }},
    {"Alarms", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnAlarms->trigger(); }, inspect);
     }},
    {"TestProperties", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnProperties->trigger(); }, inspect);
     }},
    {"BoxProperties", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.w().hooks.ShowGaugesWindow();
         WindowLegibility::settle();
         kv::gaugewin::frmGauge *panel = t.program.gauges->panel();
         ASSERT_NE(panel, nullptr);
         ASSERT_FALSE(panel->gauge.isEmpty());
         // Double-clicking the first gauge opens its box properties, so at least one gauge is
         // required.
         t.opened([&] { QTest::mouseDClick(panel->gauge[0], Qt::LeftButton); }, inspect);
     }},
    {"AdvancedConfiguration", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         // Ctrl+F2 is sent to the main window as a real key event.
         t.opened([&] { QTest::keyClick(&t.w(), Qt::Key_F2, Qt::ControlModifier); }, inspect);
     }},
    {"NetworkSettings", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         // Kept hidden in the menu; the window itself still opens from it.
         t.w().menus.mnEthernetConfig->setEnabled(true);
         t.opened([&] { t.w().menus.mnEthernetConfig->trigger(); }, inspect);
     }},
    {"RoadSimulation", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         // The flags are set and the menu's aboutToShow emitted so the menu updates its entries
         // before the road-simulation item is triggered.
         t.program.app.cfg.enable_road_simulation = 1;
         t.program.app.cfg.device_model = 5;
         Q_EMIT t.w().menus.mnOpciones->aboutToShow();
         t.opened([&] { t.w().menus.mnRoadSimul->trigger(); }, inspect);
     }},
    {"RoadSimulationLinearization", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.program.app.cfg.enable_road_simulation = 1;
         t.program.app.cfg.device_model = 5;
         Q_EMIT t.w().menus.mnOpciones->aboutToShow();
         t.opened([&] { t.w().menus.mnRoadSimul->trigger(); },
                  [&](QWidget *window) {
                      // Page 1 of tab1 is shown before the check; check then walks every page of
                      // it anyway.
                      window->findChild<QTabWidget *>("tab1")->setCurrentIndex(1);
                      inspect(window);
                  });
     }},
    {"ThrottleSetUp", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnThrottleConfig->trigger(); }, inspect);
     }},
    {"LoadCellCalibration", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().toolButtons.value("loadcell")->trigger(); }, inspect);
     }},
    {"ConnectionProgress", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.program.linkMachine.hooks.ShowConnecting(); }, inspect);
     }},
    {"PortDetection", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.modal([&] { t.w().menus.mnAuto->trigger(); }, inspect);
     }},
    {"Comments", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         QString text = QStringLiteral("Second gear, 98 RON");
         t.modal([&] { t.w().hooks.frmComment(text); }, inspect);
     }},
    {"About", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.modal([&] { t.w().menus.mnAcerca->trigger(); }, inspect);
     }},
    {"ColumnChooser", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         QHeaderView *header = t.w().grd->horizontalHeader();
         // A right click on the column header's viewport opens the column chooser.
         t.opened([&] { QTest::mousePress(header->viewport(), Qt::RightButton, {}, QPoint(20, 5)); },
                  inspect);
     }},
    {"WarmUpMessage", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.program.run->vermensaje(1); }, inspect);
     }},
    {"AutomaticStart", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.program.app.cfg.automatic_start = 1;
         // Automatic start is switched on before message 2 is shown.
         t.opened([&] { t.program.run->vermensaje(2); }, inspect);
     }},
    {"Histogram", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnHistograma->trigger(); }, inspect);
     }},
    {"ManualScales", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().cmdManual->click(); }, inspect);
     }},
    {"PowerRanges", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().cmdRanges->click(); }, inspect);
     }},
    {"RatioTool", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnRatio->trigger(); }, inspect);
     }},
    // The gear panel folds out below, from where the tool opened.
    {"RatioToolWithGearPanel", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnRatio->trigger(); },
                  [&](QWidget *tool) {
                      // The gear panel folds out of the tool, hence the Own placement.
                      tool->findChild<QPushButton *>("cmdMostrar")->click();
                      WindowLegibility::settle();
                      inspect(tool);
                  });
     }},
    {"WeatherStation", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnWeatherConnect->trigger(); }, inspect);
     }},
    {"ExternalSources", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.w().menus.mnDataSources->setVisible(true);
         t.opened([&] { t.w().menus.mnDataSources->trigger(); }, inspect);
     }},
    {"Sequencer", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnSequencer->trigger(); }, inspect);
     }},
    {"SequencerWithHelp", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnSequencer->trigger(); },
                  [&](QWidget *window) {
                      window->findChild<QTabWidget *>("tabs")->setCurrentIndex(1);
                      window->findChild<QPushButton *>("cmdHelp")->click();
                      WindowLegibility::settle();
                      inspect(window);
                  });
     }},
    {"SequencerPlayback", Placement::Screen,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnSequencer->trigger(); },
                  [&](QWidget *window) {
                      // A 101-row playback file, columns split by semicolons: time i*0.1, speed
                      // 2000+40i, and 100 for rows below 50, else 20; row 50 reads "5;4000;20".
                      const QString path = t.folder + "playback.csv";
                      QFile file(path);
                      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                      for (int i = 0; i <= 100; ++i)
                          file.write(QStringLiteral("%1;%2;%3\n")
                                         .arg(i * 0.1)
                                         .arg(2000 + 40 * i)
                                         .arg(i < 50 ? 100 : 20)
                                         .toLatin1());
                      file.close();
                      window->findChild<QTabWidget *>("tabs")->setCurrentIndex(2);
                      // The file is loaded on the playback page, then settled so its contents are
                      // laid out.
                      ASSERT_TRUE(t.program.sequencer->SeqLoadCSV(path));
                      WindowLegibility::settle();
                      inspect(window);
                  });
     }},
    {"StepTestStatus", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.program.automation->stepTest->hooks.ShowStatus(); }, inspect);
     }},
    {"SequencerStatus", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         // Starting the sequencer shows its status window.
         t.opened([&] { t.program.sequencer->StartSequencer(0); }, inspect);
     }},
    {"PrintPreview", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         t.modal([&] { t.w().toolButtons.value("previo")->trigger(); }, inspect);
     }},
    {"PrintColumns", Placement::Own,
     [](WindowLegibility &t, const auto &inspect) {
         t.modal([&] { t.w().toolButtons.value("tools")->trigger(); },
                 [&](QWidget *dialog) {
                     // A modal inside a modal: the configuration dialog's callback opens the
                     // print-columns dialog and checks it, then the outer callback closes the
                     // configuration dialog.
                     WindowLegibility::modal(
                         [&] { dialog->findChild<QPushButton *>("cmdPrintColumns")->click(); },
                         inspect);
                 });
     }},
    {"Tools", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { QTest::keyClick(&t.w(), Qt::Key_F1, Qt::ControlModifier); }, inspect);
     }},
    {"OBDII", Placement::Owner,
     [](WindowLegibility &t, const auto &inspect) {
         t.opened([&] { t.w().menus.mnOBDII->trigger(); }, inspect);
     }},
};

// Each test takes its case's name, so names must be unique and may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Windows, WindowLegibility, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
