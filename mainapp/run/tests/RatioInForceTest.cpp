// The ratio in force changes only by a measurement or the operator's
// number. A run armed while the roller still coasts records the engine
// speed calculated with it (code 53) in every row, with a typed and with a
// measured ratio, and an average with that run keeps its engine speeds
// within the runs'. A stall measures no ratio: none is sent or stored.
// Through a spin-up, a return from a loss, a step test's end and a run-up
// recorded with the gauges kept, every ratio sent is the bench's and the
// bench's is stored.
#include "BenchRun.h"
#include "ShownWindow.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/config/frmConfiguration.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/frmPIDMonitor.h"
#include "mainapp/postrun/frmAverage.h"
#include "mainapp/postrun/frmRatio.h"
#include "mainapp/setup/frmTestData.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTypes.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace kv::run::test
{
namespace
{

constexpr std::int16_t kCalcEngine = 53;
constexpr double kBenchRatio = 3;

struct RatioSource {
    const char *name;
    bool measured; // the clamp's measurement, else 3 typed in
};

class RatioInForce : public BenchRun
{
protected:
    // Model 4, the automatic stop at 7500 rpm, the driver playing; the ratio
    // typed (3) or measured (none yet); connected.
    void connect(bool measured)
    {
        ASSERT_NO_FATAL_FAILURE(beginAutoStop());
        playDriver();
        if (measured) {
            app().cfg.useclamp = 1;
            app().cfg.rpm_ratio = 0;
        }
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    }
    // Armed with the set-up panel, whose measurement ticks with runMeasuring.
    void armMeasuring()
    {
        press();
        ASSERT_TRUE(program.link.state.windows.gauges_open);
        kv::setup::frmTestData *panel = program.testDataPanel();
        ASSERT_NE(panel, nullptr);
        panel->tmrWeather->stop();
    }
    // One run from the start button to its automatic stop.
    void recordRun()
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        press();
        ASSERT_TRUE(s.run.test_running);
        ASSERT_TRUE(run(30000, [&] { return !s.run.test_running; }));
    }
    double rollerRpm() { return sim->sim().model().rollerRpm(); }

    // A run with the ratio the clamp measured, coasted down and armed
    // again, measuring at idle.
    void measureAfterARun()
    {
        ASSERT_NO_FATAL_FAILURE(connect(true));
        ASSERT_NO_FATAL_FAILURE(armMeasuring());
        ASSERT_TRUE(runMeasuring(5000, [&] { return app().cfg.rpm_ratio != 0; }));
        ASSERT_NO_FATAL_FAILURE(recordRun());
        ASSERT_TRUE(run(20000, [&] { return rollerRpm() < 600; })) << "coasted down";
        ASSERT_NO_FATAL_FAILURE(armMeasuring());
        runMeasuring(3000);
        ASSERT_NEAR(app().cfg.rpm_ratio, kBenchRatio, kBenchRatio * 0.01);
    }
    // The PID monitor's BRAKE at 100 % until `until`, then Idle.
    void brake(kv::devicelink::frmPIDMonitor *&monitor, const std::function<bool()> &until)
    {
        w().menus.mnPIDmonitor->trigger();
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<kv::devicelink::frmPIDMonitor *>(top); m && m->isVisible())
                monitor = m;
        ASSERT_NE(monitor, nullptr);
        kv::devicelink::PidParamTabs &tabs = *monitor->stab;
        tabs.optModo[4]->click();
        tabs.txtBrake->setText(QStringLiteral("100"));
        tabs.Validate(tabs.txtBrake);
        ASSERT_TRUE(runMeasuring(10000, until)) << "braked down";
        tabs.optModo[0]->click();
    }
    // Every ratio the controller received is the bench's: engine and
    // roller measured together at a steady speed.
    void expectOnlyTheBenchsRatioSent()
    {
        for (const Command &c : paramWrites(kv::chart::CTRL_RATIO)) {
            const double sent = (c.bytes[1] + 256 * c.bytes[2]) / 256.0;
            EXPECT_NEAR(sent, kBenchRatio, kBenchRatio * 0.01)
                << "a ratio sent while the speed changed";
        }
    }
    // The ratio the settings store keeps.
    float storedRatio()
    {
        kv::common::SaveSettings(app());
        return kv::common::readSingle(
            app().store.read(kv::common::kAppSettings, "main", "ratio"));
    }

    // The samples of channel `code` that test `test` keeps.
    std::vector<float> kept(int test, std::int16_t code)
    {
        kv::chart::KVView38 &chart = *app().chart;
        chart.setTestsel(std::int16_t(test));
        const std::int16_t ch = chart.FindCh(code);
        EXPECT_GE(ch, 0) << "channel " << code;
        std::vector<float> out;
        if (ch < 0)
            return out;
        for (int i = 0; i < chart.count(); ++i)
            out.push_back(chart.DataMatrix(i, ch));
        return out;
    }
    float peak(int test, std::int16_t code)
    {
        const std::vector<float> v = kept(test, code);
        return v.empty() ? 0.0f : *std::max_element(v.begin(), v.end());
    }

};

