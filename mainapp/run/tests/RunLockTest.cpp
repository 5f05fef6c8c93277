// The commands a recording locks, against the bench simulator: every entry
// of every menu opened during the run, of the toolbar and of the chart's
// pop-up is off, whatever changed meanwhile; a road
// table transfer and the status panels' windows are refused; the end of the
// run gives every command back.
#include "BenchRun.h"
#include "LineErrorsTold.h"

#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/auxsources/tests/ObdProgramTest.h"
#include "mainapp/controllerwin/TableTransfer.h"
#include "mainapp/controllerwin/frmPIDConfiguration.h"
#include "mainapp/controllerwin/frmRoadSimul.h"
#include "mainapp/devicelink/Relays.h"
#include "mainapp/devicelink/frmPIDMonitor.h"
#include "mainapp/gauges/Alarms.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/mainwindow/RelayPanel.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/run/frmMessage.h"
#include "mainapp/setup/frmTestData.h"

#include "RecordedTest.h"
#include "ShownWindow.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWidgetAction>

namespace kv::run::test
{
namespace
{

class RunLock : public BenchRun
{
protected:
    explicit RunLock(int model = 4)
    {
        store("main", "enable_road_simulation", "1");
        store("roadsimul", "valve_file",
              QString::fromStdString(home.writeFile("valve.txt", "0,0,0,0\r\n10,40,.01,0\r\n"
                                                                 "20,80,.02,0\r\n")));
        store("OBDII", "COM", "1000"); // the OBD-II library's own simulation
        kv::benchsim::Config config;
        config.model = model;
        begin(config);
        pinAutomaticStop();
        w().resize(1200, 800); // every menu title shows in the bar
        w().show();
    }
    ~RunLock() override { kv::auxsources::test::ReleaseObd(program); }

    // Every command the operator reaches from the menu bar (through each
    // submenu, with the entries built as it opens) and from the toolbar, but
    // the start button, found as the operator finds them.
    QList<QAction *> commands()
    {
        QList<QAction *> all;
        for (QAction *title : w().menuBar()->actions())
            if (title->menu())
                walk(title->menu(), all);
        for (QAction *a : w().tool->actions())
            if (!a->isSeparator() && !qobject_cast<QWidgetAction *>(a))
                all << a;
        all.removeAll(w().menus.mnRun);
        all.removeAll(w().toolButtons.value(QStringLiteral("run")));
        return all;
    }
    static void walk(QMenu *menu, QList<QAction *> &out)
    {
        emit menu->aboutToShow();
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            if (a->menu())
                walk(a->menu(), out);
            else
                out << a;
        }
    }
    static QStringList namesOf(const QList<QAction *> &actions, bool on)
    {
        QStringList out;
        for (QAction *a : actions)
            if (a->isVisible() && a->isEnabled() == on)
                out << a->objectName() + " " + a->text();
        return out;
    }
    // The shown commands whose enabled state is `on`, by name and caption
    // (a hidden entry is never enabled).
    QStringList commandsThatAre(bool on) { return namesOf(commands(), on); }
    // The shown entries of the chart's pop-up, opened by a right click on
    // the plot, whose enabled state is `on` (read while it is open: its
    // entries are built as it opens).
    QStringList chartPopupEntriesThatAre(bool on, int &shown)
    {
        QStringList out;
        shown = 0;
        QTimer::singleShot(0, [&] {
            if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                QList<QAction *> entries;
                walk(menu, entries);
                shown = int(namesOf(entries, true).size() + namesOf(entries, false).size());
                out = namesOf(entries, on);
                menu->close();
            }
        });
        kv::chart::KVView38 &chart = *w().oGraphs;
        QTest::mouseClick(&chart, Qt::RightButton, {}, QPoint(chart.ox() + 20, 20));
        return out;
    }
    // Opens `menu` by a click on its title in the menu bar.
    void open(QMenu *menu)
    {
        QMenuBar *bar = w().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible());
    }
    // The warning box the program closes itself, while it shows.
    static QMessageBox *shownBox(const QString &text)
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible() && box->text() == text)
                return box;
        return nullptr;
    }
    // Parameter writes (their keys) other than the table's and protected
    // mode's, and letters (their bytes), while the table of `key` went to
    // the simulator.
    std::vector<int> keysWithin(int key) const
    {
        const auto &all = sim->sim().commands();
        std::size_t first = all.size(), last = 0;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].command.kind == Command::Kind::ParamWrite && all[i].command.bytes[0] == key) {
                first = std::min(first, i);
                last = i;
            }
        std::vector<int> keys;
        for (std::size_t i = first; i < last; ++i) {
            const Command &c = all[i].command;
            if ((c.kind == Command::Kind::ParamWrite && c.bytes[0] != key &&
                 c.bytes[0] != kv::chart::CTRL_SECURE_MODE) ||
                c.kind == Command::Kind::Letter)
                keys.push_back(c.bytes[0]);
        }
        return keys;
    }
    kv::controllerwin::frmRoadSimul *roadWindow()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *road = dynamic_cast<kv::controllerwin::frmRoadSimul *>(top))
                return road;
        return nullptr;
    }
    // Opens the road simulation window from the Options menu.
    void openRoadWindow()
    {
        ASSERT_NO_FATAL_FAILURE(open(w().menus.mnOpciones));
        QMenu *options = w().menus.mnOpciones;
        QTest::mouseClick(options, Qt::LeftButton, {},
                          options->actionGeometry(w().menus.mnRoadSimul).center());
        ASSERT_NE(roadWindow(), nullptr);
    }
};

// The bench a new user gets: its reports carry a check byte.
class BundledRunLock : public RunLock
{
protected:
    BundledRunLock() : RunLock(5) {}
};

