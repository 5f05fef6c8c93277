// A recording holds what the bench sent, in the time it took: a second of
// line noise or a program paused by a busy desktop during an inertial run
// on the bundled bench. The rows never cover more time than passed, the
// maxima stay the bench's, a paused program loses neither a row nor the
// link, and the operator is told when the link counted errors or met noise.
#include "BenchRun.h"
#include "LineErrorsTold.h"
#include "HeldThread.h"
#include "KeptMaxima.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/NumberText.h"

#include "chartcontrol/link/LinkReader.h"
#include "chartcontrol/model/ChartTest.h"
#include "chartcontrol/model/ChartTypes.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace kv::run::test
{
namespace
{

struct Disturbance {
    const char *name;
    int noiseMs; // random bytes on the line for this long
    int pauseMs; // the program reads nothing for this long
};

class ReceivedTime : public BenchRun, public ::testing::WithParamInterface<Disturbance>
{
protected:
    void SetUp() override
    {
        begin({}); // the bundled bench, as a new user gets it
        playDriver();
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            told << r.text;
            return kv::common::Dialogs::Reply{};
        });
        app().cfg.popup_message = 0;
    }

    // Rows of the running test past its start, against the program's time
    // since the start.
    void expectRowsWithinTime()
    {
        const kv::devicelink::DeviceLinkState &s = program.link.state;
        if (!s.run.test_running)
            return;
        const std::int64_t rowsMs = (s.rows.sample_pos - s.run.start_row) * 20;
        const std::int64_t passed = clock.nowMs() - s.run.started_ms;
        EXPECT_LE(rowsMs, passed + kv::devicelink::kRowTimeToleranceMs)
            << "rows cover " << rowsMs << " ms after " << passed << " ms";
        maxAhead = std::max(maxAhead, rowsMs - passed);
    }
    bool runChecked(int ms, const std::function<bool()> &until = {})
    {
        return run(ms, [&] {
            expectRowsWithinTime();
            return until && until();
        });
    }
    // Random bytes towards the program, as 115200 baud carries them.
    void noise(int ms, unsigned seed = 11)
    {
        std::mt19937 random(seed);
        for (int t = 0; t < ms; t += kTickMs) {
            kv::benchsim::Bytes bytes(230);
            for (std::uint8_t &b : bytes)
                b = std::uint8_t(random());
            sim->inject(bytes);
            runChecked(kTickMs);
        }
    }
    // The controller streams on for `ms` while the program does nothing.
    // Unless the whole program is held, its link's reader takes each step's
    // bytes as they come, before the clock moves on.
    void stepPaused(int ms, bool held = false)
    {
        for (int t = 0; t < ms; t += kTickMs) {
            clock.advance(kTickMs);
            sim->step(kTickMs);
            benchTop = std::max(benchTop, sim->sim().model().rollerRpm());
            if (!held)
                awaitWaitingBytes();
        }
    }
    // The program busy inside its own work (a callback of the decoder): its
    // link's reader takes each step's bytes as they come.
    void stepBusy(int ms)
    {
        const kv::chart::ChartLink &port = app().chart->link();
        const std::size_t waiting = port.BytesWaiting();
        const std::uint64_t sent = sim->sentBytes();
        for (int t = 0; t < ms; t += kTickMs) {
            clock.advance(kTickMs);
            sim->step(kTickMs);
            ASSERT_TRUE(kv::test::waitUntil(
                [&] { return port.BytesWaiting() - waiting >= sim->sentBytes() - sent; }, 100));
        }
    }
    // The program is busy: it reads nothing and no timer of it ticks, while
    // its link's reader takes the bytes as they come.
    void pauseProgram(int ms) { stepPaused(ms); }
    // The whole program is held, its link's reader too: what the controller
    // sends during `held` waits in the system's buffer. `first` is what the
    // program does first after the hold, before the reader has moved a byte.
    void holdProgram(const std::function<void()> &held, const std::function<void()> &first = {})
    {
        {
            kv::test::HeldThread reader(kv::chart::LinkReader::kThreadName);
            ASSERT_TRUE(reader.held());
            held();
            // The hold lasts longer than the reader may go without looking.
            reader.outlast(kv::chart::LinkReader::kHeldMs);
            if (first)
                first();
        }
        awaitWaitingBytes();
    }
    bool toldAbout(const QString &start) const
    {
        return std::any_of(told.begin(), told.end(),
                           [&](const QString &t) { return t.startsWith(start); });
    }

    QStringList told;
    int busyInTheStartMs = 0; // the program's own start work takes this long
    std::int64_t maxAhead = 0;
    double benchTop = 0; // the bench's fastest roller seen
};