class EveryRatioSource : public RatioInForce, public ::testing::WithParamInterface<RatioSource>
{
};

TEST_P(EveryRatioSource, ARunArmedWhileTheRollerCoastsCalculatesItsEngineSpeedInEveryRow)
{
    ASSERT_NO_FATAL_FAILURE(connect(GetParam().measured));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    // Armed at idle, where the clamp measures the ratio.
    ASSERT_NO_FATAL_FAILURE(armMeasuring());
    ASSERT_TRUE(runMeasuring(5000, [&] { return app().cfg.rpm_ratio != 0; }));
    ASSERT_NO_FATAL_FAILURE(recordRun());
    const float ratio = app().cfg.rpm_ratio;
    ASSERT_NEAR(ratio, 3, 0.05) << "the ratio in force after the first run";

    // Ended; while the roller still coasts, Start twice.
    run(2000);
    const double coasting = rollerRpm();
    ASSERT_GT(coasting, 500) << "still coasting";
    press();
    ASSERT_TRUE(s.windows.gauges_open);
    EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, ratio) << "arming keeps the ratio in force";
    run(400);
    ASSERT_LT(rollerRpm(), coasting) << "still coasting";
    ASSERT_NO_FATAL_FAILURE(recordRun());

    // Every row of the new test: its own roller speed × the ratio in force,
    // the same float product the program keeps.
    const std::vector<float> roller = kept(0, kv::chart::CH_ROLLER);
    const std::vector<float> engine = kept(0, kCalcEngine);
    ASSERT_EQ(roller.size(), engine.size());
    ASSERT_GT(roller.size(), 200u);
    int checked = 0;
    for (std::size_t i = 0; i < roller.size(); ++i) {
        if (roller[i] <= 0)
            continue;
        ++checked;
        ASSERT_EQ(engine[i], roller[i] * ratio)
            << "row " << i << " of " << roller.size();
    }
    EXPECT_GT(checked, 200);

    // Averaged with the first run: its engine speeds stay within theirs.
    const float peaks[] = {peak(0, kCalcEngine), peak(1, kCalcEngine)};
    w().menus.mnAverage->trigger();
    kv::postrun::frmAverage *window = kv::test::ShownWindow<kv::postrun::frmAverage>();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < window->lst->topLevelItemCount(); ++i)
        window->lst->topLevelItem(i)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(app().chart->testcount(), 3);
    ASSERT_EQ(w().tests.TextMatrix(1, 1), "AVERAGE");
    const float averaged = peak(0, kCalcEngine);
    EXPECT_LE(averaged, std::max(peaks[0], peaks[1]) * 1.001f);
    EXPECT_GE(averaged, std::min(peaks[0], peaks[1]) * 0.98f)
        << "inputs peak at " << peaks[0] << " and " << peaks[1];
}