TEST_F(RunLock, EveryMenuOpenedDuringARecordingFindsTheCommandsOff)
{
    kv::auxsources::OBDII &obd = program.obd->link;
    ASSERT_TRUE(kv::test::waitUntil([&] { return obd.ready(); }, 8000));
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    // The road simulation window, opened before the run, stays open.
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();

    const QStringList onBefore = commandsThatAre(true);

    press();
    ASSERT_TRUE(s.run.test_running);
    QApplication::setActiveWindow(&w()); // the operator comes back to the main window
    run(200);
    sim->sim().startInertialRun(8500);
    // The adapter's link ends meanwhile, as a lost vehicle ends it: the run
    // timer shows the new state.
    obd.CerrarOBD();
    obd.flush();
    ASSERT_EQ(program.obdBridge.Get_State(), 0);
    run(kRunTimerMs * 2);

    // Each menu of the bar, opened as the operator opens it.
    for (QAction *title : w().menuBar()->actions()) {
        QMenu *menu = title->menu();
        if (menu == nullptr || !title->isVisible())
            continue;
        SCOPED_TRACE(menu->title().toStdString());
        ASSERT_NO_FATAL_FAILURE(open(menu));
        const QStringList on = commandsThatAre(true);
        EXPECT_TRUE(on.isEmpty()) << "on with the menu open: " << on.join(", ").toStdString();
        kv::test::SaveShot(*menu, "run-lock-" + menu->objectName());
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_FALSE(menu->isVisible());
    }
    EXPECT_TRUE(w().menus.mnRun->isEnabled()) << "the start button stays";
    EXPECT_TRUE(w().toolButtons.value(QStringLiteral("run"))->isEnabled());
    // Nothing on the toolbar, its buttons and boxes included, can be clicked.
    for (QAction *a : w().tool->actions()) {
        if (QWidget *item = w().tool->widgetForAction(a); item && !a->isSeparator()) {
            EXPECT_FALSE(item->isVisible() && item->isEnabled()) << item->objectName().toStdString();
        }
    }
    // The chart's pop-up, built as it opens: its entries are off too.
    int shown = 0;
    const QStringList popupOn = chartPopupEntriesThatAre(true, shown);
    ASSERT_GT(shown, 0) << "the chart's pop-up opened with entries";
    EXPECT_TRUE(popupOn.isEmpty()) << "on in the chart's pop-up: " << popupOn.join(", ").toStdString();

    // The road table's transfer is refused: the controller's bytes stay
    // with the recording.
    const std::int32_t rows = s.rows.sample_pos;
    asked.clear();
    QTest::mouseClick(road->cmdSendRoad, Qt::LeftButton);
    EXPECT_FALSE(road->transfer->running());
    EXPECT_FALSE(bool(program.link.streamOwner));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith("the tables cannot be sent or verified now."))
        << asked[0].toStdString();
    run(500);
    EXPECT_TRUE(paramWrites(kv::chart::CTRL_SECURE_MODE).empty());
    EXPECT_TRUE(paramWrites(kv::chart::CTRL_ROAD_TABLE).empty());
    EXPECT_GT(s.rows.sample_pos, rows + 10) << "samples go on";

    // A click on a status panel is its entry's: it opens nothing either.
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened << modal->metaObject()->className();
            modal->close();
        }
    });
    closer.start(5);
    const QWidgetList before = QApplication::topLevelWidgets();
    for (const char *key : {"connect", "weather", "OBDII"}) {
        QLabel *panel = w().estado->panel(QString::fromLatin1(key));
        ASSERT_NE(panel, nullptr) << key;
        ASSERT_TRUE(panel->isVisible()) << key;
        QTest::mouseClick(panel, Qt::LeftButton);
    }
    closer.stop();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!before.contains(top) && top->isVisible())
            opened << top->metaObject()->className();
    EXPECT_TRUE(opened.isEmpty()) << "opened by a panel: " << opened.join(", ").toStdString();

    // The end of the run gives back every command that was on before it.
    ASSERT_TRUE(run(20000, [&] { return !s.run.test_running; }));
    const QStringList onAfter = commandsThatAre(true);
    QStringList off;
    for (const QString &name : onBefore)
        if (!onAfter.contains(name))
            off << name;
    EXPECT_TRUE(off.isEmpty()) << "still off after the run: " << off.join(", ").toStdString();
    road->close();
}

// The menus a right-click opens during a recording, built as they open,
// offer nothing: the chart's tests and channels, its axis channels and the
// grid's columns are off like every other command.
TEST_F(RunLock, MenusBuiltDuringARecordingComeOff)
{
    arm();
    press();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(s.run.test_running);
    run(500);
    kv::chart::KVView38 &chart = *w().oGraphs;
    QHeaderView *header = w().grd->horizontalHeader();
    const struct {
        const char *what;
        QWidget *widget;
        QPoint at;
    } cases[] = {
        {"chart", &chart, QPoint(chart.ox() + 40, 40)},
        {"axis", &chart, QPoint(chart.ox() / 2, 40)},
        {"columns", header->viewport(), QPoint(20, 5)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QStringList offered, on;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction *a : menu->actions())
                if (a->isVisible() && !a->isSeparator()) {
                    offered << a->text();
                    if (a->isEnabled())
                        on << a->text();
                }
            kv::test::SaveShot(*menu, QStringLiteral("run-lock-popup-") + QLatin1String(c.what));
            menu->close();
        });
        closer.start(5);
        QTest::mouseClick(c.widget, Qt::RightButton, {}, c.at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !offered.isEmpty(); }, kv::test::generousMs(1000)));
        closer.stop();
        EXPECT_GT(offered.size(), 1) << offered.join(", ").toStdString();
        EXPECT_TRUE(on.isEmpty()) << "on during the run: " << on.join(", ").toStdString();
    }
}

// A road table transfer started before the run keeps the controller's
// bytes until it ends: Start is held back with one message, however often
// it is pressed meanwhile, and the test starts by itself once the transfer
// has ended, as the message says.
TEST_F(RunLock, StartHeldByATableTransferRecordsOnceItHasEnded)
{
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    QTest::mouseClick(road->cmdSendRoad, Qt::LeftButton);
    ASSERT_TRUE(road->transfer->running());

    asked.clear();
    w().menus.mnRun->trigger(); // at once: the transfer waits for its first acknowledgement
    EXPECT_FALSE(s.run.test_running) << "no recording shares the stream";
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith("A table transfer is running: the test starts once it has ended."))
        << asked[0].toStdString();
    EXPECT_TRUE(road->transfer->running()) << "the transfer goes on";
    press(); // pressed again while it runs: nothing more is said
    EXPECT_FALSE(s.run.test_running);
    EXPECT_EQ(asked.size(), 1) << asked.join('\n').toStdString();

    ASSERT_TRUE(run(20000, [&] { return s.run.test_running; })) << "started after the transfer";
    EXPECT_EQ(road->lblstate->text(), "OK!");
    EXPECT_EQ(paramWrites(kv::chart::CTRL_ROAD_TABLE).size(), 16u) << "the marker and 15 values";
    EXPECT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
    road->close();
}