TEST_P(ReceivedTime, TheRecordingHoldsWhatTheBenchSent)
{
    const Disturbance d = GetParam();
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const kv::benchsim::BenchModel &bench = sim->sim().model();
    press();
    ASSERT_TRUE(s.run.test_running);
    ASSERT_TRUE(runChecked(3000, [&] { return sim->sim().inertialRunActive(); }));
    const auto top = [&] {
        benchTop = std::max(benchTop, bench.rollerRpm());
        return !sim->sim().inertialRunActive();
    };
    runChecked(2000, top);
    ASSERT_TRUE(sim->sim().inertialRunActive()) << "disturbed well inside the run";
    // Analog 3 and 4 are not in the bench's list: they keep showing nothing.
    const QString &listed = program.link.state.identity.device_channels;
    const auto unsent = [&] {
        std::vector<float> v;
        for (const char key : {'L', 'M'})
            v.insert(v.end(),
                     {float(s.live.ch_raw[std::size_t(key)]), s.live.ch_value[std::size_t(key)]});
        return v;
    };
    EXPECT_FALSE(listed.contains(u'L') || listed.contains(u'M')) << listed.toStdString();
    const std::vector<float> before = unsent();
    if (d.noiseMs > 0) {
        noise(d.noiseMs);
        // Past the noise hold, the frames noise can form of their keys.
        runChecked(1200);
        sim->inject({'L', 0xF4, 0x01, 'M', 0xF4, 0x01});
        runChecked(kTickMs);
    }
    EXPECT_EQ(unsent(), before);
    if (d.pauseMs > 0)
        pauseProgram(d.pauseMs);
    ASSERT_TRUE(runChecked(20000, top)) << "the run reaches the limiter";
    ASSERT_TRUE(s.run.test_running) << "the recording goes on";
    runChecked(500);
    const std::int64_t recorded = clock.nowMs() - s.run.started_ms;
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    EXPECT_FALSE(toldAbout("Link lost")) << told.join('\n').toStdString();

    const kv::analysis::TestGrid &g = w().tests;
    const int length = g.TextMatrix(1, 31).toInt();
    EXPECT_LE((length - 50) * 20, recorded + kv::devicelink::kRowTimeToleranceMs);
    if (d.noiseMs == 0) {
        EXPECT_GE((length - 50) * 20, recorded - 200) << "a program reading late loses no row";
        EXPECT_FALSE(std::any_of(told.begin(), told.end(), kv::run::test::namesLineErrors))
            << told.join('\n').toStdString();
    } else {
        ASSERT_TRUE(
            toldAbout(kv::run::test::lineErrorsTold(g.TextMatrix(1, 38)) + g.TextMatrix(1, 1) + ", from "))
            << told.join('\n').toStdString();
        EXPECT_FALSE(g.TextMatrix(1, 38).isEmpty()) << "the errors line is written";
    }
    // The maxima stay the bench's.
    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const std::int16_t engineCh = chart.FindCh(kv::chart::CH_ENGINE);
    ASSERT_GE(engineCh, 0);
    float rollerMax = 0, engineMax = 0;
    for (int i = 50; i < length; ++i) {
        rollerMax = std::max(rollerMax, chart.DataMatrix(i, 0));
        engineMax = std::max(engineMax, chart.DataMatrix(i, engineCh));
    }
    chart.setTestsel(-1);
    EXPECT_LE(rollerMax, benchTop * 1.02);
    EXPECT_LE(engineMax, benchTop * 3 * 1.05);
    double benchPeak = 0;
    for (double rpm = 1000; rpm <= benchTop * 3; rpm += 10)
        benchPeak = std::max(benchPeak, bench.expectedPowerW(rpm));
    const double shown = kv::common::readNumber(g.TextMatrix(1, 3));
    EXPECT_LE(shown, benchPeak / 736 * 1.10) << g.TextMatrix(1, 3).toStdString();
    // A span over the peak leaves it unmeasured: the maximum is the
    // measured rows', and the end of the test says so.
    if (d.noiseMs == 0)
        EXPECT_GE(shown, benchPeak / 736 * 0.90) << g.TextMatrix(1, 3).toStdString();
    else
        EXPECT_TRUE(toldAbout(kv::run::test::lineErrorsTold(g.TextMatrix(1, 38)) + g.TextMatrix(1, 1)) &&
                    told.join('\n').contains("Its maxima come from the measured rows only"))
            << told.join('\n').toStdString();
}

// The program held whole right after its keep-alive: its run timer fires
// first, before the reader has moved the bytes that waited. That tick
// judges nothing; a controller that stays silent is lost within the limit
// and a tick.
TEST_P(ReceivedTime, OnlyTheControllersSilenceLosesTheLink)
{
    if (GetParam().pauseMs < 1500)
        GTEST_SKIP() << "pauses of 1.5 s and 3 s";
    const int holdMs = std::min(GetParam().pauseMs, 2000);
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press();
    ASSERT_TRUE(s.run.test_running);
    ASSERT_TRUE(run(3000, [&] { return sim->sim().inertialRunActive(); }));
    run(1000);
    program.linkMachine.tmrRun_Timer(); // the keep-alive
    holdProgram([&] { stepPaused(holdMs, true); }, [&] { program.linkMachine.tmrRun_Timer(); });
    EXPECT_TRUE(s.run.test_running) << "a tick before the reader moved the bytes judges nothing";
    ASSERT_TRUE(runChecked(20000, [&] { return !sim->sim().inertialRunActive(); }));
    EXPECT_TRUE(s.run.test_running) << "the recording goes on";
    EXPECT_FALSE(toldAbout("Link lost")) << told.join('\n').toStdString();
    EXPECT_EQ(s.rows.count_dminus, 0);

    // A real silence, watched: the test ends within the limit and a tick.
    sim->sim().faults().setSilent(true);
    const std::int64_t from = clock.nowMs();
    ASSERT_TRUE(run(4000, [&] { return !s.run.test_running; }));
    EXPECT_LE(clock.nowMs() - from, kv::devicelink::kLinkSilenceMs + kRunTimerMs);
    EXPECT_TRUE(toldAbout("Link lost")) << told.join('\n').toStdString();
}

