// The step test and the CSV playback against the bench simulator over a
// pseudo-terminal, on the test clock.
#include "BenchRun.h"
#include "KeptMaxima.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/CsvPlayback.h"
#include "mainapp/automation/PlaybackRun.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/automation/frmSequencerStatus.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/frmPIDMonitor.h"
#include "mainapp/setup/TestDataEnv.h"
#include "mainapp/setup/frmTestData.h"

#include "WindowShot.h"

#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTypes.h"

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>

#include <cmath>
#include <map>
#include <set>

namespace kv::run::test
{
namespace
{

constexpr double kRatio = 3;

class StepTestRun : public BenchRun
{
protected:
    void begin(bool withSettings = true)
    {
        if (withSettings)
            storeStepTest();
        kv::benchsim::Config config;
        config.model = 4;
        BenchRun::begin(config);
        kv::common::SettingsState &cfg = app().cfg;
        cfg.useclamp = 0;
        cfg.rpm_ratio = float(kRatio);
        cfg.automode = 1;
        cfg.automatic_stop = 0;
        cfg.keep_gauges = 0;
        cfg.popup_message = 0;
    }
    // The value a parameter write carries, in the key's units.
    static int paramValue(const Command &c)
    {
        return int(std::lround((c.bytes[1] + 256 * c.bytes[2]) *
                               kv::benchsim::ParamTable::scaleOf(c.bytes[0])));
    }
    std::size_t writeCount() const { return sim->sim().commands().size(); }
    // The set-up panel with "Step Test" chosen, when the panel offers it.
    kv::setup::frmTestData *chooseStepTest()
    {
        kv::setup::frmTestData *panel = program.testDataPanel();
        if (panel && panel->optTestType[6]->isEnabled())
            panel->optTestType[6]->click();
        return panel;
    }
    // The PID monitor, opened from its menu entry.
    kv::devicelink::frmPIDMonitor *openPidMonitor()
    {
        w().menus.mnPIDmonitor->trigger();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<kv::devicelink::frmPIDMonitor *>(top))
                return m;
        return nullptr;
    }
};

TEST_F(StepTestRun, AStepTestFromTheStartButtonRecordsEveryStepAndIsSaved)
{
    begin();
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    kv::setup::frmTestData *panel = chooseStepTest();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(app().cfg.test_type_mode, 6);
    if (auto *tabs = panel->findChild<QTabWidget *>())
        tabs->setCurrentIndex(tabs->count() - 1);
    kv::test::SaveShot(*panel, QStringLiteral("steptest-setup-panel"));
    EXPECT_EQ(panel->txtStepMaxRPM->text(), QStringLiteral("3000.0"));

    // The PID monitor edits the same settings the step test reads.
    kv::devicelink::frmPIDMonitor *monitor = openPidMonitor();
    ASSERT_NE(monitor, nullptr);
    kv::devicelink::PidParamTabs &tabs = *monitor->stab;
    EXPECT_EQ(tabs.txtStepTestRecTime->text(), QStringLiteral("1"));
    tabs.setCurrentIndex(tabs.count() - 1);
    kv::test::SaveShot(*monitor, QStringLiteral("steptest-pid-monitor"));
    tabs.txtStepTestRpmThreshold->setText(QStringLiteral("0"));
    tabs.Validate(tabs.txtStepTestRpmThreshold);
    EXPECT_FLOAT_EQ(program.testData->state.step.step_rpm_threshold, 200) << "0 refused";
    monitor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    program.link.SendParamValue(kv::chart::CTRL_THR1, 100); // the driver holds full throttle
    const std::size_t before = sim->sim().commands().size();

    press();
    ASSERT_TRUE(s.run.test_running);
    const kv::automation::StepTest &step = *program.automation->stepTest;
    // The sequencer status window shows the step and its stability picture.
    QPointer<kv::automation::frmSequencerStatus> status = program.sequencer->statusWindow();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->windowTitle(), "Step Test Status");
    EXPECT_EQ(status->lblSequencer->text(), "Step: 2000 RPM");
    EXPECT_TRUE(status->picStep->isVisible());
    EXPECT_FALSE(status->lblKeysMessage->isVisible());
    std::set<long> markerAt;
    std::set<QString> stepTexts;
    bool stableShown = false;
    std::vector<kv::automation::StepTestStatus> seen;
    std::vector<std::int32_t> ends; // each step's last position
    std::int64_t endedAt = 0;
    ASSERT_TRUE(run(90000,
                    [&] {
                        if (status && status->isVisible()) {
                            const kv::automation::SeqStepPicture picture = status->stepPicture();
                            markerAt.insert(std::lround(picture.x * 100));
                            stepTexts.insert(status->lblSequencer->text());
                            if (picture.stable && !stableShown)
                                kv::test::SaveShot(*status, QStringLiteral("steptest-status"));
                            stableShown = stableShown || picture.stable;
                        }
                        const kv::automation::StepTestStatus st = step.status();
                        if (seen.empty() || seen.back().step != st.step) {
                            seen.push_back(st);
                            if (st.step > 0)
                                ends.push_back(step.step_last_pos);
                        }
                        if (s.run.test_running)
                            endedAt = clock.nowMs();
                        return !s.run.test_running;
                    }))
        << "step " << step.status().step << " target " << step.step_target << " avg "
        << step.step_avg_rpm << " change " << step.step_load_change << "; " << testEnding();
    run(200);
    EXPECT_TRUE(!status || !status->isVisible()) << "closed at the end";
    EXPECT_GT(markerAt.size(), 3u) << "the marker moves";
    EXPECT_TRUE(stableShown);
    EXPECT_EQ(stepTexts, (std::set<QString>{"Step: 2000 RPM", "Step: 2500 RPM", "Step: 3000 RPM"}));