// Armed, Start pressed while either table goes out: the test begins with
// the rows received after the transfer. The stream the transfer held is a
// gap no row bridges; the line had no error, and the end says none.
TEST_F(BundledRunLock, AStartHeldByATransferBeginsWithTheRowsAfterIt)
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    arm();
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    for (QPushButton *send : {road->cmdSendBrake, road->cmdSendRoad}) {
        SCOPED_TRACE(send->objectName().toStdString());
        if (!s.windows.gauges_open)
            arm();
        road->transfer->Timer1_Timer();
        send->click();
        ASSERT_TRUE(road->transfer->running());
        run(200);
        w().menus.mnRun->trigger();
        ASSERT_FALSE(s.run.test_running);
        asked.clear();
        ASSERT_TRUE(run(60000, [&] { return s.run.test_running; })) << "started after the transfer";
        EXPECT_EQ(road->lblstate->text(), "OK!");
        const std::int64_t startedAt = clock.nowMs();
        run(2000);
        const std::int64_t stoppedAt = clock.nowMs();
        press();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        EXPECT_EQ(program.link.decoder.shared.count_k, 0);
        EXPECT_EQ(s.rows.count_dminus, 0);
        EXPECT_FALSE(std::any_of(asked.begin(), asked.end(), kv::run::test::namesLineErrors))
            << asked.join('\n').toStdString();
        const int length = w().tests.TextMatrix(1, 31).toInt() - app().cfg.post_count;
        EXPECT_NEAR((length - 50) * 20, stoppedAt - startedAt, 60) << "no row bridges the transfer";
        run(1000);
    }
    road->close();
}

// Armed, the brake map goes out alone: the keep-alive stays out of it and
// the operator's throttle key, which would open the throttle, is refused in
// the status bar.
TEST_F(RunLock, ABrakeMapSentWhileArmedCarriesNothingElse)
{
    arm();
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
    ASSERT_TRUE(road->transfer->running());
    run(2500); // two keep-alive ticks
    QTest::keyClick(&w(), Qt::Key_F9);
    EXPECT_TRUE(w().estado->text(QStringLiteral("comment"))
                    .startsWith("A table transfer is running: nothing else goes to the controller"))
        << w().estado->text(QStringLiteral("comment")).toStdString();
    kv::test::SaveShot(w(), "key-refused-during-a-transfer");
    ASSERT_TRUE(run(60000, [&] { return !road->transfer->running(); }));
    run(1500);
    EXPECT_EQ(road->lblstate->text(), "OK!");
    EXPECT_EQ(paramWrites(kv::chart::CTRL_BRAKE_TABLE).size(), 769u) << "the marker and 768 values";
    EXPECT_EQ(keysWithin(kv::chart::CTRL_BRAKE_TABLE), std::vector<int>{});
    EXPECT_TRUE(paramWrites(kv::chart::CTRL_THR1).empty()) << "the refused key's throttle";
    road->close();
}

// What closes the bench during a table transfer: F9's closed throttle, the
// disarm's closed throttle, an alarm's closed throttle, F9 with a start
// held by the transfer; what waits for its end: the operator's run of a
// sequence, a relay's own off-timer, a disarm with the throttle closed, the
// PID windows' firmware-version request; and what cuts it: the link lost,
// the program closed.
enum class Closer {
    F9,
    Stop,
    Alarm,
    SequenceStart,
    F9HeldStart,
    RelayTimer,
    Disarm,
    PidConfigVersion,
    PidMonitorVersion,
    Loss,
    Exit
};
struct TransferCase {
    Closer closer;
    bool brakeMap;
    // The table's writes (its marker and values) the controller has when
    // the link is lost or the program closes.
    int atWrites = 0;
    bool gaugesKept = false;
    // The throttle opened by F9 before the transfer.
    bool throttleOpen = false;
};

std::string transferCaseName(const TransferCase &c)
{
    static const char *const closers[] = {"F9",
                                          "Stop",
                                          "Alarm",
                                          "SequenceStart",
                                          "F9HeldStart",
                                          "RelayTimer",
                                          "Disarm",
                                          "PidConfigVersion",
                                          "PidMonitorVersion",
                                          "Loss",
                                          "Exit"};
    return std::string(closers[int(c.closer)]) +
           (c.atWrites > 0 ? "At" + std::to_string(c.atWrites) : std::string()) +
           (c.brakeMap ? "_BrakeMap" : "_RoadTable") + (c.gaugesKept ? "_GaugesKept" : "") +
           (c.throttleOpen ? "_ThrottleOpen" : "");
}

class ClosingDuringATransfer : public RunLock, public ::testing::WithParamInterface<TransferCase>
{
protected:
    // Starts the case's transfer and lets it run until the controller has
    // the case's writes of it.
    void sendUntilCut(kv::controllerwin::frmRoadSimul *&road)
    {
        const TransferCase c = GetParam();
        kv::devicelink::DeviceLinkState &s = program.link.state;
        if (c.gaugesKept) {
            ASSERT_NO_FATAL_FAILURE(arm());
        } else {
            ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
        }
        if (c.throttleOpen) {
            QApplication::setActiveWindow(&w());
            QTest::keyClick(&w(), Qt::Key_F9);
            run(500);
            ASSERT_EQ(sim->sim().params().value(key::kThrottle), 100);
        }
        ASSERT_NO_FATAL_FAILURE(openRoadWindow());
        road = roadWindow();
        QTest::mouseClick(c.brakeMap ? road->cmdSendBrake : road->cmdSendRoad, Qt::LeftButton);
        ASSERT_TRUE(run(60000, [&] { return int(paramWrites(tableKey()).size()) >= c.atWrites; }));
        ASSERT_TRUE(road->transfer->running());
        asked.clear();
    }
    int tableKey() const
    {
        return GetParam().brakeMap ? kv::chart::CTRL_BRAKE_TABLE : kv::chart::CTRL_ROAD_TABLE;
    }
    QString tableName() const
    {
        return GetParam().brakeMap ? QStringLiteral("brake map") : QStringLiteral("road table");
    }
    // The operator is told once that the table was cut by `cause` after the
    // values the controller acknowledged, of all of them, and holds a mix.
    void toldOfAMix(const QString &cause)
    {
        const QStringList told = asked.filter("The " + tableName() + " was not sent whole: " +
                                              cause + " after ");
        ASSERT_EQ(told.size(), 1) << asked.join('\n').toStdString();
        const int values = GetParam().brakeMap ? 768 : 15;
        const int held = int(paramWrites(tableKey()).size()) - 1;
        const QRegularExpressionMatch m =
            QRegularExpression(" after ([0-9]+) of " + QString::number(values) +
                               " values\\. The controller now holds a mix of the new " +
                               tableName() + " and the one it held before: Send it again\\.$")
                .match(told[0]);
        ASSERT_TRUE(m.hasMatch()) << told[0].toStdString();
        EXPECT_TRUE(m.captured(1).toInt() == held || m.captured(1).toInt() == held - 1)
            << told[0].toStdString() << " (the controller has " << held << ")";
    }
    void loseTheLink();
    void closeTheProgram();
};

