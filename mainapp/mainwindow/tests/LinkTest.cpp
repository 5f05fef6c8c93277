// The controller link in the whole program: connecting to the bundled
// simulator by itself, the port entries of the Connections menu, and the
// relay panel.
#include "ProgramFixture.h"

#include "mainapp/gauges/GaugesWindows.h"

#include "mainapp/devicelink/frmAutoComms.h"
#include "mainapp/mainwindow/RelayPanel.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/mainwindow/Twips.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "platform/Paths.h"

#include "BenchSimHarness.h"
#include "PtyPair.h"
#include "ScopedEnv.h"
#include "WaitUntil.h"

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

#include <csignal>

namespace kv::mainwindow::test
{
namespace
{

TEST_F(ProgramTest, ConnectsToTheSimulatedBenchByItselfAndStreamsForALiveWindow)
{
    w().simulatedBench =
        SimulatedBench::start(QString::fromStdString(kv::platform::executableDir()) + "/benchsim");
    ASSERT_NE(w().simulatedBench, nullptr);
    w().Form_Load({});
    w().show();
    kv::devicelink::LinkFlags &l = program.link.state.link;
    ASSERT_TRUE(QTest::qWaitFor([&] { return l.link_state == 3 && l.connected != 0; },
                                kv::test::generousMs(8000)));
    EXPECT_EQ(w().estado->text("connect"), app().lang_text(172) + " (KV5)");
    EXPECT_EQ(w().estado->panel("connect")->property("picture").toString(), "picConnected");
    EXPECT_TRUE(w().tmrRun->isActive());
    EXPECT_EQ(w().tmrRun->interval(), 1100);
    // The Connections menu ticks the network entry it is connected through.
    QAction *net = w().comEntries.mnCom[0];
    EXPECT_TRUE(net->isVisible());
    EXPECT_EQ(net->text(), "TCP: 127.0.0.1");
    EXPECT_TRUE(net->isChecked());
    for (QMenu *menu : {w().menus.mnOpciones, w().menus.mnConnections}) {
        emit menu->aboutToShow();
        EXPECT_TRUE(net->isChecked()) << menu->objectName().toStdString();
    }

    // The gauges window is a live consumer: open, the controller streams.
    program.gauges->ShowGaugesWindow();
    EXPECT_TRUE(program.link.state.windows.gauges_open);
    EXPECT_EQ(l.link_state, 4);
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.link.state.live.ch_raw[48] >= 0; },
                                kv::test::generousMs(5000)))
        << "data frames arrive";
    program.gauges->CloseGaugesWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return l.link_state == 3; }, kv::test::generousMs(2000)));
    // Two run timer ticks, each once the idle controller has spoken since
    // the last: the idle link stays connected. The test ticks, so a starved
    // simulator cannot miss a real-time tick.
    ownRunTimerTick();
    std::int16_t &arrived = program.link.decoder.shared.bytes_arrived;
    for (int tick = 0; tick < 2; ++tick) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived != 0; }, kv::test::generousMs(1100)))
            << "the idle controller chatters";
        program.linkMachine.tmrRun_Timer();
        EXPECT_EQ(arrived, 0);
        EXPECT_NE(l.connected, 0);
        EXPECT_EQ(l.link_state, 3);
    }
    EXPECT_TRUE(w().close());
}

