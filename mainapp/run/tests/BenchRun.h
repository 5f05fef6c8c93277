// The program against the bench simulator over a pseudo-terminal, on the
// test clock: time moves in 20 ms steps, the controller's bytes go through
// the byte decoder and the link machine's timers run.
#pragma once

#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/automation/Sequencer.h"
#include "mainapp/devicelink/LinkMachine.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/frmGauge.h"
#include "mainapp/postrun/frmExport.h"
#include "mainapp/postrun/frmRatio.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/setup/frmTestData.h"

#include "BenchSimHarness.h"
#include "ConsoleCommands.h"
#include "WaitUntil.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <thread>

namespace kv::run::test
{

using kv::benchsim::Command;
namespace key = kv::benchsim::key;

constexpr int kCom = 23;
constexpr int kTickMs = 20;
constexpr int kRunTimerMs = 1100;
constexpr int kMeasureMs = 500; // the set-up panel's weather tick
// The status bar while a question holds the bench.
inline const QString kQuestionHolds =
    QStringLiteral("A question is open: answer it before the start button can arm or start a run.");

// The program with the simulator of `config` on a pty as its stored
// controller, on whatever settings the test leaves.
class BenchRun : public kv::mainwindow::test::ProgramTest
{
protected:
    void begin(kv::benchsim::Config config)
    {
        ASSERT_EQ(kv::benchsim::normalize(config), "");
        sim = kv::test::BenchSimHarness::onPty(kCom, config);
        ASSERT_NE(sim, nullptr);
        store("COMMS", "Main_COMM", QString::number(kCom));
        ownRunTimerTick();
        w().Form_Load({});
        // No box may open while the byte decoder runs.
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            if (decoding_)
                ADD_FAILURE() << "a modal box inside the decoder: " << r.text.toStdString();
            asked << r.title + "|" + r.text;
            return kv::common::Dialogs::Reply{};
        });
    }
    // Step test settings: `minRpm` to `maxRpm` by 500, 1 s recorded a step.
    void storeStepTest(int minRpm = 2000, int maxRpm = 3000)
    {
        store("step_test", "min_rpm", QString::number(minRpm));
        store("step_test", "max_rpm", QString::number(maxRpm));
        store("step_test", "rpm_step", "500");
        store("step_test", "rec_time", "1");
    }
    // The driver at the simulator's console, as the program plays it on the
    // simulator it starts itself: full throttle when the operator's run
    // starts recording, let go when it ends.
    void playDriver()
    {
        program.run->hooks.OperatorRunStarted = [this] {
            kv::benchsim::runConsoleLine("run", sim->sim());
        };
        program.run->hooks.RecordingEnded = [this] {
            kv::benchsim::runConsoleLine("lift", sim->sim());
        };
    }
    // Model 4 on a pinned set-up: a fixed ratio of 3, no clamp, the
    // automatic stop at 7500 rpm, no gauges kept, no pop-up.
    void beginAutoStop()
    {
        kv::benchsim::Config config;
        config.model = 4;
        begin(config);
        pinAutomaticStop();
    }
    ~BenchRun() override
    {
        app().chart->PortClose();
        // The program may still ask as it closes (the stop of a recording
        // it ends): the questions no longer reach this part of the fixture.
        recordQuestions();
    }

    // Moves the controller's bytes into the decoder until it has every byte
    // the simulator sent (bytes cross the pty in real time, which a busy
    // machine may stretch far beyond its usual).
    void drain()
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(kv::test::generousMs(1000));
        while (taken() < sim->sentBytes() && steady_clock::now() < deadline) {
            const int b = app().chart->PortInput();
            if (b < 0) {
                portDrained();
                std::this_thread::sleep_for(microseconds(200));
                continue;
            }
            decoding_ = true;
            program.link.deliver(std::uint8_t(b), app().chart->link().InputArrival());
            decoding_ = false;
            ++decoded_;
        }
        portDrained();
    }
    // The port read empty, as Oncom finds it: a report nothing followed is
    // taken, inside the decoder.
    void portDrained()
    {
        decoding_ = true;
        program.link.PortDrained();
        decoding_ = false;
    }
    // Until the port holds every byte the simulator sent that nobody took:
    // a program that was busy finds them all waiting.
    void awaitWaitingBytes()
    {
        ASSERT_TRUE(kv::test::waitUntil(
            [&] { return taken() + app().chart->link().BytesWaiting() >= sim->sentBytes(); }, 100));
    }
    // Lets `ms` of controller time pass in 20 ms steps; false when `until`
    // did not become true.
    bool run(int ms, const std::function<bool()> &until = {})
    {
        for (int t = 0; t < ms; t += kTickMs) {
            if (until && until())
                return true;
            clock.advance(kTickMs);
            sim->step(kTickMs);
            drain();
            program.linkMachine.poll();
            if (clock.nowMs() >= nextRunTick_) {
                nextRunTick_ = clock.nowMs() + kRunTimerMs;
                program.linkMachine.tmrRun_Timer();
            }
            processEventsOnTestClock();
        }
        return !until || until();
    }
    // Controller time with the set-up panel's measurement (its weather
    // tick) ticking on the clock while the panel shows.
    bool runMeasuring(int ms, const std::function<bool()> &until = {})
    {
        for (int t = 0; t < ms; t += kTickMs) {
            if (until && until())
                return true;
            run(kTickMs);
            sinceMeasure_ += kTickMs;
            kv::setup::frmTestData *panel = program.testDataPanel();
            if (sinceMeasure_ >= kMeasureMs && panel && panel->isVisible()) {
                sinceMeasure_ = 0;
                panel->tmrWeather_Timer();
            }
        }
        return !until || until();
    }
    // Controller time with the sequencer's timer ticking on the clock.
    bool runSeq(int ms, const std::function<bool()> &until = {})
    {
        for (int t = 0; t < ms; t += kTickMs) {
            if (until && until())
                return true;
            run(kTickMs);
            program.sequencer->SeqTimer();
        }
        return !until || until();
    }
    // Controller time with the gauges panel's refresh (its own timer ticks
    // on real time, seldom within a short stretch of test time) ticking on
    // the clock while the panel is open.
    bool runRefreshing(int ms, const std::function<bool()> &until = {})
    {
        int sinceRefresh = 0;
        for (int t = 0; t < ms; t += kTickMs) {
            if (until && until())
                return true;
            run(kTickMs);
            kv::gaugewin::frmGauge *panel = program.gauges->panel();
            if (!panel || !program.link.state.windows.gauges_open)
                continue;
            sinceRefresh += kTickMs;
            if (sinceRefresh >= panel->Timer1->interval()) {
                sinceRefresh = 0;
                panel->UpdateGauges(true);
            }
        }
        return !until || until();
    }
    // A script file in the configuration folder.
    QString script(const QByteArray &text, const QString &name = QStringLiteral("bench.seq"))
    {
        const QString path = QString::fromStdString(home.configDir()) + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    void press()
    {
        clock.advance(600);
        w().menus.mnRun->trigger();
    }
    // The controller's start button, twice; true when that armed,
    // disarmed or started anything.
    bool pressStartButtonTwice()
    {
        const kv::devicelink::DeviceLinkState &s = program.link.state;
        const bool armed = s.windows.gauges_open;
        bool moved = false;
        for (int i = 0; i < 2; ++i) {
            clock.advance(600);
            sim->sim().pressStartButton();
            run(1500);
            moved = moved || s.run.test_running || s.windows.gauges_open != armed;
        }
        return moved;
    }
    // The ratio window measures the engine at 3000 rpm over the roller at
    // 1500 for 1.5 s, its timer ticked here on the test clock only: its own
    // ticks come on real time, which a busy machine stretches, so one could
    // land anywhere later (after a loss it shows "***").
    void measureRatio(kv::postrun::frmRatio &tool)
    {
        tool.Timer1->stop();
        tool.txtRPM->setText(QStringLiteral("3000"));
        run(1500, [&] {
            sim->sim().model().setRollerRpm(1500);
            tool.Timer1_Timer();
            return false;
        });
    }
    // Connected, armed and streaming, the pre-trigger ring full.
    // File › Export Data with the chooser's choice as it stands: the lines
    // the export wrote to `path` (where the save dialog puts it), without
    // the empty one after the last.
    QStringList exportedRawLines(const QString &path)
    {
        kv::common::test::answerNextModal([](QWidget *modal) {
            auto *chooser = qobject_cast<kv::postrun::frmExport *>(modal);
            ASSERT_NE(chooser, nullptr);
            chooser->cmdAceptar->click();
        });
        w().menus.mnGuardarDatos->trigger();
        QFile exported(path);
        if (!exported.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(exported.readAll()).split("\r\n");
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    void arm()
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
        press();
        ASSERT_TRUE(s.windows.gauges_open);
        ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
        run(1500);
    }
    // Tests saved in a folder of their own; its path, ending in "/".
    QString testFolder()
    {
        const QString folder = QString::fromStdString(home.root()) + "/runs/";
        QDir().mkpath(folder);
        store("main", "path", folder);
        return folder;
    }
    // A fixed ratio of 3, no clamp, the automatic stop at 7500 rpm.
    void pinAutomaticStop()
    {
        kv::common::SettingsState &cfg = app().cfg;
        cfg.useclamp = 0;
        cfg.rpm_ratio = 3;
        cfg.automode = 1;
        cfg.automatic_stop = 1;
        cfg.stopmode = 0;
        cfg.auto_rpm_stop = 7500;
        cfg.keep_gauges = 0;
        cfg.popup_message = 0;
    }
    // Armed: one inertial run, from the press that starts it to its
    // automatic stop.
    void recordInertialRun()
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        press();
        ASSERT_TRUE(s.run.test_running);
        run(200);
        sim->sim().startInertialRun(8500);
        ASSERT_TRUE(run(20000, [&] { return !s.run.test_running; }));
    }
    std::vector<Command> paramWrites(int k) const
    {
        std::vector<Command> out;
        for (const auto &c : sim->sim().commands())
            if (c.command.kind == Command::Kind::ParamWrite && c.command.bytes[0] == k)
                out.push_back(c.command);
        return out;
    }
    QString usageLog() const
    {
        QFile f(program.app.usage_log.path());
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }

    // File › Exit (the close box while a test records), or `leave` where
    // given, each box answered as the fixture answers it: the program
    // closes the bench and ends. From the close's last "S" on, through 10 s
    // of controller time with the run timer and the handshake's steps
    // ticking, the controller gets nothing, no port opens and no timer
    // runs; every box the close showed came while the port was open; the
    // bench rests: both throttles at 0, protected mode off. `sent`: what the
    // controller got from the close on.
    void exitForGood(std::vector<Command> &sent, const std::function<void()> &leave = {})
    {
        const std::size_t from = sim->sim().commands().size();
        QStringList toldPortClosed;
        const kv::common::Dialogs::Handler answer = program.dialogs.handler();
        program.dialogs.setHandler([&, answer](const kv::common::Dialogs::Request &r) {
            if (!program.link.state.link.port_open)
                toldPortClosed << r.text;
            return answer(r);
        });
        bool ended = false;
        const std::function<void()> programEnds = w().hooks.ProgramEnds;
        w().hooks.ProgramEnds = [&ended] { ended = true; };
        // A recording locks File › Exit: the window's close box then.
        if (leave)
            leave();
        else if (w().menus.mnSalir->isEnabled())
            w().menus.mnSalir->trigger();
        else
            w().close();
        sim->pump();
        processEventsOnTestClock();
        EXPECT_TRUE(ended) << "the program's exit reached";
        for (QWidget *top : QApplication::topLevelWidgets())
            EXPECT_FALSE(top->isVisible()) << "still shown: " << top->metaObject()->className();
        for (int t = 0; t < 10000; t += kRunTimerMs) {
            clock.advance(kRunTimerMs);
            sim->step(kRunTimerMs);
            program.linkMachine.tmrRun_Timer();
            program.linkMachine.poll();
            processEventsOnTestClock();
        }
        sim->pump();
        program.dialogs.setHandler(answer);
        w().hooks.ProgramEnds = programEnds;
        EXPECT_FALSE(program.link.state.link.port_open) << "a port opened after the close";
        EXPECT_FALSE(w().tmrRun->isActive()) << "the run timer still runs";
        EXPECT_EQ(toldPortClosed, QStringList()) << "told once the port had closed";
        const auto &all = sim->sim().commands();
        sent.clear();
        for (std::size_t i = from; i < all.size(); ++i)
            sent.push_back(all[i].command);
        const auto lastStop = std::find_if(sent.rbegin(), sent.rend(), [](const Command &x) {
            return x.kind == Command::Kind::Letter && x.bytes[0] == 'S';
        });
        EXPECT_NE(lastStop, sent.rend()) << "the close's \"S\"";
        for (auto x = lastStop.base(); lastStop != sent.rend() && x != sent.end(); ++x)
            ADD_FAILURE() << "after the close's last \"S\": "
                          << (x->kind == Command::Kind::Letter ? "letter " : "key ")
                          << int(x->bytes[0]) << " = " << x->bytes[1] + 256 * x->bytes[2];
        EXPECT_EQ(sim->sim().params().value(key::kThrottle), 0);
        EXPECT_EQ(sim->sim().params().raw(kv::chart::CTRL_THR2), 0);
        EXPECT_EQ(sim->sim().params().raw(key::kSecureMode) >> 8, 0) << "protected mode";
    }

    // Test time until the run timer's next tick.
    std::int64_t msToRunTick() const { return nextRunTick_ - clock.nowMs(); }

    kv::platform::TestClock clock;
    std::unique_ptr<kv::test::BenchSimHarness> sim;

private:
    // The bytes taken from the port, here and by the program itself.
    std::uint64_t taken() const { return decoded_ + program.link.bytesRead(); }

    std::uint64_t decoded_ = 0;
    bool decoding_ = false;
    std::int64_t nextRunTick_ = 0;
    int sinceMeasure_ = 0;
};

} // namespace kv::run::test