// The link lost a while into a transfer: the transfer ends, the operator is
// told the controller holds a mix, and once the controller is back and has
// sent its parameter frame protected mode goes off, and nothing else; the
// bench holds that 10 s on.
void ClosingDuringATransfer::loseTheLink()
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    kv::controllerwin::frmRoadSimul *road = nullptr;
    ASSERT_NO_FATAL_FAILURE(sendUntilCut(road));
    sim->sim().setLinkLost(true);
    if (GetParam().brakeMap) {
        // The transfer's timer ticks before the loss is judged: its value
        // timed out, its end went into the silence. (Not ticked, the road
        // table's transfer still runs as the loss is judged.)
        run(600);
        road->transfer->tmrTransfer_Timer();
        EXPECT_EQ(road->lblstate->text(), "Timeout");
        EXPECT_NE(s.link.connected, 0) << "the loss not judged yet";
    }
    ASSERT_TRUE(run(5000, [&] { return s.link.connected == 0; })) << "the loss is seen";
    EXPECT_FALSE(road->transfer->running());
    run(3000);
    EXPECT_EQ(sim->sim().params().value(key::kSecureMode), 0x15A) << "still protected";
    sim->sim().setLinkLost(false);
    const std::size_t back = sim->sim().commands().size();
    ASSERT_TRUE(run(20000, [&] { return s.link.connected != 0 && s.link.link_state >= 3; }))
        << "the link returns";
    run(10000);
    std::string letters;
    std::vector<std::pair<int, int>> writes;
    std::size_t asked = 0, off = 0;
    for (std::size_t i = back; i < sim->sim().commands().size(); ++i) {
        const Command &x = sim->sim().commands()[i].command;
        if (x.kind == Command::Kind::Letter) {
            letters += char(x.bytes[0]);
            asked = x.bytes[0] == '&' && asked == 0 ? i : asked;
        } else {
            writes.push_back({x.bytes[0], x.bytes[1] + 256 * x.bytes[2]});
            off = i;
        }
    }
    EXPECT_EQ(writes, (std::vector<std::pair<int, int>>{{kv::chart::CTRL_SECURE_MODE, 0x5A}}))
        << "protected mode off, and nothing of the table";
    EXPECT_LT(asked, off) << "once the frame was asked for";
    EXPECT_EQ(letters.find_first_not_of("SCV&R"), std::string::npos) << letters;
    EXPECT_EQ(sim->sim().params().value(key::kSecureMode), 0x5A);
    EXPECT_EQ(sim->sim().params().value(key::kThrottle), 0);
    toldOfAMix(QStringLiteral("the link to the controller was lost"));
    road->close();
}

// The program closed by File › Exit a while into a transfer, the gauges
// kept open or not, the throttle open or not: the close ends the transfer
// before the port closes (protected mode off, then the throttle and the
// stop's "S"), the throttle closes before any "S", nothing follows the last
// "S", and the operator is told, while the port is still open, that the
// controller holds a mix. The bench 10 s on is out of protected mode, its
// throttle closed, its stream stopped.
void ClosingDuringATransfer::closeTheProgram()
{
    kv::controllerwin::frmRoadSimul *road = nullptr;
    ASSERT_NO_FATAL_FAILURE(sendUntilCut(road));
    std::vector<Command> sent;
    ASSERT_NO_FATAL_FAILURE(exitForGood(sent));
    EXPECT_FALSE(w().isVisible());
    const auto first = [&sent](const std::function<bool(const Command &)> &is) {
        return std::size_t(std::find_if(sent.begin(), sent.end(), is) - sent.begin());
    };
    const auto value = [](const Command &x) { return x.bytes[1] + 256 * x.bytes[2]; };
    const std::size_t off = first([&](const Command &x) {
        return x.kind == Command::Kind::ParamWrite && x.bytes[0] == kv::chart::CTRL_SECURE_MODE &&
               value(x) == 0x5A;
    });
    const std::size_t thr0 = first([&](const Command &x) {
        return x.kind == Command::Kind::ParamWrite && x.bytes[0] == kv::chart::CTRL_THR1 &&
               value(x) == 0;
    });
    const std::size_t stop = first(
        [](const Command &x) { return x.kind == Command::Kind::Letter && x.bytes[0] == 'S'; });
    ASSERT_LT(off, sent.size()) << "protected mode off";
    EXPECT_LT(off, stop) << "before the close's \"S\"";
    if (GetParam().throttleOpen) {
        EXPECT_LT(off, thr0) << "the transfer ends first";
        EXPECT_LT(thr0, stop) << "the throttle closes before any \"S\"";
    }
    for (std::size_t i = off + 1; i < sent.size(); ++i) {
        EXPECT_FALSE(sent[i].kind == Command::Kind::ParamWrite && sent[i].bytes[0] == tableKey())
            << "the transfer's frames stop";
    }
    EXPECT_FALSE(sim->sim().streaming());
    toldOfAMix(QStringLiteral("a command that stops the bench ended its transfer"));
}

// What waits for the transfer's end.
bool waits(Closer closer)
{
    return closer == Closer::SequenceStart || closer == Closer::RelayTimer ||
           closer == Closer::Disarm || closer == Closer::PidConfigVersion ||
           closer == Closer::PidMonitorVersion;
}