    // The targets the controller received after the start, in order.
    std::vector<int> targets;
    for (std::size_t i = before; i < sim->sim().commands().size(); ++i) {
        const auto &c = sim->sim().commands()[i].command;
        if (c.kind == Command::Kind::ParamWrite && c.bytes[0] == kv::chart::CTRL_PID_REF)
            if (targets.empty() || targets.back() != paramValue(c))
                targets.push_back(paramValue(c));
    }
    EXPECT_EQ(targets, (std::vector<int>{2000, 2500, 3000}))
        << "no target past Max"
        << "target " << step.step_target << " S " << s.rows.sample_pos << " ends "
        << (ends.empty() ? -1 : ends.back()) << " count " << app().chart->count() << " link "
        << s.link.link_state << " open " << s.link.port_open << " ended at " << endedAt << " now "
        << clock.nowMs();
    ASSERT_EQ(seen.back().step, 3) << testEnding();
    EXPECT_EQ(seen.front().steps, 3);

    // The recorded test: the averages at each step's end, power from the
    // load cell within 5 % of the bench's own (its brake holds the engine,
    // so all of the engine's torque but the roller's friction reaches the
    // load cell).
    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    EXPECT_FLOAT_EQ(chart.Test(kv::chart::TD_Inertia).toFloat(), 0);
    const std::int16_t rpmCh = chart.FindCh(kv::chart::CH_ROLLER);
    const std::int16_t powerCh = chart.FindCh(kv::chart::CH_POWER);
    ASSERT_GE(rpmCh, 0);
    ASSERT_GE(powerCh, 0);
    const kv::benchsim::BenchModel &bench = sim->sim().model();
    ASSERT_EQ(ends.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const int end = ends[std::size_t(k)];
        // A step's stretch holds its 50 recorded samples, none of its settling.
        if (k > 0) {
            EXPECT_EQ(end - ends[std::size_t(k - 1)], 50) << "step " << k;
        }
        const double engine = 2000 + 500 * k;
        const double roller = chart.DataMatrix(end, rpmCh);
        EXPECT_NEAR(roller * kRatio, engine, 25) << "step " << k;
        const double omega = engine / kRatio * 2 * M_PI / 60;
        const double expected =
            (bench.fullTorqueNm(engine) * kRatio - bench.lossTorqueNm(omega)) * omega;
        EXPECT_NEAR(chart.DataMatrix(end, powerCh), expected, expected * 0.05)
            << "step " << k << " at " << engine << " rpm";
    }

    // Saved at the end.
    const kv::analysis::TestGrid &g = w().tests;
    EXPECT_EQ(g.TextMatrix(1, 43), "") << "saved; " << testEnding();
    EXPECT_TRUE(QFileInfo::exists(g.TextMatrix(1, 34))) << g.TextMatrix(1, 34).toStdString();
    EXPECT_EQ(g.TextMatrix(1, 29), "0") << "inertia";
}