// A program late at every tick still loses a silent controller, at the
// first tick after the silence passed the limit.
TEST_P(ReceivedTime, ATickLateStillJudgesASilence)
{
    if (GetParam().pauseMs != 3000)
        GTEST_SKIP() << "one pause is enough";
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press();
    ASSERT_TRUE(s.run.test_running);
    ASSERT_TRUE(run(3000, [&] { return sim->sim().inertialRunActive(); }));
    sim->sim().faults().setSilent(true);
    pauseProgram(2500);
    program.linkMachine.tmrRun_Timer();
    EXPECT_TRUE(run(kTickMs, [&] { return !s.run.test_running; })) << "lost at the late tick";
    run(kTickMs);
    EXPECT_TRUE(toldAbout("Link lost")) << told.join('\n').toStdString();
}

// The controller's start button pressed while the program was busy (its
// reader taking the bytes) or held whole (its reader too), half a second
// into a second's pause: the test starts when the press arrived and keeps
// every row the controller sent after it.
TEST_P(ReceivedTime, AStartFromTheButtonDuringAPauseKeepsTheRowsBehindIt)
{
    if (GetParam().pauseMs != 1500)
        GTEST_SKIP() << "one pause is enough";
    const kv::devicelink::DeviceLinkState &s = program.link.state;
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "the program held whole" : "the program busy");
        told.clear();
        arm();
        std::int64_t pressedAt = 0;
        const auto pause = [&] {
            stepPaused(500, whole);
            pressedAt = clock.nowMs();
            sim->sim().pressStartButton();
            stepPaused(500, whole);
        };
        if (whole)
            holdProgram(pause);
        else
            pause();
        ASSERT_TRUE(run(kTickMs, [&] { return s.run.test_running; }));
        runChecked(2000);
        const std::int64_t stoppedAt = clock.nowMs();
        press();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        EXPECT_EQ(s.rows.count_dminus, 0);
        EXPECT_FALSE(std::any_of(told.begin(), told.end(), kv::run::test::namesLineErrors))
            << told.join('\n').toStdString();
        EXPECT_FALSE(toldAbout("Link lost")) << told.join('\n').toStdString();
        // The rows after the stop's are its post-trigger.
        const int length = w().tests.TextMatrix(1, 31).toInt() - app().cfg.post_count;
        EXPECT_NEAR((length - 50) * 20, stoppedAt - pressedAt, 40);
        run(3000); // the roller coasts down
    }
}

// The controller's button pressed to arm and, 1.5 s later, to start, read
// by the program together: held whole (its reader too) across both presses,
// or busy in the arming the first press asked for as the second came; or
// on a quiet machine just past the debounce after the arming. The
// test starts at the start press, no earlier than the arming took effect:
// no row is refused, no span bridged, no errors told, and its maximum is
// the clean run's.
TEST_P(ReceivedTime, ArmAndStartReadTogetherStartAtTheStartPress)
{
    if (GetParam().pauseMs != 3000)
        GTEST_SKIP() << "one pause is enough";
    kv::devicelink::DeviceLinkState &s = program.link.state;
    app().cfg.keep_gauges = 0;
    const kv::benchsim::BenchModel &bench = sim->sim().model();
    // Connected, not streaming, the roller back at the engine's idle.
    const auto idle = [&] {
        ASSERT_TRUE(run(20000, [&] {
            return s.link.link_state == 3 && s.link.connected != 0 && !sim->sim().streaming() &&
                   bench.rollerRpm() < 600;
        }));
    };
    struct Result {
        double power = 0;
        float engineLow = 0;
    };
    const auto record = [&](const std::function<void()> &armAndStart, Result &out) {
        told.clear();
        idle();
        armAndStart();
        ASSERT_TRUE(run(1000, [&] { return s.run.test_running; })) << "the start press started";
        ASSERT_TRUE(runChecked(3000, [&] { return sim->sim().inertialRunActive(); }));
        ASSERT_TRUE(runChecked(20000, [&] { return !sim->sim().inertialRunActive(); }));
        runChecked(500);
        w().menus.mnRun->trigger();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        EXPECT_EQ(s.rows.count_dminus, 0);
        EXPECT_TRUE(s.bridge.spans.empty());
        EXPECT_FALSE(std::any_of(told.begin(), told.end(), kv::run::test::namesLineErrors))
            << told.join('\n').toStdString();
        out.power = kv::common::readNumber(w().tests.TextMatrix(1, 3));
        kv::chart::KVView38 &chart = *app().chart;
        chart.setTestsel(0);
        const std::int16_t engineCh = chart.FindCh(kv::chart::CH_ENGINE);
        const int length = w().tests.TextMatrix(1, 31).toInt();
        out.engineLow = chart.DataMatrix(0, engineCh);
        for (int i = 0; i < length; ++i)
            out.engineLow = std::min(out.engineLow, chart.DataMatrix(i, engineCh));
        chart.setTestsel(-1);
    };
    const auto pressApart = [&](bool held) {
        stepPaused(500, held);
        sim->sim().pressStartButton();
        stepPaused(1500, held);
        sim->sim().pressStartButton();
        stepPaused(1000, held);
    };
    Result clean;
    {
        SCOPED_TRACE("clean");
        record(
            [&] {
                sim->sim().pressStartButton();
                ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
                run(1500);
                sim->sim().pressStartButton();
            },
            clean);
    }
    ASSERT_GT(clean.power, 0);
    Result got;
    {
        SCOPED_TRACE("held whole");
        record([&] { holdProgram([&] { pressApart(true); }); }, got);
        EXPECT_NEAR(got.power, clean.power, clean.power * 0.005);
        EXPECT_GE(got.engineLow, clean.engineLow * 0.99f);
    }
    {
        SCOPED_TRACE("busy in the arming");
        std::function<void(const QString &)> &status = program.run->hooks.StatusComment;
        const std::function<void(const QString &)> shown = status;
        bool busy = true;
        status = [&](const QString &text) {
            if (shown)
                shown(text);
            if (text == app().lang_text(154) && std::exchange(busy, false)) {
                stepBusy(1500);
                sim->sim().pressStartButton();
                stepBusy(500);
            }
        };
        record([&] { sim->sim().pressStartButton(); }, got);
        status = shown;
        EXPECT_NEAR(got.power, clean.power, clean.power * 0.005);
        EXPECT_GE(got.engineLow, clean.engineLow * 0.99f);
    }
    {
        // Just past the debounce, the ring barely filled since the arming.
        SCOPED_TRACE("quiet, 0.6 s apart");
        record(
            [&] {
                sim->sim().pressStartButton();
                run(600);
                sim->sim().pressStartButton();
            },
            got);
        EXPECT_NEAR(got.power, clean.power, clean.power * 0.005);
    }
}

