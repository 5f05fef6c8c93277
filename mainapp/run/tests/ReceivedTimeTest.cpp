// A recording holds what the bench sent, in the time it took: a second of
// line noise or a program paused by a busy desktop during an inertial run
// on the bundled bench. The rows never cover more time than passed, the
// maxima stay the bench's, a paused program loses neither a row nor the
// link, and the operator is told when the link counted errors.
#include "BenchRun.h"
#include "HeldThread.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/NumberText.h"

#include "chartcontrol/link/LinkReader.h"
#include "chartcontrol/model/ChartTypes.h"

#include <algorithm>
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
    void noise(int ms)
    {
        std::mt19937 random(11);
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
        EXPECT_FALSE(toldAbout("The link counted errors")) << told.join('\n').toStdString();
    } else {
        ASSERT_TRUE(
            toldAbout("The link counted errors during test " + g.TextMatrix(1, 1) + ", from "))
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
    EXPECT_GE(shown, benchPeak / 736 * 0.90) << g.TextMatrix(1, 3).toStdString();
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
        EXPECT_FALSE(toldAbout("The link counted errors")) << told.join('\n').toStdString();
        EXPECT_FALSE(toldAbout("Link lost")) << told.join('\n').toStdString();
        // The rows after the stop's are its post-trigger.
        const int length = w().tests.TextMatrix(1, 31).toInt() - app().cfg.post_count;
        EXPECT_NEAR((length - 50) * 20, stoppedAt - pressedAt, 40);
        run(3000); // the roller coasts down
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
            EXPECT_FALSE(toldAbout("The link counted errors")) << told.join('\n').toStdString();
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
    EXPECT_FALSE(toldAbout("The link counted errors")) << told.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Disturbances, ReceivedTime,
                         ::testing::Values(Disturbance{"Noise1s", 1000, 0},
                                           Disturbance{"Pause0_5s", 0, 500},
                                           Disturbance{"Pause1_5s", 0, 1500},
                                           Disturbance{"Pause3s", 0, 3000}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::run::test