// Three 2-second steps at 50 samples a second, chosen in the set-up panel
// and started with the start button: the saved file holds the pre-trigger
// as measured and one stretch of 100 rows per step, nothing of the settling;
// each stretch leads to its step's averages, at its target.
TEST_F(StepTestRun, TheSavedFileHoldsOneStretchPerStepAtItsTarget)
{
    store("step_test", "min_rpm", "2000");
    store("step_test", "max_rpm", "3000");
    store("step_test", "rpm_step", "500");
    store("step_test", "rec_time", "2");
    begin(false);
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    kv::setup::frmTestData *panel = chooseStepTest();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(app().cfg.test_type_mode, 6);
    program.link.SendParamValue(kv::chart::CTRL_THR1, 100);
    press();
    ASSERT_TRUE(s.run.test_running);
    ASSERT_TRUE(run(120000, [&] { return !s.run.test_running; })) << testEnding();

    const kv::analysis::TestGrid &g = w().tests;
    EXPECT_EQ(g.TextMatrix(1, 43), "") << "saved; " << testEnding();
    const QString path = g.TextMatrix(1, 34);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    kv::chart::KVView38 &chart = *app().chart;
    const int before = chart.testcount();
    w().hooks.OpenFileList({path});
    ASSERT_EQ(chart.testcount(), before + 1);
    chart.setTestsel(0);

    // After the last step, its last row stands for the post-stop samples.
    constexpr int kPre = 50, kStep = 100, kSteps = 3;
    const int steps = kPre + kSteps * kStep;
    ASSERT_GT(chart.count(), steps) << testEnding();
    EXPECT_LE(chart.count(), steps + app().cfg.post_count);
    const std::int16_t roller = chart.FindCh(kv::chart::CH_ROLLER);
    const std::int16_t engine = chart.FindCh(49);
    const std::int16_t cell = chart.FindCh(kv::chart::CH_LCELL);
    ASSERT_GE(roller, 0);
    ASSERT_GE(engine, 0);
    ASSERT_GE(cell, 0);
    // The pre-trigger rows as measured: the roller turns with the engine.
    for (int i = 0; i < kPre; ++i)
        EXPECT_NEAR(chart.DataMatrix(i, roller) * kRatio, chart.DataMatrix(i, engine),
                    chart.DataMatrix(i, engine) * 0.05 + 30)
            << "pre-trigger row " << i;
    double last = chart.DataMatrix(kPre - 1, roller);
    double lastLoad = chart.DataMatrix(kPre - 1, cell);
    for (int k = 0; k < kSteps; ++k) {
        const double target = 2000 + 500 * k;
        const int first = kPre + k * kStep, end = first + kStep - 1;
        const double average = chart.DataMatrix(end, roller);
        EXPECT_NEAR(average * kRatio, target, target * 0.02) << "step " << k;
        EXPECT_GT(chart.DataMatrix(end, cell), 0) << "step " << k;
        for (int i = first; i <= end; ++i) {
            // The measured engine holds the target; the roller and load
            // cell run from the previous step's averages to this step's.
            EXPECT_NEAR(chart.DataMatrix(i, engine), target, target * 0.02)
                << "step " << k << " row " << i;
            const double r = chart.DataMatrix(i, roller);
            EXPECT_GE(r, std::min(last, average) - 0.5) << "step " << k << " row " << i;
            EXPECT_LE(r, std::max(last, average) + 0.5) << "step " << k << " row " << i;
            const double l = chart.DataMatrix(i, cell);
            const double stepLoad = chart.DataMatrix(end, cell);
            EXPECT_GE(l, std::min(lastLoad, stepLoad) - 0.5) << "step " << k << " row " << i;
            EXPECT_LE(l, std::max(lastLoad, stepLoad) + 0.5) << "step " << k << " row " << i;
        }
        last = average;
        lastLoad = chart.DataMatrix(end, cell);
    }
    for (int i = steps; i < chart.count(); ++i)
        for (const std::int16_t ch : {roller, engine, cell})
            EXPECT_EQ(chart.DataMatrix(i, ch), chart.DataMatrix(steps - 1, ch)) << "row " << i;
    const std::int16_t power = chart.FindCh(kv::chart::CH_POWER);
    ASSERT_GE(power, 0);
    EXPECT_GT(chart.DataMatrix(steps - 1, power), 0) << "the last step's power";
}

// The settling a step rewinds over and its rows past the end count in no
// maximum: the grid and the header show the largest samples kept, and so
// does the file opened again.
TEST_F(StepTestRun, ItsMaximaAreThoseOfTheRowsItKeeps)
{
    begin();
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_NE(chooseStepTest(), nullptr);
    ASSERT_EQ(app().cfg.test_type_mode, 6);
    program.link.SendParamValue(kv::chart::CTRL_THR1, 100);
    press();
    ASSERT_TRUE(s.run.test_running);
    ASSERT_TRUE(run(90000, [&] { return !s.run.test_running; })) << testEnding();
    ASSERT_EQ(w().tests.TextMatrix(1, 43), "") << "saved; " << testEnding();
    expectKeptMaximaThroughReopening(program);
    w().resize(1400, 900);
    kv::test::SaveShot(w(), "steptest-reopened-maxima");
}