// After a run whose stream ended fast (the gauges closed at its start, so
// the controller streams nothing until an arming asks), the controller's
// button is pressed to arm and, 1.5 s later, to start, inside one 3 s hold
// of the whole program. The test's first rows hold the speed of the stream
// the arming asked for, none left from the earlier one, and its end says
// how long after the press, and at which roller speed, its rows begin.
TEST_P(ReceivedTime, ArmAndStartInOneHoldBeginWithNoSpeedOfAnEarlierStream)
{
    if (GetParam().pauseMs != 3000)
        GTEST_SKIP() << "one pause is enough";
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const kv::benchsim::BenchModel &bench = sim->sim().model();
    app().cfg.keep_gauges = 0;
    arm();
    press();
    ASSERT_TRUE(s.run.test_running);
    ASSERT_TRUE(run(3000, [&] { return sim->sim().inertialRunActive(); }));
    ASSERT_TRUE(run(20000, [&] { return !sim->sim().inertialRunActive(); }));
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running && !sim->sim().streaming(); }));
    ASSERT_TRUE(run(20000, [&] { return bench.rollerRpm() < 600; }));
    ASSERT_GT(s.period.last_period_rpm, bench.rollerRpm() + 1000) << "the earlier stream's speed";

    told.clear();
    holdProgram([&] {
        stepPaused(500, true);
        sim->sim().pressStartButton();
        stepPaused(1500, true);
        sim->sim().pressStartButton();
        stepPaused(1000, true);
    });
    ASSERT_TRUE(run(1000, [&] { return s.run.test_running; }));
    const double benchAtStart = bench.rollerRpm();
    runChecked(2000);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));

    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const int start = s.run.start_row;
    const float first = chart.DataMatrix(start, 0);
    for (int i = 0; i <= start + 2; ++i)
        EXPECT_LE(chart.DataMatrix(i, 0), benchAtStart * 1.1 + 30) << "row " << i;
    EXPECT_LE(std::fabs(chart.DataMatrix(start + 1, 0) - first), 30) << "no step at the start";
    chart.setTestsel(-1);
    const QString name = w().tests.TextMatrix(1, 1);
    const QStringList about = told.filter("Test " + name + ": the controller streamed nothing");
    ASSERT_EQ(about.size(), 1) << told.join('\n').toStdString();
    static const QRegularExpression said(
        QStringLiteral("between the start press and the program's request, so the test's rows "
                       "begin up to ([0-9.,]+) s after the start press, with the roller at "
                       "([0-9.,]+) rpm; its run-up before them was not recorded\\.$"));
    const auto m = said.match(about[0]);
    ASSERT_TRUE(m.hasMatch()) << about[0].toStdString();
    EXPECT_GE(kv::common::readNumber(m.captured(1)), 1.0);
    EXPECT_LE(kv::common::readNumber(m.captured(1)), 3.0 + 0.6);
    EXPECT_NEAR(kv::common::readNumber(m.captured(2)), first, 1);
}