// The simulator the program starts needs nobody at its console or a
// throttle for the demo to run: the program plays the driver there when a
// test starts recording, however its keep-alives were timed before.
TEST_F(ProgramTest, SimulatedBenchDriverRunsTheEngineWhenTheTestStarts)
{
    w().simulatedBench =
        SimulatedBench::start(QString::fromStdString(kv::platform::executableDir()) + "/benchsim");
    ASSERT_NE(w().simulatedBench, nullptr);
    w().Form_Load({});
    w().show();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.link.link_state == 3 && s.link.connected != 0; },
                                kv::test::generousMs(8000)));
    w().menus.mnRun->trigger(); // armed: the controller streams, the engine idles
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.live.roller_rpm > 0; }, kv::test::generousMs(5000)));
    // Armed over some keep-alives while a busy machine holds the program up
    // twice: the run timer fires 350 ms late, then 550 ms late, then on time.
    QSignalSpy ticks(w().tmrRun, &QTimer::timeout);
    ASSERT_TRUE(ticks.wait(kv::test::generousMs(2000)));
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    for (const int lateMs : {350, 1650}) {
        std::this_thread::sleep_until(due + std::chrono::milliseconds(lateMs)); // held up
        const qsizetype before = ticks.count();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return ticks.count() > before; }, kv::test::generousMs(2000)));
    }
    const qsizetype heldUp = ticks.count();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return ticks.count() >= heldUp + 3; }, kv::test::generousMs(4000)));
    EXPECT_LT(s.live.roller_rpm, 600) << "idling: no test was started";
    // The gauges window had the link ask the controller again: the press
    // starts a test once the link streams.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return s.link.link_state == 4; }, kv::test::generousMs(5000)));
    w().menus.mnRun->trigger();
    ASSERT_TRUE(s.run.test_running);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return s.live.roller_rpm > 1500; }, kv::test::generousMs(8000)))
        << "the driver opened the throttle: " << s.live.roller_rpm;
    QTest::mouseClick(w().picREC, Qt::LeftButton); // the red band stops the test
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.run.test_running; }, kv::test::generousMs(3000)));
    EXPECT_TRUE(w().close());
}

// The program connected to the bundled simulator. Connections > Auto asks
// this machine first, so discovery goes to loopback only.
class SimulatedBenchTest : public ProgramTest
{
protected:
    void SetUp() override
    {
        w().simulatedBench = SimulatedBench::start(
            QString::fromStdString(kv::platform::executableDir()) + "/benchsim");
        ASSERT_NE(w().simulatedBench, nullptr);
        ASSERT_TRUE(w().simulatedBench->discoveryAddress().startsWith("127.0.0.1:"));
        w().Form_Load({});
        w().show();
        ASSERT_TRUE(connected());
    }
    bool connected()
    {
        const kv::devicelink::LinkFlags &l = program.link.state.link;
        return QTest::qWaitFor([&] { return l.link_state == 3 && l.connected != 0; },
                               kv::test::generousMs(8000));
    }
    // Runs the menu entry; `drive` runs inside the window, which the test
    // then closes (a found link stays, anything else is put back).
    void runAuto(const std::function<void(kv::devicelink::frmAutoComms &)> &drive)
    {
        QTimer::singleShot(0, &w(), [&] {
            auto *d = w().findChild<kv::devicelink::frmAutoComms *>();
            ASSERT_NE(d, nullptr);
            drive(*d);
            status = d->lblstatus->text();
            for (QLabel *l : d->lblCOM)
                if (l && !l->isHidden())
                    lines << l->text();
            d->reject();
        });
        w().menus.mnAuto->trigger();
    }
    void expectLinkToTheSimulator()
    {
        EXPECT_NE(w().simulatedBench, nullptr) << "the simulator still runs";
        EXPECT_EQ(w().oGraphs->RemoteHost(), "127.0.0.1");
        EXPECT_EQ(app().cfg.main_comm, 0);
        QAction *net = w().comEntries.mnCom[0];
        EXPECT_EQ(net->text(), "TCP: 127.0.0.1");
        EXPECT_TRUE(net->isChecked());
        EXPECT_TRUE(connected());
    }
    QString status;
    QStringList lines;
};

TEST_F(SimulatedBenchTest, AutoFindsTheSimulatorOnThisMachine)
{
    runAuto([](kv::devicelink::frmAutoComms &d) {
        // Found: the window waits 3 s to close itself; nothing found: it stops.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return d.Timer1->interval() == 3000 || !d.Timer1->isActive(); },
                            kv::test::generousMs(8000)));
    });
    EXPECT_EQ(status, app().lang_text(378) + " 127.0.0.1");
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith("TCP: 127.0.0.1")) << lines.first().toStdString();
    expectLinkToTheSimulator();
}