INSTANTIATE_TEST_SUITE_P(Ratios, EveryRatioSource,
                         ::testing::Values(RatioSource{"typed", false},
                                           RatioSource{"measured", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Armed after a run, the PID monitor's BRAKE at 100 % then Idle stalls the
// engine: while the roller stands, the clamp measures nothing, so no ratio
// is sent and the ratio in force is the one kept in the settings.
TEST_F(RatioInForce, AStallAfterARunSendsAndStoresNoRatio)
{
    ASSERT_NO_FATAL_FAILURE(measureAfterARun());
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const float ratio = app().cfg.rpm_ratio;

    kv::devicelink::frmPIDMonitor *monitor = nullptr;
    ASSERT_NO_FATAL_FAILURE(brake(monitor, [&] { return rollerRpm() < 1; }));
    ASSERT_TRUE(runMeasuring(5000, [&] { return s.live.roller_rpm <= 100; }));
    runMeasuring(kMeasureMs);
    const std::size_t sent = paramWrites(kv::chart::CTRL_RATIO).size();
    runMeasuring(5000);
    ASSERT_LT(rollerRpm(), 100) << "the roller still below the floor";
    EXPECT_EQ(paramWrites(kv::chart::CTRL_RATIO).size(), sent) << "no ratio sent";
    EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, ratio);
    // Through the stall every ratio sent is the bench's: engine and roller
    // measured together at a steady speed.
    expectOnlyTheBenchsRatioSent();
    EXPECT_EQ(program.testDataPanel()->lblCalcRatio->text(), kv::common::FormatNum(ratio, 3))
        << "the ratio in force shows";
    monitor->close();
    EXPECT_FLOAT_EQ(storedRatio(), ratio);
}

// A configuration file's ratio 0 selects the clamp, as a stored 0 does: the
// import sends nothing for the ratio key, the ratio in force stays until the
// set-up panel's clamp measures one, and that one is sent.
TEST_F(RatioInForce, AFilesRatio0SelectsTheClampAndTheRatioInForceStaysUntilAMeasurement)
{
    ASSERT_NO_FATAL_FAILURE(connect(false));
    {
        // The operator's number, which the bench's ratio is not.
        const auto by = program.link.sentByOperator();
        std::int16_t key = kv::chart::CTRL_RATIO;
        float typed = 2.5f;
        ASSERT_TRUE(program.link.SendParam(key, typed));
    }
    run(200);
    ASSERT_FLOAT_EQ(app().cfg.rpm_ratio, 2.5f);
    const std::size_t sent = paramWrites(kv::chart::CTRL_RATIO).size();

    const QString path = QString::fromStdString(home.root()) + "/clamp.cfg";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("kv1_38\t|main\t|ratio\t| 0\r\nkv1_38\t|KVX_data\t|Ratio\t| 4\r\n");
    file.close();
    const kv::common::Dialogs::Handler answer = program.dialogs.handler();
    QStringList told;
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        told << r.text;
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = {path};
        return reply;
    });
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<kv::config::frmConfiguration *>(modal);
        if (dialog)
            dialog->cmdCargar->click();
        else
            ADD_FAILURE() << "no configuration dialog";
        modal->close();
    });
    w().menus.mnConfiguracion->trigger();
    program.dialogs.setHandler(answer);
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.last().contains("The file's ratio 0 selects the clamp"))
        << told.last().toStdString();

    run(1000);
    EXPECT_EQ(paramWrites(kv::chart::CTRL_RATIO).size(), sent) << "nothing sent for the ratio";
    EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, 2.5f) << "the ratio in force stays";
    EXPECT_NE(app().cfg.useclamp, 0) << "the clamp";

    // Armed: the panel's clamp measures the bench's ratio, which is sent and
    // in force.
    ASSERT_NO_FATAL_FAILURE(armMeasuring());
    EXPECT_TRUE(program.testDataPanel()->optPinza[0]->isChecked());
    EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, 2.5f) << "until a measurement gives one";
    ASSERT_TRUE(
        runMeasuring(5000, [&] { return paramWrites(kv::chart::CTRL_RATIO).size() > sent; }));
    const std::vector<Command> writes = paramWrites(kv::chart::CTRL_RATIO);
    for (std::size_t i = sent; i < writes.size(); ++i)
        EXPECT_NEAR((writes[i].bytes[1] + 256 * writes[i].bytes[2]) / 256.0, kBenchRatio,
                    kBenchRatio * 0.01)
            << "the measured ratio";
    EXPECT_NEAR(app().cfg.rpm_ratio, kBenchRatio, kBenchRatio * 0.01);
    EXPECT_NEAR(storedRatio(), kBenchRatio, kBenchRatio * 0.01);
}

// Speeds that change while the clamp measures: each ratio the program sends
// is the bench's, or none is sent.
enum class Change { SpinUp, LinkCut, Restart, StepTestEnd, RecordedRunUp };

struct ChangingSpeed {
    const char *name;
    Change change;
};