// The operator's start while the program's reader was held for a second,
// the controller streaming: what waited in the system's buffer came before
// the start (its pre-trigger), and the test keeps every row after it.
TEST_P(ReceivedTime, AStartWhileTheReaderIsHeldKeepsEveryRowAfterIt)
{
    if (GetParam().pauseMs != 1500)
        GTEST_SKIP() << "one pause is enough";
    const kv::devicelink::DeviceLinkState &s = program.link.state;
    arm();
    std::int64_t startedAt = 0;
    holdProgram([&] { stepPaused(1000, true); },
                [&] {
                    startedAt = clock.nowMs();
                    w().menus.mnRun->trigger();
                });
    ASSERT_TRUE(s.run.test_running);
    runChecked(2000);
    const std::int64_t stoppedAt = clock.nowMs();
    w().menus.mnRun->trigger();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    EXPECT_EQ(s.rows.count_dminus, 0);
    EXPECT_FALSE(std::any_of(told.begin(), told.end(), kv::run::test::namesLineErrors))
            << told.join('\n').toStdString();
    const int length = w().tests.TextMatrix(1, 31).toInt() - app().cfg.post_count;
    EXPECT_NEAR((length - 50) * 20, stoppedAt - startedAt, 60);
}

// Noise on the line 0.5 s before the operator's start, its second running
// on into the test: the bridge writes the test's rows over the test's own
// time from its first row, and no row is refused; rows from roller periods
// and from data frames alike.
TEST_P(ReceivedTime, NoiseJustBeforeTheStartBridgesOnlyTheTestsRows)
{
    if (GetParam().noiseMs == 0)
        GTEST_SKIP() << "the noisy line";
    const kv::devicelink::DeviceLinkState &s = program.link.state;
    for (const bool periods : {false, true}) {
        SCOPED_TRACE(periods ? "rows from periods" : "rows from frames");
        app().cfg.rec_interpolation = periods ? 1 : 0;
        told.clear();
        if (!s.windows.gauges_open)
            arm();
        noise(100, periods ? 5 : 6);
        runChecked(400);
        w().menus.mnRun->trigger();
        ASSERT_TRUE(s.run.test_running);
        const std::int64_t startedAt = clock.nowMs();
        runChecked(1500);
        EXPECT_EQ(s.rows.count_dminus, 0);
        ASSERT_EQ(s.bridge.spans.size(), 1u);
        const auto [first, last] = s.bridge.spans.front();
        EXPECT_EQ(first, s.run.start_row);
        // The noise's second ends 0.6 s into the test.
        const double rowMs = program.link.rowStepSeconds() * 1000;
        EXPECT_LE((last + 1 - s.run.start_row) * rowMs, 600 + 2 * rowMs + 100);
        EXPECT_LE((s.rows.sample_pos - s.run.start_row) * rowMs,
                  double(clock.nowMs() - startedAt + kv::devicelink::kRowTimeToleranceMs));
        w().menus.mnRun->trigger();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        EXPECT_TRUE(toldAbout(kv::run::test::lineErrorsTold(w().tests.TextMatrix(1, 38)) +
                              w().tests.TextMatrix(1, 1) + ", from 0.00 s to "))
            << told.join('\n').toStdString();
        run(2000);
    }
}

// The program was busy as the operator started a test: before it took the
// click (what the controller sent meanwhile came before the start and is
// no row of the test), or inside the start's own work, the gauges window
// closing and the test set up (what came meanwhile is the test's, from
// its start). Either way no row runs ahead of the time, none is refused.
TEST_P(ReceivedTime, ABusyStartRefusesNoRow)
{
    if (GetParam().pauseMs != 500)
        GTEST_SKIP() << "one pause is enough";
    const kv::devicelink::DeviceLinkState &s = program.link.state;
    std::function<void(bool)> &shown = program.run->hooks.ShowRecording;
    shown = [this, show = shown](bool on) {
        show(on);
        if (on && busyInTheStartMs > 0)
            pauseProgram(std::exchange(busyInTheStartMs, 0));
    };
    for (const int keep : {0, 1})
        for (const bool inTheStart : {false, true}) {
            SCOPED_TRACE(std::string(inTheStart ? "busy in the start" : "busy before the click") +
                         (keep ? ", gauges kept open" : ", gauges closed at the start"));
            told.clear();
            if (!s.windows.gauges_open)
                arm();
            app().cfg.keep_gauges = keep;
            if (inTheStart)
                busyInTheStartMs = GetParam().pauseMs;
            else
                pauseProgram(GetParam().pauseMs);
            w().menus.mnRun->trigger();
            ASSERT_TRUE(s.run.test_running);
            runChecked(2000);
            press();
            ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
            EXPECT_EQ(s.rows.count_dminus, 0);
            EXPECT_FALSE(std::any_of(told.begin(), told.end(), kv::run::test::namesLineErrors))
            << told.join('\n').toStdString();
            run(3000); // the roller coasts down
        }
}