TEST_F(SimulatedBenchTest, AutoThatFindsNothingLeavesTheLinkAsItWas)
{
    store("auto", "not_network", "1"); // serial ports only, none with a controller
    runAuto([](kv::devicelink::frmAutoComms &d) {
        while (d.Timer1->isActive())
            d.Timer1_Timer();
    });
    EXPECT_EQ(status, app().lang_text(374));
    expectLinkToTheSimulator();
}

// The throttle set-up shows its sensor's voltage as On Line Channels reads
// it: the window has the inputs streamed while it is open.
TEST_F(SimulatedBenchTest, ThrottleSetUpShowsTheSensorVoltage)
{
    w().menus.mnThrottleConfig->trigger();
    auto *throttle = w().findChild<QWidget *>("frmThrottle");
    ASSERT_NE(throttle, nullptr);
    auto *volt = throttle->findChild<QLabel *>("lblVolt");
    ASSERT_NE(volt, nullptr);
    const float &sensor = program.link.state.live.ch_value[79]; // "O-Analog 6", chosen on opening
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sensor > 0.1f && volt->text() == kv::common::FormatNum(sensor, 2); },
        kv::test::generousMs(8000)))
        << volt->text().toStdString() << " V shown, " << sensor << " V read";
    throttle->close();
}

TEST_F(ProgramTest, PortEntriesAreMarkedByPortAndEnabledAgainOnEnumeration)
{
    kv::test::PtyPair pty;
    kv::test::ScopedEnv ports("KORVALINT_PORTS", "7=" + pty.slavePath() + ",8=/nonexistent/tty");
    store("COMMS", "Main_COMM", "7");
    w().Form_Load({});
    ComEntries &e = w().comEntries;
    QAction *com7 = nullptr, *com8 = nullptr;
    for (QAction *a : e.mnCom) {
        if (ComEntries::portOf(a->text()) == 7 && a->isVisible())
            com7 = a;
        if (ComEntries::portOf(a->text()) == 8 && a->isVisible())
            com8 = a;
    }
    ASSERT_NE(com7, nullptr);
    ASSERT_NE(com8, nullptr);
    EXPECT_TRUE(com7->isChecked()) << "opened at start-up";
    EXPECT_TRUE(w().tmrRun->isActive()) << "the run timer watches the link from start-up";
    EXPECT_TRUE(pty.drain(50) == std::vector<std::uint8_t>{'S'});
    com8->trigger();
    EXPECT_TRUE(asked.isEmpty()) << "a port that does not open shows no message";
    EXPECT_FALSE(com8->isEnabled());
    EXPECT_FALSE(com7->isChecked());
    EXPECT_EQ(app().cfg.main_comm, 7) << "kept from the last success";
    runHook(app().hooks.MainEnumComs);
    EXPECT_TRUE(com8->isEnabled());

    QAction *net = e.mnCom[0];
    for (const auto &[type, caption] :
         std::vector<std::pair<int, QString>>{{1, "UDP: 10.0.0.9"}, {2, "TCP: 10.0.0.9"}}) {
        w().oGraphs->setSocket(0, std::int16_t(type));
        w().oGraphs->setRemoteHost("10.0.0.9");
        runHook(app().hooks.UpdateCOM0caption);
        EXPECT_TRUE(net->isVisible());
        EXPECT_EQ(net->text(), caption);
        EXPECT_EQ(e.portOf(0), 0);
    }
    w().oGraphs->setSocket(0, 0);
    runHook(app().hooks.UpdateCOM0caption);
    EXPECT_FALSE(net->isVisible());
    EXPECT_TRUE(w().close());
}

