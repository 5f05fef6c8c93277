// The step test's rules sample by sample: stability, recording, averages,
// the line between steps, the next target and the stop, and its settings.
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/StepTest.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTypes.h"

#include "TempHome.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kv::automation::test
{
namespace
{

constexpr int kCalc = 53, kEngine = 49, kRoller = 48, kLoad = 73;

class StepTestTest : public kv::test::TempHomeTest
{
protected:
    StepTestTest()
    {
        app.chart = &chart;
        app.cfg.sample_rate = 50;
        app.cfg.test_type_mode = 6;
        app.cfg.post_count = 10;
        grid.insertTestRow();
        chart.AddTest(2000);
        chart.setTestsel(0);
        chart.AddCh(kRoller, 0);
        chart.AddCh(kLoad, 0);
        link.state.run.test_running = true;
        step.hooks.ReportLater = [this](const QString &text) { warnings << text; };
        automation.hooks.EnableStopTimer = [this] { ++stopTimers; };
    }
    // The live values as the receive path leaves them: the engine speed
    // measured and calculated alike, the roller's measured.
    void live(float engine, float roller, float load)
    {
        auto &v = link.state.live.ch_value;
        v[kCalc] = v[kEngine] = engine;
        v[kRoller] = link.state.live.roller_measured = roller;
        v[kLoad] = load;
    }
    // One sample of the given live values; true while it records.
    bool sample(float engine, float roller, float load)
    {
        live(engine, roller, load);
        const bool kept = step.ProcessStepTest(pos);
        if (kept)
            ++pos;
        return kept;
    }
    // Samples on the current target until `n` have been recorded.
    int recordStep(float roller, float load, int limit = 1000)
    {
        int recorded = 0, samples = 0;
        const std::int16_t target = step.step_target;
        while (step.step_target == target && samples++ < limit && link.state.run.test_running)
            recorded += sample(float(target), roller, load) ? 1 : 0;
        return recorded;
    }

    kv::common::App app{QString::fromStdString(home.configDir())};
    kv::chart::KVView38 chart;
    kv::devicelink::DeviceLink link{app};
    kv::analysis::TestGrid grid;
    Automation automation{app, link};
    kv::devicelink::StepTestSettings settings;
    StepTest step{app, link, settings, grid, automation};
    std::int32_t pos = 0;
    QStringList warnings;
    int stopTimers = 0;
};

TEST_F(StepTestTest, StabilityIsJudgedWithoutAnyStatusWindowAndIsStrict)
{
    settings.step_rec_time = 2;
    settings.step_filter = 0; // the filtered values are the live ones
    step.StartStepTest();
    struct Case {
        float off; // filtered speed minus the target
        bool stable;
    } cases[] = {{19.9f, true}, {-19.9f, true}, {20, false}, {-20, false}, {0, true}};
    for (const Case &c : cases) {
        sample(2000 + c.off, 600, 100);
        sample(2000 + c.off, 600, 100);
        EXPECT_EQ(step.step_stable, c.stable) << c.off;
    }
    // A change of the filtered load per sample below 2 (threshold 20) is stable.
    sample(2000, 600, 101.9f);
    EXPECT_TRUE(step.step_stable);
    sample(2000, 600, 103.9f);
    EXPECT_FALSE(step.step_stable);
}

TEST_F(StepTestTest, StartsFromTheLiveValuesNotFromZeros)
{
    settings.step_rec_time = 1;
    live(2000, 666, 400);
    step.StartStepTest();
    EXPECT_FLOAT_EQ(step.step_avg_rpm, 2000);
    EXPECT_FLOAT_EQ(step.step_avg_load, 400);
    sample(2000, 666, 400);
    EXPECT_TRUE(step.step_stable) << "a settled bench is stable at once";
    EXPECT_FLOAT_EQ(chart.Test(kv::chart::TD_Inertia).toFloat(), 0);
    EXPECT_EQ(grid.TextMatrix(1, 29), QStringLiteral("0"));
}

// Started while the roller coasts: the first step's rows hold its own
// averages, not a line from what the bench showed before it; while it
// records, the live values are the measured ones.
TEST_F(StepTestTest, TheFirstStepsRowsHoldItsOwnAverages)
{
    settings.step_rec_time = 1;
    pos = 50;
    link.state.rows.frame_pos = pos;
    live(2000, 1400, 100); // coasting
    step.StartStepTest();
    const auto &v = link.state.live.ch_value;
    bool high = false;
    for (int i = 0; i < 400 && step.step_target == 2000; ++i) {
        high = !high;
        if (sample(2000, high ? 610 : 590, high ? 101 : 99)) {
            EXPECT_FLOAT_EQ(v[kRoller], high ? 610 : 590) << "measured while it records";
        }
    }
    ASSERT_EQ(step.step_target, 2500);
    const std::int16_t rpmCh = chart.FindCh(kRoller), loadCh = chart.FindCh(kLoad);
    for (int i = 50; i < pos; ++i) {
        EXPECT_FLOAT_EQ(chart.DataMatrix(i, rpmCh), 600) << "row " << i;
        EXPECT_FLOAT_EQ(chart.DataMatrix(i, loadCh), 100) << "row " << i;
    }
}

TEST_F(StepTestTest, RecordsTheSetTimeAveragesItAndDrawsTheLineBetweenSteps)
{
    settings.step_rec_time = 2;
    settings.step_min_rpm = 2000;
    settings.step_rpm_step = 500;
    settings.step_max_rpm = 6000;
    step.StartStepTest();
    EXPECT_EQ(step.step_target, 2000);
    // Alternating values: the averages are their means.
    int recorded = 0;
    bool high = false;
    for (int i = 0; i < 400 && step.step_target == 2000; ++i) {
        high = !high;
        recorded += sample(2000, high ? 610 : 590, high ? 101 : 99) ? 1 : 0;
    }
    EXPECT_EQ(recorded, 100) << "2 s at 50 samples per second";
    EXPECT_EQ(step.step_target, 2500);
    EXPECT_FLOAT_EQ(step.step_last_rpm, 600);
    EXPECT_FLOAT_EQ(step.step_last_load, 100);
    EXPECT_EQ(step.step_last_pos, 99);
    const std::int16_t rpmCh = chart.FindCh(kRoller), loadCh = chart.FindCh(kLoad);
    EXPECT_FLOAT_EQ(chart.DataMatrix(99, rpmCh), 600);
    EXPECT_FLOAT_EQ(chart.DataMatrix(99, loadCh), 100);
    // The second step: a straight line from the first step's averages.
    recordStep(700, 200);
    EXPECT_EQ(step.step_last_pos, 199);
    EXPECT_FLOAT_EQ(chart.DataMatrix(149, rpmCh), 650);
    EXPECT_FLOAT_EQ(chart.DataMatrix(149, loadCh), 150);
    const StepTestStatus s = step.status();
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.step, 2);
    EXPECT_EQ(s.steps, 9);
    EXPECT_EQ(s.step_target, 3000);
    EXPECT_TRUE(warnings.isEmpty());
}

// The smoothing's delay (20 rows) is longer than the post-stop rows (10):
// the last step's row holds no power, and the rows drawn up to it rise above
// the steps before. The maxima are those of the measured step rows, in the
// session and after the test is calculated again.
TEST_F(StepTestTest, ItsMaximaLieOnItsMeasuredStepRows)
{
    settings.step_rec_time = 1;
    settings.step_min_rpm = 2000;
    settings.step_rpm_step = 500;
    settings.step_max_rpm = 3000;
    chart.setAddLoadCell(1);
    chart.setTest(kv::chart::TD_KVx_device, 3);
    chart.setTest(kv::chart::TD_Test_Mode, 6);
    chart.setTest(kv::chart::TD_HFfilter, 10);
    chart.setTest(kv::chart::TD_LowPass2, 1);
    chart.setTest(kv::chart::TD_PostCount, 10);
    // Settled rows before the first step.
    pos = 60;
    step.StartStepTest();
    std::vector<std::int32_t> stepRows;
    for (const float load : {100.0f, 200.0f, 400.0f}) {
        recordStep(600 + load, load);
        stepRows.push_back(step.step_last_pos);
    }
    ASSERT_EQ(stepRows.size(), 3u);
    ASSERT_EQ(link.state.run.post_count_left, 10);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(sample(3500, 1000, 400));
    chart.setCount(pos);
    const auto expectOnAStepRow = [&](const char *when) {
        for (const std::int16_t code : {kv::chart::CH_POWER, kv::chart::CH_TORQUE}) {
            const std::int16_t ch = chart.FindCh(code);
            ASSERT_GE(ch, 0);
            const int at = chart.Info(ch, kv::chart::chmaxAT).toInt();
            EXPECT_TRUE(at == stepRows[0] || at == stepRows[1])
                << when << ", channel " << code << ": maximum at row " << at << " of "
                << testing::PrintToString(stepRows);
            EXPECT_FLOAT_EQ(chart.Info(ch, kv::chart::chmax).toFloat(),
                            chart.DataMatrix(at, ch));
        }
    };
    chart.HPcalculate();
    ASSERT_LT(chart.Info(chart.FindCh(kv::chart::CH_POWER), kv::chart::chpos).toInt(),
              stepRows[2])
        << "the last step lies past the smoothing's reach";
    expectOnAStepRow("at the end");
    chart.HPcalculate();
    expectOnAStepRow("calculated again");
}

TEST_F(StepTestTest, StopsAboveTheHighestSpeedWithoutSendingATargetPastIt)
{
    settings.step_rec_time = 0.2f;
    settings.step_min_rpm = 2000;
    settings.step_max_rpm = 3000;
    settings.step_rpm_step = 500;
    step.StartStepTest();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(recordStep(600, 100), 10) << "step " << i;
    EXPECT_EQ(step.step_target, 3500);
    EXPECT_EQ(link.ReadParam(kv::chart::CTRL_PID_REF), 3000) << "the last target sent is Max";
    EXPECT_EQ(link.state.run.post_count_left, 10) << "the stop request";
    EXPECT_EQ(stopTimers, 1);
    EXPECT_FALSE(step.status().running);
    // No further step: the post-stop rows repeat the last step's row.
    const std::int16_t rpmCh = chart.FindCh(kRoller);
    const float last = chart.DataMatrix(pos - 1, rpmCh);
    EXPECT_TRUE(sample(3500, 900, 300));
    EXPECT_EQ(step.step_target, 3500);
    EXPECT_FLOAT_EQ(chart.DataMatrix(pos - 1, rpmCh), last);

    // A first target above the highest speed records one step.
    link.state.run.post_count_left = 0;
    settings.step_min_rpm = 7000;
    step.StartStepTest();
    EXPECT_EQ(recordStep(600, 100), 10);
    EXPECT_EQ(step.step_target, 7500);
    EXPECT_EQ(link.ReadParam(kv::chart::CTRL_PID_REF), 7000);
    EXPECT_EQ(link.state.run.post_count_left, 10);
}

TEST_F(StepTestTest, ARecordingTimeUnderOneSampleDividesByTheSampleRecorded)
{
    settings.step_rec_time = 0.012f; // 0.6 samples: one recorded, none by the whole part
    step.StartStepTest();
    EXPECT_EQ(recordStep(600, 100), 1);
    EXPECT_FLOAT_EQ(step.step_last_rpm, 600);
    EXPECT_FLOAT_EQ(step.step_last_load, 100);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(StepTestTest, ARecordingTimeOfZeroWarnsAndRecordsNothing)
{
    for (const float recTime : {0.0f, 0.009f}) {
        warnings.clear();
        settings.step_rec_time = recTime;
        step.StartStepTest();
        ASSERT_EQ(warnings.size(), 1) << recTime;
        EXPECT_TRUE(warnings[0].contains(QStringLiteral("rec_time")));
        EXPECT_EQ(recordStep(600, 100, 200), 0);
        EXPECT_EQ(step.step_target, 2000) << "the first target holds";
    }
}

// A recording cut short, by a loss of stability or by the end of the test,
// leaves no rows: the rows go back to where it began.
TEST_F(StepTestTest, ARecordingCutShortLeavesNoRows)
{
    settings.step_rec_time = 1;
    settings.step_filter = 0;
    kv::devicelink::RowCounters &rows = link.state.rows;
    rows.frame_pos = rows.sample_pos = 50;
    step.StartStepTest();
    // One roller frame as the receive path gives it.
    const auto frame = [&](float engine) {
        live(engine, 600, 100);
        if (step.ProcessStepTest(rows.frame_pos)) {
            ++rows.frame_pos;
            ++rows.sample_pos;
        }
    };
    for (int i = 0; i < 20; ++i)
        frame(2000);
    EXPECT_GT(rows.frame_pos, 60) << "recording";
    frame(2100);
    EXPECT_EQ(rows.frame_pos, 50);
    EXPECT_EQ(rows.sample_pos, 50);
    for (int i = 0; i < 10; ++i)
        frame(2000);
    EXPECT_GT(rows.frame_pos, 50) << "recording again";
    step.EndStepTest();
    EXPECT_EQ(rows.frame_pos, 50);
    EXPECT_EQ(rows.sample_pos, 50);
    EXPECT_EQ(step.step_target, 2000) << "no step recorded";
}

// The ratio of a step test comes from the engine and roller speeds measured
// while its steps record, before their rows are rewritten into straight
// lines: not from the roller speed the display holds, nor from a recording
// dropped, nor from samples without an engine speed.
TEST_F(StepTestTest, ItsRatioIsMeasuredOverTheSamplesItsStepsRecord)
{
    settings.step_rec_time = 0.2f; // 10 samples a step
    settings.step_filter = 0;
    settings.step_min_rpm = 2000;
    settings.step_max_rpm = 3000;
    settings.step_rpm_step = 500;
    step.StartStepTest();
    EXPECT_FLOAT_EQ(step.MeasuredRatio(), 0) << "nothing recorded";
    // The display holds another speed than the one measured; the clamp
    // measures `clamp`.
    const auto heldSample = [&](float engine, float roller, float clamp) {
        live(engine, roller, 100);
        link.state.live.ch_value[kEngine] = clamp;
        link.state.live.ch_value[kRoller] = 100;
        if (step.ProcessStepTest(pos))
            ++pos;
    };
    for (int i = 0; i < 6; ++i)
        heldSample(2000, 500, 2000); // a ratio of 4, dropped below
    heldSample(2100, 500, 2100);
    EXPECT_FLOAT_EQ(step.MeasuredRatio(), 0) << "a recording dropped";
    for (int i = 0; i < 12; ++i)
        heldSample(2000, 2000 / 3.0f, 2000);
    ASSERT_EQ(step.step_target, 2500);
    EXPECT_NEAR(step.MeasuredRatio(), 3, 1e-5);
    EXPECT_NEAR(step.step_last_rpm, 2000 / 3.0f, 1e-3) << "the measured roller's average";
    app.cfg.rpm_ratio = 3; // known from here on: channel 53 is judged
    for (int i = 0; step.step_target == 2500 && i < 100; ++i)
        heldSample(2500, 2500 / 3.0f, i % 4 == 0 ? 0.0f : 2500); // the clamp drops out
    ASSERT_EQ(step.step_target, 3000);
    EXPECT_NEAR(step.MeasuredRatio(), 3, 1e-5);
    sample(2500, 2500 / 3.0f, 100); // settling on the new target
    recordStep(1000, 100);            // calculated and measured engine: 3000
    EXPECT_FALSE(step.active());
    EXPECT_NEAR(step.MeasuredRatio(), 3, 1e-5) << "kept after the last step";
}

// Stability is judged on the calculated engine speed (channel 53), and on
// the measured engine speed while no ratio is known to calculate it with.
TEST_F(StepTestTest, WithoutARatioTheMeasuredEngineSpeedIsJudged)
{
    settings.step_rec_time = 1;
    settings.step_filter = 0;
    step.StartStepTest();
    auto &v = link.state.live.ch_value;
    const struct {
        float ratio, calculated, measured;
        bool stable;
    } cases[] = {
        {3, 2000, 2300, true},
        {3, 2300, 2000, false},
        {0, 0, 2000, true},
        {0, 2000, 2300, false},
    };
    for (const auto &c : cases) {
        app.cfg.rpm_ratio = c.ratio;
        for (int i = 0; i < 2; ++i) {
            live(c.measured, 600, 100);
            v[kCalc] = c.calculated;
            step.ProcessStepTest(pos);
        }
        EXPECT_EQ(step.step_stable, c.stable) << c.ratio << " " << c.calculated;
    }
}

TEST_F(StepTestTest, OtherTestTypesAndStoppedRunsAreLeftAlone)
{
    settings.step_rec_time = 1;
    step.StartStepTest();
    app.cfg.test_type_mode = 0;
    EXPECT_FALSE(sample(2000, 600, 100));
    app.cfg.test_type_mode = 6;
    link.state.run.test_running = false;
    EXPECT_FALSE(sample(2000, 600, 100));
    EXPECT_FLOAT_EQ(step.step_avg_rpm, 0) << "nothing filtered";
}

TEST_F(StepTestTest, SettingsRoundTripAndRefuseWhatWouldDivideByZero)
{
    settings.step_cell_threshold = 15;
    settings.step_rpm_threshold = 150;
    settings.step_rec_time = 2.5f;
    settings.step_filter = 7;
    settings.step_min_rpm = 2500;
    SaveStepTestSettings(app, settings);
    kv::devicelink::StepTestSettings back;
    LoadStepTestSettings(app, back);
    EXPECT_FLOAT_EQ(back.step_cell_threshold, 15);
    EXPECT_FLOAT_EQ(back.step_rpm_threshold, 150);
    EXPECT_FLOAT_EQ(back.step_rec_time, 2.5f);
    EXPECT_EQ(back.step_filter, 7);
    EXPECT_EQ(back.step_min_rpm, 2500);

    const auto put = [this](const char *key, const char *value) {
        app.settings.SaveSettingEx(kv::common::kAppSettings, QStringLiteral("step_test"),
                                   QString::fromLatin1(key), QString::fromLatin1(value));
    };
    put("cell_threshold", "0");
    put("rpm_threshold", "-200");
    put("filter", "-1");
    LoadStepTestSettings(app, back);
    EXPECT_FLOAT_EQ(back.step_cell_threshold, 20);
    EXPECT_FLOAT_EQ(back.step_rpm_threshold, 200);
    EXPECT_EQ(back.step_filter, 20);
    // Thresholds of 0 set in memory: nothing is judged stable.
    settings.step_rec_time = 1;
    settings.step_rpm_threshold = 0;
    step.StartStepTest();
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(sample(2000, 600, 100));
    EXPECT_FALSE(step.step_stable);
    EXPECT_TRUE(std::isfinite(step.status().speed_error));
}

// The speeds load only as the speed target holds them, the lowest not above
// the highest; anything else is refused with a message and the defaults used.
TEST_F(StepTestTest, StoredSpeedsLoadOnlyAsTheSpeedTargetHoldsThem)
{
    QStringList refused;
    app.messages.warning = [&refused](const QString &, const QString &text) { refused << text; };
    const auto put = [this](const char *key, const char *value) {
        app.settings.SaveSettingEx(kv::common::kAppSettings, QStringLiteral("step_test"),
                                   QString::fromLatin1(key), QString::fromLatin1(value));
    };
    const struct {
        const char *min, *max;
        int keptMin, keptMax;
        const char *says; // "": no message
    } cases[] = {
        {"1", "16383", 1, 16383, ""},
        {"2000", "2000", 2000, 2000, ""},
        {"0", "6000", 2000, 6000, "step_test/min_rpm = \"0\" is not an engine speed in RPM (1 to 16383)"},
        {"-5000", "6000", 2000, 6000, "step_test/min_rpm = \"-5000\""},
        {"2000", "16384", 2000, 6000, "step_test/max_rpm = \"16384\""},
        {"6000", "2000", 2000, 6000, "the lowest speed 6000 RPM lies above the highest, 2000 RPM"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.min) + " " + c.max);
        refused.clear();
        put("min_rpm", c.min);
        put("max_rpm", c.max);
        kv::devicelink::StepTestSettings back;
        LoadStepTestSettings(app, back);
        EXPECT_EQ(back.step_min_rpm, c.keptMin);
        EXPECT_EQ(back.step_max_rpm, c.keptMax);
        if (*c.says) {
            ASSERT_EQ(refused.size(), 1);
            EXPECT_TRUE(refused[0].contains(QLatin1String(c.says))) << refused[0].toStdString();
        } else {
            EXPECT_TRUE(refused.isEmpty()) << refused.join('\n').toStdString();
        }
    }
}

// A configuration file's step lines are read as strictly as the panel's
// boxes: a value beyond its meaning, or a lowest speed above the highest,
// is refused by its line and the values in force stay (not the defaults);
// a line the file lacks changes nothing.
TEST_F(StepTestTest, AFilesStepLinesBeyondTheirMeaningAreRefusedByTheirLines)
{
    kv::devicelink::StepTestSettings inForce;
    inForce.step_min_rpm = 2500;
    inForce.step_max_rpm = 5400;
    inForce.step_rpm_step = 300;
    inForce.step_rec_time = 2.5f;
    inForce.step_cell_threshold = 15;
    inForce.step_rpm_threshold = 150;
    inForce.step_filter = 7;
    const struct {
        const char *key, *value;
        const char *says;
    } cases[] = {
        {"min_rpm", "6000",
         "the lowest speed 6000 RPM lies above the highest, 5400 RPM: 2500 "
         "and 5400 stay."},
        {"max_rpm", "2000",
         "the lowest speed 2500 RPM lies above the highest, 2000 RPM: 2500 "
         "and 5400 stay."},
        {"min_rpm", "2000.5", "is not a whole number: 2500 stays."},
        {"cell_threshold", "0", "is not a threshold (above 0, up to 100000): 15 stays."},
        {"cell_threshold", "-1", "is not a threshold (above 0, up to 100000): 15 stays."},
        {"rpm_threshold", "0", "is not a threshold (above 0, up to 100000): 150 stays."},
        {"rpm_threshold", "-1", "is not a threshold (above 0, up to 100000): 150 stays."},
        {"filter", "-3", "is not a number of filter stages (5 to 100): 7 stays."},
        {"filter", "4", "is not a number of filter stages (5 to 100): 7 stays."},
        {"filter", "5.5", "is not a whole number: 7 stays."},
        {"rec_time", "-2", "is not a time in seconds (0 to 3600): 2.5 stays."},
        {"rpm_step", "100.5", "is not a whole number: 300 stays."},
    };
    const QString path = QDir(QString::fromStdString(home.root())).filePath("step.cfg");
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("kv1_38\t|step_test\t|");
        f.write(QByteArray(c.key) + "\t|" + c.value + "\r\n");
        f.close();
        ASSERT_TRUE(app.settings.SettingsBeginFile(path, 0));
        kv::devicelink::StepTestSettings s = inForce;
        LoadStepTestSettings(app, s);
        const QStringList report = app.settings.importReport();
        app.settings.SettingsEndFile();
        ASSERT_EQ(report.size(), 1) << report.join('\n').toStdString();
        EXPECT_TRUE(report[0].startsWith(
            QStringLiteral("Line 1 of the file: the setting step_test/%1 = \"%2\" ")
                .arg(c.key, c.value)))
            << report[0].toStdString();
        EXPECT_TRUE(report[0].contains(QLatin1String(c.says))) << report[0].toStdString();
        EXPECT_EQ(s.step_min_rpm, inForce.step_min_rpm);
        EXPECT_EQ(s.step_max_rpm, inForce.step_max_rpm);
        EXPECT_EQ(s.step_rpm_step, inForce.step_rpm_step);
        EXPECT_FLOAT_EQ(s.step_rec_time, inForce.step_rec_time);
        EXPECT_FLOAT_EQ(s.step_cell_threshold, inForce.step_cell_threshold);
        EXPECT_FLOAT_EQ(s.step_rpm_threshold, inForce.step_rpm_threshold);
        EXPECT_EQ(s.step_filter, inForce.step_filter);
    }
}

} // namespace
} // namespace kv::automation::test