// The program was busy as the operator stopped the test: the rows the
// controller sent before the click are the test's, and the post-trigger
// follows them.
TEST_P(ReceivedTime, ABusyStopKeepsTheRowsBeforeIt)
{
    if (GetParam().pauseMs != 1500)
        GTEST_SKIP() << "one pause is enough";
    const kv::devicelink::DeviceLinkState &s = program.link.state;
    arm();
    press();
    ASSERT_TRUE(s.run.test_running);
    const std::int64_t startedAt = clock.nowMs();
    runChecked(2000);
    pauseProgram(GetParam().pauseMs);
    const std::int64_t stoppedAt = clock.nowMs();
    w().menus.mnRun->trigger();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    const int length = w().tests.TextMatrix(1, 31).toInt() - app().cfg.post_count;
    EXPECT_NEAR((length - 50) * 20, stoppedAt - startedAt, 60);
    EXPECT_FALSE(std::any_of(told.begin(), told.end(), kv::run::test::namesLineErrors))
            << told.join('\n').toStdString();
}

// The whole program held for 3 s right after the operator's stop: the stop
// timer's first tick after the hold takes the post-trigger rows that waited
// before it ends anything, and the test ends as it would without the hold.
TEST_P(ReceivedTime, AHoldInThePostTriggerKeepsItsRows)
{
    if (GetParam().pauseMs != 3000)
        GTEST_SKIP() << "one pause is enough";
    const kv::devicelink::DeviceLinkState &s = program.link.state;
    std::vector<int> postRows;
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "held" : "not held");
        if (!s.windows.gauges_open)
            arm();
        press();
        ASSERT_TRUE(s.run.test_running);
        runChecked(2000);
        w().menus.mnRun->trigger();
        ASSERT_TRUE(s.run.test_running);
        const int stoppedAt = s.rows.sample_pos;
        if (held)
            holdProgram([&] { stepPaused(3000, true); }, [&] { program.run->tmrStop_Timer(); });
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        postRows.push_back(w().tests.TextMatrix(1, 31).toInt() - stoppedAt);
        run(3000); // the roller coasts down
    }
    ASSERT_GT(postRows[0], 0);
    EXPECT_NEAR(postRows[1], postRows[0], 1);
}

// Bursts of random bytes in inertial runs on the bundled bench, with rows
// from roller periods and from data frames, the gauges kept open or closed
// at the start: no channel of any row holds a zero, a step or a value the
// clean run of its row mode never held, no maximum lies more than 0.5 %
// above the clean run's, and the end of each test names exactly the rows
// noise left: in them the speeds run straight, the other channels hold.
struct Burst {
    int atMs; // after the inertial run began
    int lengthMs;
};
struct Recording {
    bool periods;
    int keepGauges;
    std::vector<Burst> bursts;
};
// A recorded test: its channels' rows past the start, by key, the maxima
// of its power and torque, and the spans its end named (rows).
struct Recorded {
    std::map<int, std::vector<float>> rows;
    double power = 0, torque = 0;
    std::vector<std::pair<int, int>> told;
    std::vector<std::pair<int, int>> bursts; // rows
};

// The engine speed the program calculates from the roller, by the measured
// ratio (which moves in steps of its own as the ratio is measured again).
constexpr int kCalculatedEngine = 53;

bool isSpeed(int key)
{
    return key == kv::chart::CH_ROLLER || key == kv::chart::CH_ENGINE || key == kCalculatedEngine;
}