// A closing command ends the transfer at once (protected mode off, the
// operator told the table was not sent whole, and, once values went, that
// the controller holds a mix and Send must be redone) and then goes out;
// the transfer's frames stop, and a start it held is dropped, as the
// operator is told. What waits (a sequence's start is refused; a relay's
// off-timer, a disarm's "S", a window's "S") leaves the transfer to its end
// and then goes out. Every command the controller gets from that moment is
// checked, and the bench 10 s later.
TEST_P(ClosingDuringATransfer, EndsItOrWaits)
{
    const TransferCase c = GetParam();
    if (c.closer == Closer::Loss) {
        loseTheLink();
        return;
    }
    if (c.closer == Closer::Exit) {
        closeTheProgram();
        return;
    }
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const int tableKey = c.brakeMap ? kv::chart::CTRL_BRAKE_TABLE : kv::chart::CTRL_ROAD_TABLE;
    const bool opened = c.closer == Closer::F9 || c.closer == Closer::Stop ||
                        c.closer == Closer::Alarm || c.closer == Closer::F9HeldStart;
    if (!opened) {
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    }
    if (c.closer == Closer::Disarm)
        arm();
    if (opened) {
        arm();
        QApplication::setActiveWindow(&w());
        QTest::keyClick(&w(), Qt::Key_F9); // the throttle wide open
        run(500);
        ASSERT_EQ(sim->sim().params().value(key::kThrottle), 100);
    }
    if (c.closer == Closer::RelayTimer) {
        w().fraRelay->chkRelay[3]->click(); // Fan1, on its timer
        run(500);
        ASSERT_EQ(sim->sim().params().value(kv::chart::CTRL_RELAYS), 8);
    }
    QPointer<QWidget> window;
    if (c.closer == Closer::PidConfigVersion) {
        QKeyEvent ctrlF2(QEvent::KeyPress, Qt::Key_F2, Qt::ControlModifier);
        QApplication::sendEvent(&w(), &ctrlF2);
        window = kv::test::ShownWindow<kv::controllerwin::frmPIDConfiguration>();
        ASSERT_NE(window, nullptr);
        run(1500);
    }
    if (c.closer == Closer::PidMonitorVersion) {
        w().menus.mnPIDmonitor->trigger();
        window = kv::test::ShownWindow<kv::devicelink::frmPIDMonitor>();
        ASSERT_NE(window, nullptr);
        run(1500);
    }
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    QTest::mouseClick(c.brakeMap ? road->cmdSendBrake : road->cmdSendRoad, Qt::LeftButton);
    ASSERT_TRUE(road->transfer->running());
    // Values went to the brake map before F9 with a held start.
    run(c.closer == Closer::F9HeldStart && c.brakeMap ? 1000 : 2 * kTickMs);
    ASSERT_TRUE(road->transfer->running());
    const int testsBefore = app().chart->testcount();
    if (c.closer == Closer::F9HeldStart) {
        w().menus.mnRun->trigger();
        ASSERT_FALSE(s.run.test_running);
        ASSERT_EQ(asked.filter("the test starts once it has ended").size(), 1)
            << asked.join('\n').toStdString();
    }
    const std::size_t from = sim->sim().commands().size();
    asked.clear();
    switch (c.closer) {
    case Closer::F9:
    case Closer::F9HeldStart:
        QApplication::setActiveWindow(&w());
        QTest::keyClick(&w(), Qt::Key_F9);
        break;
    case Closer::Stop:
    case Closer::Disarm:
        program.gauges->CloseGaugesWindow();
        break;
    case Closer::Alarm:
        program.gauges->env.alarms.AlarmAction(2, -1);
        break;
    case Closer::SequenceStart: {
        w().menus.mnSequencer->trigger();
        kv::automation::frmSequencer *win = program.sequencer->window();
        ASSERT_NE(win, nullptr);
        win->tabs->setCurrentIndex(0);
        win->tbRun->trigger();
        break;
    }
    case Closer::RelayTimer:
        program.relays.relay_off_at[3] = clock.nowMs(); // its time is up
        program.relays.RelayTimers();
        EXPECT_TRUE(w().fraRelay->chkRelay[3]->isChecked()) << "Fan1 on until it goes off";
        break;
    case Closer::PidConfigVersion:
        QTest::mouseClick(
            kv::test::ShownWindow<kv::controllerwin::frmPIDConfiguration>()->cmdVersion,
            Qt::LeftButton);
        break;
    case Closer::PidMonitorVersion:
        kv::test::ShownWindow<kv::devicelink::frmPIDMonitor>()->lblFW_ver_Click();
        break;
    case Closer::Loss:
    case Closer::Exit:
        break; // cut on their own course, above
    }
    const std::vector<std::pair<int, int>> secureOff = {{kv::chart::CTRL_SECURE_MODE, 0x5A}};
    if (waits(c.closer)) {
        EXPECT_FALSE(program.sequencer->seq_running());
        EXPECT_TRUE(road->transfer->running()) << "the transfer goes on";
        ASSERT_TRUE(run(60000, [&] { return !road->transfer->running(); }));
        EXPECT_EQ(road->lblstate->text(), "OK!");
        EXPECT_EQ(paramWrites(tableKey).size(), c.brakeMap ? 769u : 16u);
        EXPECT_EQ(keysWithin(tableKey), std::vector<int>{});
    } else {
        EXPECT_FALSE(road->transfer->running()) << "ended at once";
        EXPECT_EQ(road->lblstate->text(), "Stopped");
    }
    run(10000);
    // Every command from the transfer's end on (values on their way as the
    // key was delivered may go before it): protected mode off, then the
    // closing command; after it, only protected mode off again as the
    // overlay goes.
    const auto &all = sim->sim().commands();
    std::size_t endAt = from;
    while (!waits(c.closer) && endAt < all.size() &&
           !(all[endAt].command.kind == Command::Kind::ParamWrite &&
             all[endAt].command.bytes[0] == kv::chart::CTRL_SECURE_MODE))
        ++endAt;
    for (std::size_t i = from; i < endAt; ++i) {
        EXPECT_TRUE(all[i].command.kind == Command::Kind::ParamWrite &&
                    all[i].command.bytes[0] == tableKey)
            << "before the transfer's end: " << int(all[i].command.bytes[0]);
    }
    std::vector<std::pair<int, int>> writes;
    std::string letters;
    for (std::size_t i = endAt; i < all.size(); ++i) {
        const Command &x = all[i].command;
        // The keep-alive aside, which goes on once the stream is free.
        if (x.kind == Command::Kind::Letter && x.bytes[0] != 'R')
            letters += char(x.bytes[0]);
        else if (x.kind == Command::Kind::ParamWrite && x.bytes[0] != tableKey)
            writes.push_back({x.bytes[0], x.bytes[1] + 256 * x.bytes[2]});
    }
    const std::string readBack = c.brakeMap ? "L" : "K";
    if (waits(c.closer)) {
        // The transfer's own frames, its read-back request and its end;
        // what waited goes out after them.
        const std::string waited =
            c.closer == Closer::Disarm                                                      ? "S"
            : c.closer == Closer::PidConfigVersion || c.closer == Closer::PidMonitorVersion ? "SV"
                                                                                            : "";
        EXPECT_EQ(letters, readBack + waited);
        std::vector<std::pair<int, int>> others;
        for (const auto &w : writes)
            if (w.first != kv::chart::CTRL_SECURE_MODE)
                others.push_back(w);
        EXPECT_EQ(others, (c.closer == Closer::RelayTimer
                               ? std::vector<std::pair<int, int>>{{kv::chart::CTRL_RELAYS, 0}}
                               : std::vector<std::pair<int, int>>{}))
            << "no phase of a sequence";
        EXPECT_EQ(sim->sim().params().value(key::kMode), 0);
        if (c.closer == Closer::SequenceStart) {
            ASSERT_EQ(asked.filter("the sequence cannot start").size(), 1)
                << asked.join('\n').toStdString();
        }
        EXPECT_EQ(sim->sim().params().value(kv::chart::CTRL_RELAYS), 0);
        if (c.closer == Closer::Disarm) {
            EXPECT_FALSE(sim->sim().streaming());
        }
        EXPECT_TRUE(asked.filter("not sent whole").isEmpty()) << asked.join('\n').toStdString();
        if (window)
            window->close();
        road->close();
        return;
    }
    // The disarmed gauges close the throttle too.
    std::vector<std::pair<int, int>> expected = secureOff;
    expected.push_back({kv::chart::CTRL_THR1, 0});
    ASSERT_GE(writes.size(), expected.size());
    EXPECT_EQ(std::vector(writes.begin(), writes.begin() + std::ptrdiff_t(expected.size())),
              expected);
    for (std::size_t i = expected.size(); i < writes.size(); ++i) {
        EXPECT_EQ(writes[i], secureOff[0]) << "after the closing command";
    }
    std::size_t tableAfter = 0;
    for (std::size_t i = endAt; i < all.size(); ++i)
        tableAfter +=
            all[i].command.kind == Command::Kind::ParamWrite && all[i].command.bytes[0] == tableKey;
    EXPECT_EQ(tableAfter, 0u) << "the transfer's frames stop";
    EXPECT_EQ(letters, c.closer == Closer::Stop ? "S" : "");
    const QStringList told = asked.filter(c.brakeMap ? "The brake map was not sent whole"
                                                     : "The road table was not sent whole");
    EXPECT_EQ(told.size(), 1) << asked.join('\n').toStdString();
    if (c.closer == Closer::F9HeldStart) {
        // The start it held is dropped, and the operator told so; nothing
        // records.
        EXPECT_FALSE(s.run.test_running);
        EXPECT_EQ(asked
                      .filter("A command that stops the bench ended the table transfer: the "
                              "test that waited for it does not start.")
                      .size(),
                  1)
            << asked.join('\n').toStdString();
        EXPECT_EQ(app().chart->testcount(), testsBefore) << "no test added";
        if (c.brakeMap && told.size() == 1) {
            EXPECT_TRUE(told[0].contains(QRegularExpression(
                "ended its transfer after [1-9][0-9]* of 768 values\\. The controller now holds a "
                "mix of the new brake map and the one it held before: Send it again\\.")))
                << told[0].toStdString();
        }
    }
    // The bench 10 s on: out of protected mode, the throttle closed or the
    // stream stopped.
    EXPECT_EQ(sim->sim().params().value(key::kSecureMode), 0x5A);
    if (c.closer == Closer::Stop) {
        EXPECT_FALSE(sim->sim().streaming());
    } else {
        EXPECT_EQ(sim->sim().params().value(key::kThrottle), 0);
    }
    road->close();
}