// On a fresh store the step test needs a recording time: its greyed entry
// in the set-up panel says so and where it is set; following that, the
// entry is offered.
TEST_F(StepTestRun, AGreyedStepTestSaysWhereItsRecordingTimeIsSet)
{
    begin(false);
    arm();
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    QRadioButton *stepTest = panel->optTestType[6];
    ASSERT_TRUE(panel->optTestType[5]->isEnabled()) << "a model 4 controller";
    EXPECT_FALSE(stepTest->isEnabled());
    const QString hint = stepTest->toolTip();
    for (const char *part : {"Recording Time", "PID Monitor", "Ctrl+P", "Ctrl+F1", "Step Test tab"})
        EXPECT_TRUE(hint.contains(QLatin1String(part))) << part << ": " << hint.toStdString();
    panel->stab->setCurrentIndex(panel->stab->count() - 1);
    kv::test::SaveShot(*panel, QStringLiteral("steptest-greyed"));
    // Pointing at the greyed entry shows it.
    const QPoint at = stepTest->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, stepTest->mapToGlobal(at));
    QApplication::sendEvent(stepTest, &help);
    EXPECT_EQ(QToolTip::text(), hint);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible())
            kv::test::SaveShot(*top, QStringLiteral("steptest-greyed-tip"));
    QToolTip::hideText();

    kv::devicelink::frmPIDMonitor *monitor = openPidMonitor();
    ASSERT_NE(monitor, nullptr);
    kv::devicelink::PidParamTabs &tabs = *monitor->stab;
    EXPECT_FALSE(tabs.isTabVisible(2));
    QTest::keyClick(monitor, Qt::Key_F1, Qt::ControlModifier);
    ASSERT_TRUE(tabs.isTabVisible(2));
    EXPECT_EQ(tabs.tabText(2), "Step Test");
    tabs.setCurrentIndex(2);
    tabs.txtStepTestRecTime->setText(QStringLiteral("2"));
    tabs.Validate(tabs.txtStepTestRecTime);
    monitor->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(stepTest->isEnabled());
    EXPECT_TRUE(stepTest->toolTip().isEmpty());
}

TEST_F(StepTestRun, APlaybackSendsItsTargetsInOrderAndOnTime)
{
    begin(false);
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    kv::automation::CsvPlayback playback;
    QString error;
    // Times 0, 0.1, 0.3 and 0.6 s after the first row.
    ASSERT_TRUE(playback.Load("1;2000;10\n1.1;2500;20\n1.3;3000;30\n1.6;3500;40\n",
                              QStringLiteral(";"), error));
    kv::automation::PlaybackRun replay(playback, program.link);
    const std::size_t before = writeCount();
    ASSERT_TRUE(replay.Start(clock.nowMs()));
    while (replay.playing()) {
        run(kTickMs);
        replay.Tick(clock.nowMs());
    }
    replay.Stop();
    run(100);

    // Each value's first arrival, relative to the mode switch.
    std::vector<std::pair<int, int>> modes; // time, value
    std::map<int, std::int64_t> firstSpeed, firstThrottle;
    std::vector<int> speedOrder;
    std::int64_t start = -1;
    const auto &all = sim->sim().commands();
    for (std::size_t i = before; i < all.size(); ++i) {
        const auto &c = all[i].command;
        if (c.kind != Command::Kind::ParamWrite)
            continue;
        const int value = paramValue(c);
        if (c.bytes[0] == kv::chart::CTRL_MODE) {
            if (start < 0)
                start = all[i].timeMs;
            modes.emplace_back(int(all[i].timeMs - start), value);
        } else if (c.bytes[0] == kv::chart::CTRL_PID_REF) {
            if (!firstSpeed.count(value))
                speedOrder.push_back(value);
            firstSpeed.emplace(value, all[i].timeMs - start);
        } else if (c.bytes[0] == kv::chart::CTRL_THR1) {
            firstThrottle.emplace(value, all[i].timeMs - start);
        }
    }
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].second, 1) << "205 = 1 first";
    EXPECT_EQ(modes[1].second, 0) << "205 = 0 at the end";
    EXPECT_EQ(speedOrder, (std::vector<int>{2000, 2500, 3000, 3500}));
    // A row goes out at the first tick after the previous row's time.
    const std::map<int, std::int64_t> due{{2000, 0}, {2500, 20}, {3000, 120}, {3500, 320}};
    for (const auto &[rpm, at] : due)
        EXPECT_EQ(firstSpeed[rpm], at) << rpm;
    EXPECT_EQ(firstThrottle.size(), 5u) << "10, 20, 30, 40 and the closing 0";
    EXPECT_TRUE(firstThrottle.count(0));
    EXPECT_EQ(modes[1].first, 620) << "the end after the last row's time";
}

} // namespace
} // namespace kv::run::test