TEST_P(ReceivedTime, NoiseLeavesNoRowTheBenchDidNotMake)
{
    if (GetParam().noiseMs == 0)
        GTEST_SKIP() << "one table of recordings";
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const auto recordOne = [&](const Recording &r, unsigned seed, Recorded &out) {
        app().cfg.rec_interpolation = r.periods ? 1 : 0;
        app().cfg.keep_gauges = r.keepGauges;
        told.clear();
        if (!s.windows.gauges_open)
            arm();
        // Every run starts from the same roller speed, coasting down.
        ASSERT_TRUE(run(20000, [&] { return sim->sim().model().rollerRpm() < 1000; }));
        press();
        ASSERT_TRUE(s.run.test_running);
        ASSERT_TRUE(runChecked(3000, [&] { return sim->sim().inertialRunActive(); }));
        const std::int64_t from = clock.nowMs();
        const double rowMs = program.link.rowStepSeconds() * 1000;
        const auto rowAt = [&](std::int64_t ms) {
            return int(std::lround((ms - s.run.started_ms) / rowMs)) + s.run.start_row;
        };
        for (const Burst &b : r.bursts) {
            runChecked(int(from + b.atMs - clock.nowMs()));
            const int first = rowAt(clock.nowMs());
            noise(b.lengthMs, seed++);
            out.bursts.emplace_back(first, rowAt(clock.nowMs()));
        }
        ASSERT_TRUE(runChecked(20000, [&] { return !sim->sim().inertialRunActive(); }));
        // The recording goes on past the noise's second, as the roller coasts.
        runChecked(std::max(
            500,
            int(from + (r.bursts.empty() ? 0 : r.bursts.back().atMs + r.bursts.back().lengthMs) +
                1500 - clock.nowMs())));
        press();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        const kv::analysis::TestGrid &g = w().tests;
        const int length = g.TextMatrix(1, 31).toInt();
        kv::chart::KVView38 &chart = *app().chart;
        chart.setTestsel(0);
        const kv::chart::ChartTest &test = chart.model().ResolveTest();
        for (int ch = 0; ch < test.channelCount(); ++ch) {
            const kv::chart::ChannelRecord &record = *test.channelAt(ch);
            if (record.key() == kv::chart::CH_POWER || record.key() == kv::chart::CH_TORQUE) {
                double &top = record.key() == kv::chart::CH_POWER ? out.power : out.torque;
                for (int i = s.run.start_row; i < length; ++i)
                    top = std::max<double>(top, chart.DataMatrix(i, std::int16_t(ch)));
            }
            if (record.key() == kv::chart::CH_POWER || record.key() == kv::chart::CH_TORQUE ||
                record.calculatedFlag())
                continue;
            std::vector<float> &v = out.rows[record.key()];
            for (int i = s.run.start_row; i < length; ++i)
                v.push_back(chart.DataMatrix(i, std::int16_t(ch)));
        }
        chart.setTestsel(-1);
        const QString name = g.TextMatrix(1, 1);
        for (const QString &t : std::as_const(told)) {
            if (!t.startsWith(kv::run::test::lineErrorsTold(g.TextMatrix(1, 38)) + name))
                continue;
            static const QRegularExpression span(
                QStringLiteral("from ([0-9.,]+) s to ([0-9.,]+) s"));
            for (auto m = span.globalMatch(t); m.hasNext();) {
                const auto hit = m.next();
                const auto row = [&](int i) {
                    return int(std::lround(kv::common::readNumber(hit.captured(i)) * 1000 /
                                           rowMs)) +
                           s.run.start_row;
                };
                out.told.emplace_back(row(1), row(2));
            }
        }
    };

    std::vector<Recording> table;
    for (const bool periods : {true, false}) {
        for (const int keep : {0, 1})
            for (const std::vector<Burst> &bursts :
                 std::vector<std::vector<Burst>>{{}, // the clean run
                                                 {{400, 200}},
                                                 {{400, 1000}},
                                                 {{400, 3000}},
                                                 {{200, 200}, {1800, 200}, {3400, 200}}})
                table.push_back({periods, keep, bursts});
    }
    std::map<std::pair<bool, int>, Recorded> clean;
    unsigned seed = 1;
    for (const Recording &r : table) {
        std::string name = std::string(r.periods ? "rows from periods" : "rows from frames") +
                           (r.keepGauges ? ", gauges kept" : ", gauges closed");
        for (const Burst &b : r.bursts)
            name += ", " + std::to_string(b.lengthMs) + " ms at " + std::to_string(b.atMs);
        SCOPED_TRACE(name);
        Recorded got;
        recordOne(r, seed, got);
        seed += 3;
        if (HasFatalFailure())
            return;
        if (r.bursts.empty()) {
            EXPECT_TRUE(got.told.empty());
            clean[{r.periods, r.keepGauges}] = got;
            continue;
        }
        const Recorded &ref = clean[{r.periods, r.keepGauges}];
        const int start = s.run.start_row;
        EXPECT_LE(got.power, ref.power * 1.005);
        EXPECT_LE(got.torque, ref.torque * 1.005);
        for (const auto &[key, v] : got.rows) {
            SCOPED_TRACE(testing::Message() << "channel " << key);
            const auto found = ref.rows.find(key);
            ASSERT_NE(found, ref.rows.end());
            const std::vector<float> &c = found->second;
            // The range the bench made: the clean run's, and this run's
            // own before its noise (the runs start at their own speeds and
            // heat the engine on).
            const auto prefix = v.begin() + (got.told.empty() ? 0 : got.told[0].first - start);
            float lo = *std::min_element(c.begin(), c.end());
            float hi = *std::max_element(c.begin(), c.end());
            if (prefix > v.begin()) {
                lo = std::min(lo, *std::min_element(v.begin(), prefix));
                hi = std::max(hi, *std::max_element(v.begin(), prefix));
            }
            const float margin = 0.005f * std::max(std::fabs(lo), std::fabs(hi));
            float cleanStep = 0;
            for (std::size_t i = 1; i < c.size(); ++i)
                cleanStep = std::max(cleanStep, std::fabs(c[i] - c[i - 1]));
            const bool zeroFree = std::find(c.begin(), c.end(), 0.0f) == c.end();
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (zeroFree) {
                    EXPECT_NE(v[i], 0.0f) << "row " << i;
                }
                EXPECT_GE(v[i], lo - margin) << "row " << i;
                EXPECT_LE(v[i], hi + margin) << "row " << i;
                if (i > 0 && isSpeed(key) && key != kCalculatedEngine) {
                    EXPECT_LE(std::fabs(v[i] - v[i - 1]), cleanStep * 1.5f + 1) << "row " << i;
                }
            }
        }
        // The span told is the span filled, one for each burst and its
        // second: the speeds straight, the rest held.
        ASSERT_EQ(got.told.size(), r.bursts.size());
        for (std::size_t k = 0; k < got.told.size(); ++k) {
            const auto [first, last] = got.told[k];
            EXPECT_LE(first, got.bursts[k].first);
            EXPECT_GE(last,
                      got.bursts[k].second + int(800 / (program.link.rowStepSeconds() * 1000)));
            for (const auto &[key, values] : got.rows) {
                SCOPED_TRACE(testing::Message() << "span " << k << ", channel " << key);
                const auto &v = values;
                const auto at = [&v, start](int row) { return v[std::size_t(row - start)]; };
                for (int row = first + 1; row <= last; ++row) {
                    if (!isSpeed(key)) {
                        EXPECT_EQ(at(row), at(first)) << "held, row " << row;
                        continue;
                    }
                    const float bend = at(row + 1) - 2 * at(row) + at(row - 1);
                    EXPECT_LE(std::fabs(bend), 0.02f + 1e-5f * std::fabs(at(row)))
                        << "straight, row " << row;
                }
            }
        }
    }
}