INSTANTIATE_TEST_SUITE_P(
    Bench, ClosingDuringATransfer, ::testing::ValuesIn([] {
        std::vector<TransferCase> cases;
        for (const Closer closer : {Closer::F9, Closer::Stop, Closer::Alarm, Closer::SequenceStart,
                                    Closer::F9HeldStart, Closer::RelayTimer, Closer::Disarm,
                                    Closer::PidConfigVersion, Closer::PidMonitorVersion})
            for (const bool brakeMap : {true, false})
                cases.push_back({closer, brakeMap});
        // The link lost, or the program closed, a while into the transfer.
        for (const int writes : {100, 400})
            cases.push_back({Closer::Loss, true, writes});
        cases.push_back({Closer::Loss, false, 8});
        for (const bool kept : {false, true})
            for (const bool throttleOpen : {false, true}) {
                cases.push_back({Closer::Exit, true, 100, kept, throttleOpen});
                cases.push_back({Closer::Exit, false, 8, kept, throttleOpen});
            }
        return cases;
    }()),
    [](const auto &info) { return transferCaseName(info.param); });

// Cancel at the save question after the close cut a brake map and closed
// the throttle F9 had opened: the bench stays as the close left it (out of
// protected mode, the throttle closed), the status bar says what the close
// had done, and the windows it did not close stay: with the gauges kept,
// the gauges window with its set-up panel; not kept, the run is disarmed as
// the stop disarms it.
class CancelledClose : public RunLock, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CancelledClose, SaysWhatTheCloseDidAndKeepsTheWindows)
{
    const bool kept = GetParam();
    app().cfg.keep_gauges = kept ? 1 : 0;
    kv::test::AddRecordedTest(*app().chart, w().tests, "TEST_001", 50); // not saved
    arm();
    QApplication::setActiveWindow(&w());
    QTest::keyClick(&w(), Qt::Key_F9);
    run(500);
    ASSERT_EQ(sim->sim().params().value(key::kThrottle), 100);
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
    ASSERT_TRUE(run(60000, [&] { return paramWrites(kv::chart::CTRL_BRAKE_TABLE).size() >= 100; }));
    ASSERT_TRUE(road->transfer->running());
    QString saveQuestion = app().lang_text(234);
    saveQuestion.replace('%', "TEST_001");
    QStringList questions;
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        questions << r.text;
        kv::common::Dialogs::Reply reply;
        reply.button = r.text == saveQuestion ? QMessageBox::Cancel : QMessageBox::Ok;
        return reply;
    });

    w().menus.mnSalir->trigger();
    EXPECT_TRUE(questions.contains(saveQuestion)) << questions.join('\n').toStdString();
    EXPECT_TRUE(w().isVisible()) << "the program stays";
    EXPECT_FALSE(road->transfer->running());
    EXPECT_EQ(w().estado->text(QStringLiteral("comment")),
              "Exit cancelled: table transfer cut, throttle closed.");
    const kv::devicelink::DeviceLinkState &s = program.link.state;
    EXPECT_EQ(s.windows.gauges_open, kept);
    kv::setup::frmTestData *panel = program.testDataPanel();
    EXPECT_EQ(panel != nullptr && panel->isVisible(), kept) << "the set-up panel with it";
    if (kept)
        kv::test::SaveShot(*program.gauges->frame(), "gauges-kept-after-a-cancelled-close");
    kv::test::SaveShot(w(), "cancelled-close-says-what-it-did");
    run(10000);
    EXPECT_EQ(sim->sim().params().value(key::kThrottle), 0) << "the throttle stays closed";
    EXPECT_EQ(sim->sim().params().value(key::kSecureMode), 0x5A) << "out of protected mode";
    EXPECT_TRUE(s.link.port_open) << "the link stays";
    road->close();
}

