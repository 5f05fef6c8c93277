// Data frames into live values and sample rows.
#include "DeviceLinkFixture.h"

#include "mainapp/common/Units.h"

#include <cmath>
#include <tuple>

namespace kv::devicelink::test
{
namespace
{

constexpr double kClock = 921600;

class SampleRows : public DeviceLinkTest
{
protected:
    SampleRows()
    {
        app.cfg.roller_teeth = 10;
        app.cfg.rec_interpolation = 1;
    }
    // A period of `dt` seconds holding `pulses` pulses.
    void period(double dt, int pulses)
    {
        feedPeriod(static_cast<std::uint32_t>(dt * kClock), pulses);
    }
};

TEST_F(SampleRows, PeriodRowsLieOnTheControllerTimeGrid)
{
    link.state.period.last_period_rpm = 600;
    // 10 pulses of 10 teeth in 0.05 s: 1200 rpm.
    period(0.05, 10);
    EXPECT_EQ(link.state.rows.sample_pos, 3);
    EXPECT_FLOAT_EQ(liveRow(0), 600);
    EXPECT_FLOAT_EQ(liveRow(1), 840);
    EXPECT_FLOAT_EQ(liveRow(2), 1080);
    EXPECT_NEAR(link.state.period.row_phase, -0.01, 1e-12);
    EXPECT_DOUBLE_EQ(link.state.period.last_period_rpm, 1200);
    // The next period's first row lies 0.01 s into it: 1200 + 0.01 * slope.
    period(0.05, 20);
    EXPECT_FLOAT_EQ(liveRow(3), 1200 + 0.01f * (2400 - 1200) / 0.05f);
}

TEST_F(SampleRows, PeriodsOutOfRangeWriteNothing)
{
    link.state.period.last_period_rpm = 600;
    link.state.period.row_phase = -0.005;
    period(2.0, 10);
    period(0.05, 0);
    EXPECT_EQ(link.state.rows.sample_pos, 0);
    EXPECT_DOUBLE_EQ(link.state.period.last_period_rpm, 600);
    EXPECT_DOUBLE_EQ(link.state.period.row_phase, -0.005);
}

TEST_F(SampleRows, ZeroRollerFrameGivesOneRowAndSuppressesTheNextPeriod)
{
    link.state.period.last_period_rpm = 600;
    feedData('0', 0);
    EXPECT_EQ(link.state.rows.sample_pos, 1);
    EXPECT_FLOAT_EQ(liveRow(0), 0);
    period(0.05, 10);
    EXPECT_EQ(link.state.rows.sample_pos, 1);
    period(0.05, 10);
    EXPECT_EQ(link.state.rows.sample_pos, 4);
}

TEST_F(SampleRows, ZeroRollerFrameWithoutInterpolationGivesOneRow)
{
    app.cfg.rec_interpolation = 0;
    feedData('0', 0);
    EXPECT_EQ(link.state.rows.sample_pos, 1);
}

TEST_F(SampleRows, FirmwareOneRollerPeriod)
{
    app.cfg.firmware_ver = 1;
    app.cfg.device_model = 1;
    kv::common::UpdateRpmConstant(app);
    ASSERT_FLOAT_EQ(app.units.rpm_constant, 55296000);
    chart.setGch(0, kv::chart::chfactor, 0.5f);
    feedData('0', 55296);
    EXPECT_FLOAT_EQ(link.state.live.ch_value[48], 1000);
    EXPECT_FLOAT_EQ(liveRow(0), 1000);
    feedData('0', 65531);
    EXPECT_FLOAT_EQ(link.state.live.ch_value[48], 0);
    EXPECT_EQ(link.state.rows.sample_pos, 2);
}

TEST_F(SampleRows, BoardTemperatureOfModelOne)
{
    app.cfg.firmware_ver = 1;
    feedData('!', 600);
    EXPECT_FLOAT_EQ(link.state.live.board_temp, 27.0f / 6);
    for (int i = 0; i < 200; ++i)
        feedData('!', 600);
    EXPECT_NEAR(link.state.live.board_temp, 27, 1e-3);
    feedData('!', 0);
    EXPECT_GE(link.state.live.board_temp, 0);
}

TEST_F(SampleRows, LoadCellTorqueFollowsAFilter)
{
    app.cfg.lcell_zero = 1000;
    app.cfg.lcell_scale = 65536;
    feedData('I', 1100);
    EXPECT_EQ(link.state.live.lcell_raw, 1100);
    EXPECT_FLOAT_EQ(link.state.live.load_cell_torque, 100.0f / 16);
    EXPECT_EQ(link.state.live.ch_raw[73], 1100);
}

TEST_F(SampleRows, ThermocouplesAndAnalogInputsAreFiltered)
{
    app.cfg.thermo_filter = 3;
    app.cfg.analog_filter = 0;
    chart.setGch(2, kv::chart::chfactor, 0.5f);
    feedData('A', 400);
    EXPECT_FLOAT_EQ(link.state.live.ch_value[65], 50);
    feedData('J', 1234);
    EXPECT_FLOAT_EQ(link.state.live.ch_value[74], 1234);
    chart.setGch(4, kv::chart::chmaxv, 1000.0f);
    feedData('J', 1234);
    EXPECT_FLOAT_EQ(link.state.live.ch_value[74], 1000) << "limited to the channel's maximum";
}

// The first analog input is not in the controller's list (switched on
// since the list came): a frame of its key leaves the channel showing
// nothing and refuses nothing after it.
TEST_F(SampleRows, AChannelTheControllerDoesNotListTakesNoValue)
{
    link.state.identity.device_channels = "$01AI";
    const auto live = link.state.live;
    feedData('J', 1234);
    EXPECT_EQ(link.decoder.shared.noise_first_ms, -1) << "a channel of the table: no noise";
    feedData('A', 400);
    EXPECT_EQ(link.state.live.ch_raw[74], live.ch_raw[74]);
    EXPECT_EQ(link.state.live.ch_value[74], live.ch_value[74]);
    EXPECT_EQ(link.state.live.ch_raw[65], 400) << "a listed channel is taken";
}

TEST_F(SampleRows, IdleRowsGoRoundTheRing)
{
    app.cfg.rec_interpolation = 0;
    for (int i = 0; i < 120; ++i) {
        feedData('1', 3000);
        feedData('0', 100 + i);
        EXPECT_LT(link.state.rows.sample_pos, 50);
        EXPECT_LT(link.state.rows.frame_pos, 51);
    }
    EXPECT_EQ(link.state.rows.sample_pos, 120 % 50);
    EXPECT_EQ(endOfTest, 0);
    EXPECT_FLOAT_EQ(liveRow(119 % 50), 219);
    EXPECT_FLOAT_EQ(liveRow(119 % 50, 1), 3000);
}

TEST_F(SampleRows, RelayTimersAndHourMeterTickWithTheRollerRows)
{
    app.cfg.rec_interpolation = 0;
    int relayTicks = 0;
    link.hooks.RelayTimers = [&] { ++relayTicks; };
    for (int i = 0; i < 100; ++i)
        feedData('0', i < 50 ? 0 : 300);
    // Rows 0, 20 and 40 of each round of the ring; the hour meter at every
    // 50th row while the roller turns.
    EXPECT_EQ(relayTicks, 6);
    EXPECT_EQ(app.usage.hour_seconds, 1);
}

TEST_F(SampleRows, NoRowsWhileTheLinkDoesNotStream)
{
    link.state.link.link_state = 3;
    app.cfg.rec_interpolation = 0;
    feedData('0', 500);
    EXPECT_EQ(link.state.rows.sample_pos, 0);
    EXPECT_FLOAT_EQ(link.state.live.ch_value[48], 500);
}

class RunningRows : public SampleRows
{
protected:
    RunningRows()
    {
        app.cfg.rec_interpolation = 0;
        startRecording(chart, link);
    }
    float testRow(int test, int pos, int key)
    {
        chart.setTestsel(static_cast<std::int16_t>(test));
        return chart.DataMatrix(pos, chart.FindCh(static_cast<std::int16_t>(key)));
    }
};

TEST_F(RunningRows, PostStopCountEndsTheTestOnTheLastRollerFrame)
{
    link.state.run.post_count_left = 3;
    link.state.run.stop_armed = true;
    feedData('0', 100);
    feedData('0', 100);
    EXPECT_EQ(endOfTest, 0);
    feedData('0', 100);
    EXPECT_EQ(endOfTest, 1);
    EXPECT_FALSE(link.state.run.stop_armed);
}

TEST_F(RunningRows, SampleLimitEndsTheTest)
{
    app.cfg.max_test_samples = 52;
    feedData('0', 100);
    EXPECT_EQ(endOfTest, 0);
    feedData('0', 100);
    EXPECT_EQ(endOfTest, 1);
}

TEST_F(RunningRows, RowsGoIntoTheRunningTestWhateverTheScreenSelects)
{
    feedData('1', 2000);
    feedData('0', 300);
    // The operator loads another test meanwhile and selects it.
    chart.AddTest(100);
    chart.setTestsel(0);
    feedData('1', 2100);
    feedData('0', 310);
    EXPECT_EQ(chart.testsel(), 0) << "the screen's selection is kept";
    EXPECT_FLOAT_EQ(testRow(1, 50, 48), 300);
    EXPECT_FLOAT_EQ(testRow(1, 51, 48), 310);
    EXPECT_FLOAT_EQ(testRow(1, 50, 49), 2000);
    EXPECT_FLOAT_EQ(testRow(1, 51, 49), 2100);
    chart.setTestsel(0);
    EXPECT_EQ(chart.model().currentTest()->channelCount(), 0) << "the new test is untouched";
}

TEST_F(RunningRows, NoRowsWhenTheRunningTestIsGone)
{
    chart.AddTest(100);
    chart.AddCh(48, 0);
    chart.RemoveTest(1);
    feedData('0', 300);
    EXPECT_EQ(link.state.rows.sample_pos, 50);
    chart.setTestsel(0);
    EXPECT_EQ(chart.DataMatrix(50, 0), 0) << "the other test is untouched";
    EXPECT_FLOAT_EQ(link.state.live.ch_value[48], 300) << "live values still follow";
}

TEST_F(RunningRows, StopMode0ArmsAboveTheStopAndStopsWellBelowIt)
{
    app.cfg.automatic_stop = 1;
    app.cfg.stopmode = 0;
    app.cfg.automode = 1;
    app.cfg.auto_rpm_stop = 9000;
    app.cfg.auto_rpm_counter = 3;
    link.ResetAutoStop();
    const auto rollerAt = [this](int autoValue) {
        link.state.live.auto_value = autoValue;
        feedData('0', 100);
    };
    for (int i = 0; i < 3; ++i)
        rollerAt(9001);
    EXPECT_FALSE(link.state.run.stop_armed);
    rollerAt(9001);
    EXPECT_TRUE(link.state.run.stop_armed);
    rollerAt(8500);
    rollerAt(8000);
    EXPECT_EQ(stopRequests, 0);
    rollerAt(7999);
    EXPECT_EQ(stopRequests, 1);
}

TEST_F(RunningRows, StopModes1And2CountDownToARequest)
{
    app.cfg.automatic_stop = 1;
    app.cfg.auto_rpm_counter = 1;
    app.cfg.auto_rpm_stop = 9000;
    app.cfg.auto_rpm_start = 3000;
    const struct {
        int stopmode;
        int qualifying;
        int other;
    } cases[] = {{1, 9500, 8000}, {2, 2000, 4000}};
    for (const auto &c : cases) {
        app.cfg.stopmode = c.stopmode;
        stopRequests = 0;
        link.ResetAutoStop();
        for (int v : {c.qualifying, c.other, c.qualifying, c.qualifying}) {
            link.state.live.auto_value = v;
            feedData('0', 100);
        }
        EXPECT_EQ(stopRequests, 1) << c.stopmode;
    }
}

TEST_F(SampleRows, FirmwareFourFillsMissingRowsAndDropsExtraOnes)
{
    app.cfg.firmware_ver = 4;
    app.cfg.device_model = 4;
    link.state.period.last_period_rpm = 1200;
    // Two rows per period, one roller frame: the roller outruns the others.
    for (int i = 0; i < 4; ++i) {
        feedData('J', 100 + i);
        feedData('0', 1);
        period(0.04, 8);
    }
    EXPECT_GT(link.state.rows.count_dplus, 0);
    EXPECT_EQ(link.state.rows.count_dminus, 0);
    // A filled row repeats the row before it.
    const int filled = link.state.rows.frame_pos;
    EXPECT_FLOAT_EQ(liveRow(filled, 4), liveRow(filled - 1, 4));

    // Roller frames with no rows: the others run ahead and are stepped back.
    link.state.rows = {};
    app.cfg.rec_interpolation = 1;
    for (int i = 0; i < 5; ++i)
        feedData('0', 5);
    EXPECT_EQ(link.state.rows.count_dminus, 2);
    EXPECT_EQ(link.state.rows.frame_pos - link.state.rows.sample_pos, 3);
}

// A recording on the controller's periods, started now on the test clock.
class TimedRows : public SampleRows
{
protected:
    TimedRows()
    {
        startRecording(chart, link);
        restart();
        link.state.period.last_period_rpm = 1200;
    }
    // The recording starts again now, from row 50.
    void restart()
    {
        RunFlags &run = link.state.run;
        run.started_ms = clock.nowMs();
        run.start_row = 50;
        link.state.rows.sample_pos = link.state.rows.frame_pos = 50;
        link.state.rows.count_dminus = 0;
    }
    // Rows of the test past its start.
    int rows() const { return link.state.rows.sample_pos - 50; }
    float recorded(int pos)
    {
        chart.setTestsel(0);
        return chart.DataMatrix(pos, 0);
    }
};

// The first period after the start began before it: its rows before the
// start are the pre-trigger's, and the run's rows begin at the start.
// However long the periods that come after, the rows never cover more time
// than passed since the start, by more than the tolerance.
TEST_F(TimedRows, RowsNeverRunAheadOfTheTimePassed)
{
    clock.advance(100);
    period(1.5, 10); // began 1.4 s before the start
    EXPECT_EQ(rows(), 5);
    EXPECT_EQ(link.state.rows.count_dminus, 0) << "no row of the first period is refused";
    // The pre-trigger ends with the period's last row before the start.
    const float step = recorded(51) - recorded(50);
    EXPECT_NE(step, 0.0f);
    EXPECT_NEAR(recorded(50) - recorded(49), step, std::fabs(step) * 1e-3);
    EXPECT_NEAR(recorded(49) - recorded(48), step, std::fabs(step) * 1e-3);
    clock.advance(100);
    period(1.5, 10); // another 75 rows' worth, 0.1 s later
    EXPECT_EQ(rows() * 20, 200 + kRowTimeToleranceMs);
    EXPECT_GT(link.state.rows.count_dminus, 0) << "the refused rows are counted";
    clock.advance(1400);
    period(0.02, 1);
    EXPECT_LE(rows() * 20, 1600 + kRowTimeToleranceMs);
}

// A creeping roller: a pulse every 250 to 1200 ms, the start at any phase
// of its period, every byte read as it arrives. No row is refused.
TEST_F(TimedRows, AStartWhileTheRollerCreepsRefusesNoRow)
{
    for (const int periodMs : {250, 400, 700, 1200})
        for (int phase = 0; phase < 5; ++phase) {
            SCOPED_TRACE(testing::Message() << periodMs << " ms, phase " << phase);
            period(periodMs / 1000.0, 1);
            clock.advance(periodMs * phase / 5);
            restart();
            clock.advance(periodMs - periodMs * phase / 5);
            for (int t = 0; t < 3000; t += periodMs) {
                period(periodMs / 1000.0, 1);
                clock.advance(periodMs);
            }
            EXPECT_EQ(link.state.rows.count_dminus, 0);
        }
}

// A table transfer held the stream for 13.6 s; the test starts after it and
// noise comes at once. The first period taken after the noise bridges
// nothing back into the transfer's time.
TEST_F(TimedRows, AStreamATransferHeldIsAGapNoRowBridges)
{
    period(0.02, 4);
    link.streamOwner = [](std::uint8_t) {};
    clock.advance(13600);
    link.ReleaseStream();
    restart();
    feed({7});       // a byte no frame starts with
    period(0.02, 1); // amid the noise
    clock.advance(1000 + 2);
    period(0.02, 4);
    EXPECT_LE(rows() * 20, 1002 + kRowTimeToleranceMs);
    EXPECT_EQ(link.state.rows.count_dminus, 0) << "no bridged row refused";
}

// A program that reads late finds the controller's periods waiting: every
// row they make is kept.
TEST_F(TimedRows, AProgramReadingLateLosesNoRow)
{
    clock.advance(3000);
    for (int i = 0; i < 150; ++i)
        period(0.02, 2);
    EXPECT_EQ(rows(), 150);
    EXPECT_EQ(link.state.rows.count_dminus, 0);
}

// Periods amid noise make no row; the first one after the noise runs the
// rows straight from the last speed to its own over the time that passed.
TEST_F(TimedRows, PeriodsAmidNoiseAreBridged)
{
    for (int i = 0; i < 50; ++i) {
        clock.advance(20);
        period(0.02, 4); // 1200 rpm
    }
    ASSERT_EQ(rows(), 50);
    clock.advance(kNoiseLeadMs + 20); // the last period comes well before the noise
    feed({7}); // a byte no frame starts with
    for (int i = 0; i < 20; ++i)
        period(0.02, 1); // noise: 300 rpm
    EXPECT_EQ(rows(), 50) << "nothing taken amid the noise";
    clock.advance(1000 - kNoiseLeadMs - 20);
    feed({7});
    clock.advance(1000 + 2);
    period(0.02, 6); // 1800 rpm, 2 s after the last period taken
    EXPECT_NEAR(rows(), 150, 1);
    for (int i = 51; i < rows(); ++i) {
        EXPECT_GE(recorded(50 + i), recorded(50 + i - 1)) << "a straight run up, row " << i;
        EXPECT_LE(recorded(50 + i), 1800.5f);
    }
}

// A second of noise in either row mode: what was taken in the 0.1 s before
// its first sign is undone, and the rows of the span are written over the
// time that passed, the roller straight from its last clean speed to the
// next, the other channels holding their last clean values; the span the
// link keeps for the end of the test is exactly the rows so written.
TEST_F(TimedRows, NoiseLeavesTheBridgedRowsOfTheBench)
{
    for (const bool periods : {true, false}) {
        SCOPED_TRACE(periods ? "rows from roller periods" : "rows from data frames");
        app.cfg.rec_interpolation = periods ? 1 : 0;
        app.cfg.lcell_zero = 0;
        restart();
        link.state.bridge.spans.clear();
        // One record of the controller: the channels, the roller, its period.
        const auto record = [&](int engine, int rpm) {
            clock.advance(20);
            feedData('1', engine);
            feedData('I', engine / 6);
            feedData('0', rpm);
            period(0.02, rpm / 300);
        };
        for (int i = 0; i < 50; ++i)
            record(3600, 1200);
        const int clean = rows();
        record(9000, 6000); // noise that shows no sign yet
        clock.advance(40);
        feed({7}); // its first sign
        for (int i = 0; i < 30; ++i) {
            record(7200, 3000); // amid the noise: nothing is taken
            feed({7});
        }
        // The first record taken comes a second after the last sign.
        const std::int64_t quietFrom = clock.nowMs() + 1000;
        for (int i = 0; i < 70; ++i)
            record(5400, 1800);
        const std::int64_t passed = clock.nowMs() - link.state.run.started_ms;
        EXPECT_NEAR(rows() * 20, passed, 40) << "rows over the time that passed";
        const std::int16_t engine = chart.FindCh(49), loadCell = chart.FindCh(73);
        ASSERT_EQ(link.state.bridge.spans.size(), 1u);
        const auto [first, last] = link.state.bridge.spans[0];
        EXPECT_EQ(first, 50 + clean - 3) << "the values of the 0.1 s before the sign are noise";
        EXPECT_EQ((last + 1 - 49) * 20, quietFrom - link.state.run.started_ms)
            << "and ends before the row of the first record after the noise";
        chart.setTestsel(0);
        for (int pos = 50; pos < 50 + rows(); ++pos) {
            SCOPED_TRACE(pos);
            const bool after = pos > last;
            EXPECT_FLOAT_EQ(chart.DataMatrix(pos, loadCell), after ? 900 : 600) << "held";
            // The speeds run up from the last clean value to the next.
            for (const auto &[ch, from, to] : {std::tuple{engine, 3600.0f, 5400.0f},
                                               std::tuple{std::int16_t(0), 1200.0f, 1800.0f}}) {
                const float v = chart.DataMatrix(pos, ch);
                if (pos < first || pos > last + 1) {
                    EXPECT_FLOAT_EQ(v, pos < first ? from : to) << ch;
                }
                EXPECT_GE(v, from - 0.1f) << ch;
                EXPECT_LE(v, to + 0.1f) << ch;
                if (pos > 50) {
                    EXPECT_GE(v, chart.DataMatrix(pos - 1, ch) - 0.1f) << ch;
                }
            }
        }
        EXPECT_EQ(link.state.rows.count_dminus, 0);
    }
}

// The engine-to-roller ratio changes amid noise: the bridged rows run the
// engine straight from one ratio to the other over a steady roller. The
// recording's ratio histogram, live and calculated again, counts the ratios
// of the measured rows only, and the last second's steady ratio is none
// while it holds a bridged row.
TEST_F(TimedRows, TheRatioTakesNoBridgedRow)
{
    for (const bool periods : {true, false}) {
        SCOPED_TRACE(periods ? "rows from roller periods" : "rows from data frames");
        chart.RemoveTest(0);
        startRecording(chart, link);
        chart.AddCh(kv::chart::CH_POWER, 0);
        chart.AddCh(kv::chart::CH_TORQUE, 0);
        chart.setTest(kv::chart::TD_HFfilter, 3);
        app.cfg.rec_interpolation = periods ? 1 : 0;
        restart();
        link.state.bridge.spans.clear();
        // The live power and torque always show a value.
        const auto record = [&](int engine) {
            clock.advance(20);
            feedData('1', engine);
            feedData('0', 1200);
            period(0.02, 4);
            EXPECT_FALSE(std::isnan(link.state.live.ch_value[kv::chart::CH_POWER]));
            EXPECT_FALSE(std::isnan(link.state.live.ch_value[kv::chart::CH_TORQUE]));
        };
        const auto between = [this] {
            chart.setTestsel(0);
            float counted = 0;
            for (std::int16_t bin = 305; bin <= 445; ++bin)
                counted += chart.HistoV(bin);
            return counted;
        };
        // The speed stages settle from the pre-trigger's standstill at ratios
        // above 4.5.
        for (int i = 0; i < 100; ++i)
            record(5400); // 4.5
        feed({7});
        for (int i = 0; i < 120; ++i)
            record(3600); // 3.0
        ASSERT_EQ(link.state.bridge.spans.size(), 1u);
        const auto [first, last] = link.state.bridge.spans[0];
        chart.setTestsel(0);
        const std::int16_t engine = chart.FindCh(49);
        const float midway = chart.DataMatrix((first + last) / 2, engine);
        ASSERT_GT(midway, 3700.0f) << "the engine runs straight over the bridged rows";
        ASSERT_LT(midway, 5300.0f);
        EXPECT_GT(chart.HistoV(300), 0.0f);
        EXPECT_GT(chart.HistoV(450), 0.0f);
        EXPECT_EQ(between(), 0.0f) << "live";
        chart.setCount(link.state.rows.sample_pos);
        chart.HPcalculate();
        EXPECT_GT(chart.HistoV(300), 0.0f);
        EXPECT_EQ(between(), 0.0f) << "calculated again";
    }
}

TEST_F(SampleRows, CalculatedEngineSpeedFollowsTheRoller)
{
    app.cfg.rec_interpolation = 0;
    app.cfg.rpm_ratio = 2.5f;
    link.state.windows.calc_engine_rpm = true;
    feedData('0', 1001);
    EXPECT_FLOAT_EQ(link.state.live.ch_value[53], 2502.5f);
    EXPECT_EQ(link.state.live.ch_raw[53], 2502) << "halves round to even";
}

// The step test shows its previous step's speed in the live roller value
// while it records; between the sparse period frames of a sensor with few
// teeth, the roller speed and the engine speed calculated from it stay the
// measured ones.
TEST_F(SampleRows, ADisplayedRollerSpeedIsNoMeasurement)
{
    app.cfg.rpm_ratio = 3;
    link.state.windows.calc_engine_rpm = true;
    LiveValues &live = link.state.live;
    link.state.period.last_period_rpm = 600;
    period(0.05, 5); // 600 rpm
    ASSERT_FLOAT_EQ(live.roller_rpm, 600);
    live.ch_value[48] = 400; // held for the display
    feedData('1', 1800);
    feedData('0', 1200); // interpolated: the roller frame itself is no speed
    EXPECT_FLOAT_EQ(live.roller_rpm, 600);
    EXPECT_FLOAT_EQ(live.ch_value[53], 1800);
    EXPECT_FLOAT_EQ(live.ch_value[48], 400) << "the display keeps what it was given";
}

TEST_F(SampleRows, EngineFrameSmoothsTheAutomaticValue)
{
    app.cfg.automode = 1;
    app.cfg.rpm_ratio = 2;
    app.cfg.rec_interpolation = 0;
    feedData('0', 1000);
    feedData('1', 2000);
    EXPECT_FLOAT_EQ(link.state.live.ch_value[49], 2000);
    EXPECT_EQ(link.state.live.auto_value, 1600);
}

} // namespace
} // namespace kv::devicelink::test