// Network ports are 1 to 65535: a stored TCP port above 32767 is the port
// the link connects to and is stored back as it was given.
TEST_F(ProgramTest, AStoredTcpPortAbove32767IsThePortTheLinkConnectsTo)
{
    // A free port from the system, taken once it lies above 32767 (the
    // ephemeral range mostly does): a fixed one may be held by another
    // program on this machine.
    std::unique_ptr<kv::test::BenchSimHarness> sim;
    for (int tries = 0; tries < 100 && (!sim || sim->tcpPort() <= 32767); ++tries)
        sim = kv::test::BenchSimHarness::onTcp();
    ASSERT_GT(sim->tcpPort(), 32767);
    const int port = sim->tcpPort();
    store("COMMS", "Main_COMM", "0");
    store("TCP", "socket_type", "2");
    store("TCP", "RemoteHost", "127.0.0.1");
    store("TCP", "TCP_port", QString::number(port));
    w().Form_Load({});
    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    EXPECT_EQ(std::uint16_t(app().chart->Socket(kv::chart::SC_TCP_port)), port);
    ASSERT_TRUE(kv::test::waitUntil(
        [&] {
            sim->pump();
            return sim->receivedText().find('S') != std::string::npos;
        },
        5000))
        << "the program's \"S\" reached the simulator on port " << port;
    kv::common::SaveSettings(app());
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "TCP", "TCP_port"), QString::number(port));
    app().chart->PortClose();
}

// A port outside 1 to 65535 is refused with a message that names the
// setting, and the default port is used.
TEST_F(ProgramTest, AStoredPortOutsideItsRangeIsRefusedWithAMessage)
{
    const struct {
        const char *key, *stored;
        kv::chart::SocketEnum socket;
        int port;
    } cases[] = {
        {"TCP_port", "65536", kv::chart::SC_TCP_port, 31099},
        {"TCP_port", "0", kv::chart::SC_TCP_port, 31099},
        {"UDP_inPort", "-1818", kv::chart::SC_UDP_in_port, 1818},
        {"UDP_outPort", "port", kv::chart::SC_UDP_out_port, 1819},
        {"UDP_outPort", "1819.5", kv::chart::SC_UDP_out_port, 1819},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        QStringList messages;
        const auto loaded =
            loadedWith({{"COMMS", "Main_COMM", "99"}, {"TCP", c.key, c.stored}}, messages);
        Program &p = *loaded;
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_EQ(messages[0],
                  QStringLiteral("The setting TCP/%1 = \"%2\" is not a network port (1 "
                                 "to 65535): %3 is used.")
                      .arg(c.key, c.stored)
                      .arg(c.port));
        EXPECT_EQ(p.app.chart->Socket(std::int16_t(c.socket)), c.port);
        p.app.store.remove(kv::common::kAppSettings, "TCP", c.key);
    }
}

TEST_F(ProgramTest, RelayPanelTakesItsPlaceAndSwitchesRelays)
{
    w().Form_Load({});
    w().resize(1200, 800);
    w().show();
    RelayPanel &panel = *w().fraRelay;
    EXPECT_TRUE(panel.isHidden());
    w().menus.mnRelays->trigger();
    ASSERT_FALSE(panel.isHidden());
    const MainLayout l = kv::mainwindow::ArrangeMain(w().layoutInput(), 0, 0);
    EXPECT_EQ(panel.geometry(), toPixels(l.fraRelay));
    EXPECT_EQ(w().lstChannels->geometry(), toPixels(l.lstChannels));

    QTest::mouseClick(panel.chkRelay[3], Qt::LeftButton);
    EXPECT_EQ(program.relays.relay_bits, 8);
    QTest::mousePress(panel.lblStart, Qt::LeftButton);
    EXPECT_EQ(program.relays.relay_bits, 72);
    EXPECT_TRUE(panel.picStartTimer->isActive());
    QTest::mouseRelease(panel.lblStart, Qt::LeftButton);
    EXPECT_EQ(program.relays.relay_bits, 8);
    // Hidden while held: the Start output is released.
    QTest::mousePress(panel.picStart, Qt::LeftButton);
    EXPECT_EQ(program.relays.relay_bits, 72);
    QTest::mouseClick(panel.cmdPIDConfigClose, Qt::LeftButton);
    EXPECT_TRUE(panel.isHidden());
    EXPECT_EQ(program.relays.relay_bits, 8);
    EXPECT_FALSE(panel.picStartTimer->isActive());
    EXPECT_TRUE(w().close());
}