INSTANTIATE_TEST_SUITE_P(Bench, CancelledClose, ::testing::Bool(),
                         [](const auto &info) {
                             return std::string(info.param ? "GaugesKept" : "GaugesNotKept");
                         });

// The program closed while a road table transfer holds the stream and a
// start waits for its end: the transfer ends as the windows go, and its end
// reaches no part of the program already gone (the fixture's end closes it).
TEST_F(RunLock, ClosingTheProgramDuringATransferEndsIt)
{
    arm();
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    QTest::mouseClick(road->cmdSendRoad, Qt::LeftButton);
    ASSERT_TRUE(road->transfer->running());
    asked.clear();
    w().menus.mnRun->trigger();
    ASSERT_EQ(asked.size(), 1) << "the start waits for the transfer";
}

// The automatic start, armed, meets its start speed while a brake map
// transfer holds the stream (the operator lowers the start speed in the
// set-up panel): it presses Start on every refresh of the gauges, and the
// operator reads the message once; the test starts when the transfer has
// ended.
TEST_F(RunLock, AnAutomaticStartDuringATransferIsToldOnceAndStartsAfterIt)
{
    kv::common::SettingsState &cfg = app().cfg;
    cfg.test_type_mode = 0;
    cfg.automatic_start = 1;
    cfg.auto_rpm_start = 2500;
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    asked.clear();
    press(); // opens the automatic-start panel
    frmMessage *panel = program.run->messageWindow();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(runRefreshing(2000, [&] { return panel->start_armed; })) << "armed at idle";
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
    ASSERT_TRUE(road->transfer->running());

    kv::setup::frmTestData *setUp = program.testDataPanel();
    ASSERT_NE(setUp, nullptr);
    setUp->txtRPMini->setText(QString::number(s.live.auto_value - 200));
    setUp->txtRPMini_Validate();
    runRefreshing(3000); // refreshes past the start speed, the transfer still running
    ASSERT_TRUE(road->transfer->running()) << "the transfer outlasts the presses";
    EXPECT_FALSE(s.run.test_running) << "no recording shares the stream";
    ASSERT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked[0].endsWith("A table transfer is running: the test starts once it has ended."));
    kv::test::SaveShot(*panel, QStringLiteral("autostart-held-by-transfer"));

    ASSERT_TRUE(run(60000, [&] { return s.run.test_running; })) << "started after the transfer";
    EXPECT_FALSE(road->transfer->running());
    EXPECT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
    road->close();
}

// Start pressed while a brake map transfer holds the stream: the arming
// waits as a start does, so none of the gauges window's set points goes
// into the table; the box that says so closes once the transfer has ended
// and the run is armed. Armed, a start held by a road table transfer
// closes its box as the test starts.
TEST_F(RunLock, ArmingDuringATransferWaitsAndItsBoxClosesOnceItHasEnded)
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
    ASSERT_TRUE(road->transfer->running());
    run(200);

    // The boxes the program closes itself show as they would (they never wait).
    const kv::common::Dialogs::Handler answered = [this](const kv::common::Dialogs::Request &r) {
        asked << r.title + "|" + r.text;
        return kv::common::Dialogs::Reply{};
    };
    const QString armLater = "A table transfer is running: the run is armed once it has ended.";
    program.dialogs.setHandler({});
    press();
    program.dialogs.setHandler(answered);
    EXPECT_FALSE(s.windows.gauges_open) << "the arming waits";
    QPointer<QMessageBox> box = shownBox(armLater);
    ASSERT_NE(box, nullptr);
    kv::test::SaveShot(*box, "arm-held-by-transfer");
    ASSERT_TRUE(run(60000, [&] { return s.windows.gauges_open; }))
        << "armed after the transfer; the transfer: " << road->lblstate->text().toStdString()
        << (road->transfer->running() ? ", running" : "") << "\n"
        << asked.join('\n').toStdString();
    EXPECT_EQ(road->lblstate->text(), "OK!");
    EXPECT_EQ(paramWrites(kv::chart::CTRL_BRAKE_TABLE).size(), 769u) << "the marker and 768 values";
    EXPECT_EQ(keysWithin(kv::chart::CTRL_BRAKE_TABLE), std::vector<int>{});
    EXPECT_TRUE(!box || !box->isVisible()) << "closed once the transfer ended";

    road->transfer->Timer1_Timer();
    run(1500);
    QTest::mouseClick(road->cmdSendRoad, Qt::LeftButton);
    ASSERT_TRUE(road->transfer->running());
    program.dialogs.setHandler({});
    press();
    program.dialogs.setHandler(answered);
    box = shownBox("A table transfer is running: the test starts once it has ended.");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(run(20000, [&] { return s.run.test_running; })) << "started after the transfer";
    EXPECT_TRUE(!box || !box->isVisible()) << "closed as the test started";
    EXPECT_EQ(keysWithin(kv::chart::CTRL_ROAD_TABLE), std::vector<int>{});
    road->close();
}