class EveryChangingSpeed : public RatioInForce, public ::testing::WithParamInterface<ChangingSpeed>
{
protected:
    // The PID monitor's brake pulls the engine down near a stall; Idle lets
    // its governor spin it up again.
    void spinUpFromANearStall()
    {
        kv::devicelink::frmPIDMonitor *monitor = nullptr;
        ASSERT_NO_FATAL_FAILURE(brake(monitor, [&] { return rollerRpm() < 60; }));
        monitor->close();
        ASSERT_TRUE(runMeasuring(10000, [&] { return rollerRpm() > 200; })) << "spun up";
        runMeasuring(5000);
    }
    // At full throttle the link is cut (or the controller restarted: it
    // comes back at its power-on state, the bench at idle); the driver lets
    // go while it is lost, and it returns with the engine at idle.
    void returnFromALoss(bool restart)
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        kv::benchsim::runConsoleLine("run", sim->sim());
        ASSERT_TRUE(runMeasuring(20000, [&] { return rollerRpm() > 2000; }));
        runMeasuring(2000);
        sim->sim().setLinkLost(true);
        ASSERT_TRUE(runMeasuring(4000, [&] { return s.link.connected == 0; })) << "lost";
        kv::benchsim::runConsoleLine("lift", sim->sim());
        runMeasuring(6000);
        if (restart) {
            expectOnlyTheBenchsRatioSent(); // what the lost controller heard
            sim->restart();
        } else {
            sim->sim().setLinkLost(false);
        }
        ASSERT_TRUE(runMeasuring(20000, [&] {
            return s.link.connected != 0 && s.link.link_state >= 3;
        })) << "the link returns";
        if (!s.windows.gauges_open) {
            ASSERT_NO_FATAL_FAILURE(armMeasuring());
        }
    }
    // An inertial run recorded with the gauges window kept open, its
    // measurement ticking: the recording's histogram counts the run-up's
    // rows, but every ratio sent comes from steady paired samples, within
    // 0.2 % of the bench's, and the controller holds such a ratio, or the
    // one it had, ten seconds on.
    void recordARunUpKept()
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        app().cfg.keep_gauges = 1;
        const std::size_t before = paramWrites(kv::chart::CTRL_RATIO).size();
        const double held = sim->sim().params().value(key::kRatio);
        press();
        ASSERT_TRUE(s.run.test_running);
        ASSERT_TRUE(runMeasuring(30000, [&] { return !s.run.test_running; })) << "stopped";
        ASSERT_TRUE(s.windows.gauges_open) << "kept open";
        runMeasuring(10000);
        const std::vector<Command> sent = paramWrites(kv::chart::CTRL_RATIO);
        for (std::size_t i = before; i < sent.size(); ++i) {
            const double ratio = (sent[i].bytes[1] + 256 * sent[i].bytes[2]) / 256.0;
            EXPECT_NEAR(ratio, kBenchRatio, kBenchRatio * 0.002) << "ratio sent, #" << i - before;
        }
        const double now = sim->sim().params().value(key::kRatio);
        EXPECT_TRUE(now == held || std::fabs(now - kBenchRatio) <= kBenchRatio * 0.002) << now;
    }
    // A step test from 2000 to 3000 rpm runs to its end, the gauges window
    // kept open; the engine falls back to idle.
    void endAStepTest()
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        app().cfg.keep_gauges = 1;
        kv::setup::frmTestData *panel = program.testDataPanel();
        ASSERT_TRUE(panel->optTestType[6]->isEnabled());
        panel->optTestType[6]->click();
        ASSERT_TRUE(runMeasuring(3000, [&] { return s.link.link_state == 4; }));
        press();
        ASSERT_TRUE(s.run.test_running);
        ASSERT_TRUE(runMeasuring(60000, [&] { return !s.run.test_running; })) << testEnding();
        EXPECT_EQ(program.automation->stepTest->status().step, 3) << "every step recorded";
        ASSERT_TRUE(s.windows.gauges_open) << "kept open";
    }
};

TEST_P(EveryChangingSpeed, SendsOnlyTheBenchsRatioAndStoresIt)
{
    if (GetParam().change == Change::StepTestEnd)
        storeStepTest();
    ASSERT_NO_FATAL_FAILURE(measureAfterARun());
    switch (GetParam().change) {
    case Change::SpinUp:
        ASSERT_NO_FATAL_FAILURE(spinUpFromANearStall());
        break;
    case Change::LinkCut:
    case Change::Restart:
        ASSERT_NO_FATAL_FAILURE(returnFromALoss(GetParam().change == Change::Restart));
        break;
    case Change::StepTestEnd:
        ASSERT_NO_FATAL_FAILURE(endAStepTest());
        break;
    case Change::RecordedRunUp:
        ASSERT_NO_FATAL_FAILURE(recordARunUpKept());
        break;
    }
    // Measuring until the engine idles again.
    const double idle = sim->sim().config().profile.idleRpm / kBenchRatio;
    ASSERT_TRUE(runMeasuring(30000, [&] { return rollerRpm() < idle * 1.005; })) << "idles";
    runMeasuring(3000);
    run(200); // what the panel sent reaches the controller
    expectOnlyTheBenchsRatioSent();
    EXPECT_NEAR(program.link.MeasuredRatio(), kBenchRatio, kBenchRatio * 0.01)
        << "measured again at idle";
    EXPECT_NEAR(app().cfg.rpm_ratio, kBenchRatio, kBenchRatio * 0.01);
    EXPECT_NEAR(storedRatio(), kBenchRatio, kBenchRatio * 0.01);
}