TEST_F(ProgramTest, RightClickRenamesARelayButton)
{
    w().Form_Load({});
    w().resize(1200, 800);
    w().show();
    w().menus.mnRelays->trigger();
    RelayPanel &panel = *w().fraRelay;
    QList<kv::common::Dialogs::Request> boxes;
    std::optional<QString> typed;
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        boxes << r;
        kv::common::Dialogs::Reply reply;
        reply.accepted = typed.has_value();
        if (typed)
            reply.paths << *typed;
        return reply;
    });
    struct Case {
        QWidget *button;
        int index;
        std::optional<QString> typed;
        QString caption, prompt, shown;
    };
    const auto captionOf = [&panel](int index) {
        return index == 6 ? panel.lblStart->text() : panel.chkRelay[index]->text();
    };
    const std::vector<Case> cases = {
        {panel.chkRelay[3], 3, "Pump", "Fan1", "Please enter new name for function 3", "Pump"},
        {panel.lblStart, 6, "Crank", "Start", "Please enter new name for function 6", "Crank"},
        {panel.picStart, 6, std::nullopt, "Crank", "Please enter new name for function 6", "Crank"},
        {panel.chkRelay[7], 7, "", "Ignition", "Please enter new name for function 7", ""},
    };
    QMenu *menu = w().menus.mnfunc;
    for (const Case &c : cases) {
        typed = c.typed;
        boxes.clear();
        QTest::mousePress(c.button, Qt::RightButton);
        ASSERT_TRUE(menu->isVisible()) << c.index;
        ASSERT_TRUE(menu->actions().contains(w().menus.mnNombre));
        QTest::keyClick(menu, Qt::Key_Down); // "Change Name"
        QTest::keyClick(menu, Qt::Key_Return);
        ASSERT_EQ(boxes.size(), 1) << c.index;
        EXPECT_EQ(boxes[0].kind, kv::common::Dialogs::Kind::Input);
        EXPECT_EQ(boxes[0].title, "Function Name");
        EXPECT_EQ(boxes[0].text, c.prompt);
        EXPECT_EQ(boxes[0].path, c.caption) << "the default answer";
        EXPECT_EQ(captionOf(c.index), c.shown) << c.index;
        EXPECT_EQ(program.relays.relay_bits, 0) << "a right click switches nothing";
    }
    ASSERT_TRUE(w().close());
    const auto stored = [this](int n) {
        return app().store.read(kv::common::kAppSettings, "relays",
                                "func_name_" + QString::number(n));
    };
    EXPECT_EQ(stored(3), "Pump");
    EXPECT_EQ(stored(6), "Crank");
    EXPECT_EQ(stored(7), "");
}

} // namespace

namespace
{

// A process that has not ended (a zombie waiting for its reaper has).
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// The first child of a process with the given command name, or 0.
qint64 childNamed(qint64 parent, const QByteArray &name)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (open > 0 && rest.size() > 1 && line.mid(open + 1, close - open - 1) == name &&
            rest[1].toLongLong() == parent)
            return entry.toLongLong();
    }
    return 0;
}

} // namespace

// The program killed outright takes its bundled simulator with it.
TEST(SimulatedBenchLifetime, EndsWithTheProgramHoweverTheProgramEnds)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(var), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("KORVALINT_NO_SIM"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QProcess::nullDevice());
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/Korvalint38"), {});
    ASSERT_TRUE(program.waitForStarted());

    qint64 simulator = 0;
    for (QDeadlineTimer until(60000); !simulator && !until.hasExpired(); QTest::qWait(50))
        simulator = childNamed(program.processId(), "benchsim");
    ASSERT_NE(simulator, 0);
    ::kill(pid_t(program.processId()), SIGKILL);
    program.waitForFinished();
    for (QDeadlineTimer until(kv::test::generousMs(1000)); running(simulator) && !until.hasExpired();
         QTest::qWait(20)) {
    }
    EXPECT_FALSE(running(simulator));
}

} // namespace kv::mainwindow::test