// A second of noise near the top of the run-up: the saved test's maxima,
// and those of the test opened again from its file, are the measured rows'
// and no higher than a clean run's; the end of the test says so, and the
// file names the rows written over the noise.
TEST_P(ReceivedTime, ANoisyTestsMaximaComeFromItsMeasuredRows)
{
    if (GetParam().noiseMs == 0)
        GTEST_SKIP() << "one pair of recordings";
    kv::devicelink::DeviceLinkState &s = program.link.state;
    app().cfg.keep_gauges = 0;
    app().cfg.autosave = 1;
    const auto maxima = [&](int row) {
        const kv::analysis::TestGrid &g = w().tests;
        return std::pair{kv::common::readNumber(g.TextMatrix(row, 3)),
                         kv::common::readNumber(g.TextMatrix(row, 4))};
    };
    const auto recordOne = [&](int noiseAtMs) {
        told.clear();
        arm();
        ASSERT_TRUE(run(20000, [&] { return sim->sim().model().rollerRpm() < 1000; }));
        press();
        ASSERT_TRUE(s.run.test_running);
        ASSERT_TRUE(runChecked(3000, [&] { return sim->sim().inertialRunActive(); }));
        if (noiseAtMs > 0) {
            runChecked(noiseAtMs);
            noise(GetParam().noiseMs);
        }
        ASSERT_TRUE(runChecked(20000, [&] { return !sim->sim().inertialRunActive(); }));
        runChecked(1500);
        press();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    };
    recordOne(0);
    const auto clean = maxima(1);
    ASSERT_GT(clean.first, 0);
    recordOne(2600);
    if (HasFatalFailure())
        return;
    const kv::analysis::TestGrid &g = w().tests;
    const int row = 1; // the newest test
    const QString name = g.TextMatrix(row, 1);
    const QStringList about = told.filter(kv::run::test::lineErrorsTold(g.TextMatrix(row, 38)) + name);
    ASSERT_EQ(about.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(about[0].contains("Its maxima come from the measured rows only"))
        << about[0].toStdString();
    const auto saved = maxima(row);
    // The grid shows each figure to 0.1: half of that is the text's own rounding.
    const double shown = 0.05;
    EXPECT_LE(saved.first, clean.first * 1.005 + shown) << g.TextMatrix(row, 3).toStdString();
    EXPECT_LE(saved.second, clean.second * 1.005 + shown) << g.TextMatrix(row, 4).toStdString();
    // The file names the rows the span told.
    const QString path = g.TextMatrix(row, 34);
    ASSERT_FALSE(path.isEmpty());
    const QStringList spans = headerValue(path, "noise_rows").split(u'|');
    ASSERT_EQ(spans.size(), s.bridge.spans.size()) << spans.join('|').toStdString();
    for (std::size_t i = 0; i < s.bridge.spans.size(); ++i)
        EXPECT_EQ(spans[qsizetype(i)], QStringLiteral("%1-%2")
                                           .arg(s.bridge.spans[i].first)
                                           .arg(s.bridge.spans[i].second));
    EXPECT_EQ(headerValue(path, "errors"), g.TextMatrix(row, 38));
    // Opened again: the same maxima, and no power over the span.
    const int before = app().chart->testcount();
    kv::mainwindow::test::OpenFromFileMenu(program, path);
    ASSERT_EQ(app().chart->testcount(), before + 1);
    ASSERT_EQ(g.TextMatrix(1, 34), path);
    EXPECT_EQ(maxima(1), saved);
    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const std::int16_t power = chart.FindCh(kv::chart::CH_POWER);
    const std::int16_t roller = chart.FindCh(kv::chart::CH_ROLLER);
    for (const auto &[first, last] : s.bridge.spans)
        for (int i = first; i <= last; ++i) {
            EXPECT_TRUE(std::isnan(chart.DataMatrix(i, power))) << "row " << i;
            EXPECT_GT(chart.DataMatrix(i, roller), 0.0f) << "row " << i << " is drawn";
        }
    chart.setTestsel(-1);
}

INSTANTIATE_TEST_SUITE_P(Disturbances, ReceivedTime,
                         ::testing::Values(Disturbance{"Noise1s", 1000, 0},
                                           Disturbance{"Pause0_5s", 0, 500},
                                           Disturbance{"Pause1_5s", 0, 1500},
                                           Disturbance{"Pause3s", 0, 3000}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::run::test