INSTANTIATE_TEST_SUITE_P(Changes, EveryChangingSpeed,
                         ::testing::Values(ChangingSpeed{"spin_up", Change::SpinUp},
                                           ChangingSpeed{"link_cut_return", Change::LinkCut},
                                           ChangingSpeed{"restart_return", Change::Restart},
                                           ChangingSpeed{"step_test_end", Change::StepTestEnd},
                                           ChangingSpeed{"recorded_run_up_gauges_kept",
                                                         Change::RecordedRunUp}),
                         [](const auto &info) { return std::string(info.param.name); });

// Where the operator changes the ratio in force: the ratio window's
// Continue (on a model that keeps its own ratio, and on one that is sent
// it), the PID monitor's ratio box, a script's RATIO.
enum class NewRatio { RatioWindow, PidTab, Script };
struct RatioChange {
    const char *name;
    NewRatio where;
    int model;
};

class TorqueAtTheEngine : public BenchRun, public ::testing::WithParamInterface<RatioChange>
{
protected:
    // The factor the live torque at the engine is shown with.
    float torqueFactor()
    {
        return app().chart->gch(app().channels.ch_idx_torque, kv::chart::chfactor).toFloat();
    }
    float factorFor(float ratio) { return 1.0f / app().units.torque_factor / ratio; }
};

// The new ratio is in force and the live torque at the engine is shown
// with it at once, before any start; the controller holds it where it is
// sent one.
TEST_P(TorqueAtTheEngine, FollowsTheNewRatioAtOnce)
{
    const RatioChange c = GetParam();
    kv::benchsim::Config config;
    config.model = c.model;
    begin(config);
    pinAutomaticStop();
    app().cfg.torque_mode = 1; // torque at the engine
    w().show();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    kv::common::UpdateUnits(app());
    ASSERT_FLOAT_EQ(torqueFactor(), factorFor(3));
    switch (c.where) {
    case NewRatio::RatioWindow: {
        QApplication::setActiveWindow(&w());
        QTest::keyClick(&w(), Qt::Key_F7);
        auto *tool = kv::test::ShownWindow<kv::postrun::frmRatio>();
        ASSERT_NE(tool, nullptr);
        measureRatio(*tool);
        ASSERT_NEAR(kv::common::readNumber(tool->lblRatio->text()), 2, 0.01);
        tool->cmdTerminar->click();
        break;
    }
    case NewRatio::PidTab: {
        w().menus.mnPIDmonitor->trigger();
        auto *monitor = kv::test::ShownWindow<kv::devicelink::frmPIDMonitor>();
        ASSERT_NE(monitor, nullptr);
        QLineEdit *box = monitor->stab->txtRatio;
        for (int tab = 0; tab < monitor->stab->count(); ++tab)
            if (monitor->stab->widget(tab)->isAncestorOf(box))
                monitor->stab->setCurrentIndex(tab);
        QApplication::setActiveWindow(monitor);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "2");
        QTest::keyClick(box, Qt::Key_Return);
        break;
    }
    case NewRatio::Script:
        ASSERT_TRUE(program.sequencer->SeqOpenFile(script("RATIO=2\nTIME=60\n")))
            << asked.join('\n').toStdString();
        w().menus.mnSequencer->trigger();
        ASSERT_NE(program.sequencer->window(), nullptr);
        program.sequencer->window()->tabs->setCurrentIndex(1);
        program.sequencer->window()->tbRun->trigger();
        runSeq(500);
        break;
    }
    const float ratio = app().cfg.rpm_ratio;
    EXPECT_NEAR(ratio, 2, 0.01);
    EXPECT_FLOAT_EQ(torqueFactor(), factorFor(ratio))
        << "the torque at the engine by the new ratio";
    run(500);
    // Sent once to a model that keeps the ratio as a parameter.
    const std::vector<Command> sent = paramWrites(kv::chart::CTRL_RATIO);
    if (c.model >= 4) {
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sim->sim().params().raw(kv::chart::CTRL_RATIO),
                  kv::chart::RawParameterValue(kv::chart::CTRL_RATIO, ratio));
    } else {
        EXPECT_TRUE(sent.empty());
    }
    if (c.where == NewRatio::Script)
        program.sequencer->window()->tbStop->trigger();
}

INSTANTIATE_TEST_SUITE_P(Changes, TorqueAtTheEngine,
                         ::testing::Values(RatioChange{"ratio_window", NewRatio::RatioWindow, 4},
                                           RatioChange{"ratio_window_model_3",
                                                       NewRatio::RatioWindow, 3},
                                           RatioChange{"pid_tab", NewRatio::PidTab, 4},
                                           RatioChange{"script", NewRatio::Script, 4}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kv::run::test