// Start pressed while a brake map transfer runs, then a question opened
// that is still open as the transfer ends: the held arming is dropped, as
// a press under the question is, and its box closes. Once answered, the
// next press arms.
TEST_F(RunLock, AnArmingHeldByATransferIsDroppedWhenAQuestionIsOpenAsItEnds)
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    kv::test::AddRecordedTest(*app().chart, w().tests, "TEST_002", 50);
    kv::analysis::MakeCurrentTest(*app().chart, 1);
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
    ASSERT_TRUE(road->transfer->running());
    run(200);
    program.dialogs.setHandler({});
    press();
    QPointer<QMessageBox> box =
        shownBox("A table transfer is running: the run is armed once it has ended.");
    ASSERT_NE(box, nullptr);

    // Remove asks whether to save the changed test; the transfer ends meanwhile.
    bool endedWhileAsked = false, armedWhileAsked = false;
    QString statusWhileAsked;
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        asked << r.text;
        endedWhileAsked = run(60000, [&] { return !road->transfer->running(); });
        run(500);
        armedWhileAsked = s.windows.gauges_open;
        statusWhileAsked = w().estado->text("comment");
        kv::common::Dialogs::Reply reply;
        reply.button = QMessageBox::No;
        return reply;
    });
    asked.clear();
    w().menus.mnQuitar->trigger();
    // Later boxes are only recorded: the handler above holds this test's locals.
    program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
        asked << r.text;
        return kv::common::Dialogs::Reply{};
    });
    EXPECT_EQ(asked.size(), 1) << asked.join('\n').toStdString();
    EXPECT_TRUE(endedWhileAsked) << road->lblstate->text().toStdString();
    EXPECT_FALSE(armedWhileAsked) << "armed under the question";
    EXPECT_EQ(statusWhileAsked.toStdString(), kQuestionHolds.toStdString());
    EXPECT_TRUE(!box || !box->isVisible()) << "the box closes with the held arming";
    run(500);
    EXPECT_FALSE(s.windows.gauges_open) << "nor armed once answered";

    press();
    EXPECT_TRUE(s.windows.gauges_open) << "the next press arms";
    road->close();
}

// With no valve file (the program ships none), the road window's Send and
// Verify of the brake map refuse with a message that names the file: a
// brake map made from no table is full brake. Nothing reaches the
// controller.
TEST_F(RunLock, WithNoValveFileTheBrakeMapIsNeitherSentNorVerified)
{
    const QString valves = app().store.read(kv::common::kAppSettings, "roadsimul", "valve_file");
    ASSERT_TRUE(QFile::remove(valves));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *road = roadWindow();
    road->tab1->setCurrentIndex(1);
    run(200);
    sim->sim().clearReceived();
    asked.clear();
    QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
    QTest::mouseClick(road->cmdVerifyBrake, Qt::LeftButton);
    const QString why = "The valve file " + valves + " was not found: the brake map is not ";
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], "Road Simulation|" + why + "sent.");
    EXPECT_EQ(asked[1], "Road Simulation|" + why + "verified.");
    EXPECT_FALSE(road->transfer->running());
    run(1000);
    EXPECT_TRUE(paramWrites(kv::chart::CTRL_BRAKE_TABLE).empty());
    EXPECT_TRUE(paramWrites(kv::chart::CTRL_SECURE_MODE).empty());
    for (const auto &c : sim->sim().commands())
        EXPECT_FALSE(c.command.kind == Command::Kind::Letter && c.command.bytes[0] == 'L');
    kv::test::SaveShot(*road, "road-no-valve-file");
    road->close();
}

// A six-row valve file, then a two-row file of openings only: the table is
// the second file's alone. The grid and the chart show what a fresh load of
// that file shows, Send refuses it as it refuses a fresh load, and nothing
// reaches the controller, whose brake map stays as it was ten seconds on.
TEST_F(RunLock, AShorterValveFileLeavesNoRowOfTheOneBefore)
{
    const QString six = QString::fromStdString(
        home.writeFile("six.txt", "0,0,0,0\r\n10,40,.01,0\r\n20,80,.02,0\r\n30,120,.03,0\r\n"
                                  "40,160,.04,0\r\n50,200,.05,0\r\n"));
    const QString two =
        QString::fromStdString(home.writeFile("two.txt", "10,0,0,0\r\n50,0,0,0\r\n"));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    const auto brakeMap = sim->sim().brakeMap();
    QStringList chosen = {six, two};
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        kv::common::Dialogs::Reply reply;
        if (r.kind == kv::common::Dialogs::Kind::OpenFiles && !chosen.isEmpty())
            reply.paths << chosen.takeFirst();
        else
            asked << r.title + "|" + r.text;
        reply.accepted = !reply.paths.isEmpty();
        return reply;
    });
    // What the window shows and says as it opens on the short file.
    store("roadsimul", "valve_file", two);
    ASSERT_NO_FATAL_FAILURE(openRoadWindow());
    kv::controllerwin::frmRoadSimul *fresh = roadWindow();
    fresh->tab1->setCurrentIndex(1);
    const auto cellsOf = [](const QTableWidget &grid) {
        QStringList cells;
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 0; c < grid.columnCount(); ++c)
                cells << (grid.item(r, c) ? grid.item(r, c)->text() : QString());
        return cells;
    };
    const QStringList freshCells = cellsOf(*fresh->grd);
    const QImage freshChart = fresh->picValve->pixmap().toImage();
    asked.clear();
    QTest::mouseClick(fresh->cmdSendBrake, Qt::LeftButton);
    const QStringList freshRefusal = asked;
    ASSERT_EQ(freshRefusal.size(), 1);
    EXPECT_TRUE(freshRefusal[0].contains("holds no torque above 0"))
        << freshRefusal[0].toStdString();

    // The same window reads the six rows, then the two.
    kv::controllerwin::frmRoadSimul *road = fresh;
    road->cmdRead->click();
    ASSERT_EQ(road->lblpath->text(), six);
    ASSERT_EQ(road->grd->item(5, 0)->text(), "50%");
    road->cmdRead->click();
    ASSERT_EQ(road->lblpath->text(), two);
    EXPECT_EQ(cellsOf(*road->grd), freshCells);
    EXPECT_EQ(road->picValve->pixmap().toImage(), freshChart) << "the chart of the short file";
    run(500); // the mass the window sent as it opened has arrived
    const std::size_t from = sim->sim().commands().size();
    asked.clear();
    QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
    EXPECT_EQ(asked, freshRefusal);
    EXPECT_FALSE(road->transfer->running());
    kv::test::SaveShot(*road, "road-shorter-valve-file");
    run(10000);
    for (std::size_t i = from; i < sim->sim().commands().size(); ++i) {
        const Command &c = sim->sim().commands()[i].command;
        EXPECT_NE(c.kind, Command::Kind::ParamWrite) << "key " << int(c.bytes[0]);
        EXPECT_FALSE(c.kind == Command::Kind::Letter && c.bytes[0] == 'L');
    }
    EXPECT_EQ(sim->sim().brakeMap(), brakeMap) << "the controller's brake map as it was";
    road->close();
}

} // namespace
} // namespace kv::run::test
