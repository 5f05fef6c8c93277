// The program as a new user starts it, on the bench simulator it starts
// itself (no controller stored, the default model, in real time), worked
// through its toolbar as the operator works it.
#pragma once

#include "ProgramFixture.h"

#include "mainapp/devicelink/DeviceLinkState.h"
#include "mainapp/devicelink/LinkMachine.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/setup/frmTestData.h"

#include "WaitUntil.h"

#include "platform/MonoClock.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <cstdint>
#include <limits>

namespace kv::mainwindow::test
{

class OnSimulatedBench : public ProgramTest
{
protected:
    kv::devicelink::DeviceLinkState &link() { return program.link.state; }

    // Started on its own simulator and connected to it. The run timer's
    // tick judges the link only once the controller has spoken since the
    // last one: the simulator runs in real time beside whatever else the
    // machine runs, and a simulator held up by a busy machine is no lost
    // link.
    void startConnected()
    {
        ownRunTimerTick();
        QObject::connect(w().tmrRun, &QTimer::timeout, &ticker_, [this] {
            if (link().link.connected == 0 || program.link.decoder.shared.bytes_arrived != 0)
                program.linkMachine.tmrRun_Timer();
        });
        program.start({}, true);
        ASSERT_NE(w().simulatedBench, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return link().link.link_state == 3 && link().link.connected != 0; },
            kv::test::generousMs(30000)));
    }
    // A toolbar button clicked with the mouse.
    void clickTool(const char *key)
    {
        QAction *action = w().toolButtons.value(QLatin1String(key));
        ASSERT_NE(action, nullptr) << key;
        QWidget *button = w().tool->widgetForAction(action);
        ASSERT_NE(button, nullptr) << key;
        ASSERT_TRUE(action->isEnabled()) << key;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The run button, once the program takes a press again: it ignores a
    // press within its debounce time of the last, on its own clock.
    void pressRun()
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return kv::platform::nowMs() - runPressedMs_ > kv::run::RunControl::kDebounceMs;
            },
            kv::test::generousMs(10000)));
        clickTool("run");
        runPressedMs_ = kv::platform::nowMs();
    }
    // The gauges window and live values, from idle: a run's end closes
    // the gauges window as it ends, and the press arms once it has.
    void arm()
    {
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !link().windows.gauges_open && !link().run.test_running; },
                            kv::test::generousMs(10000)))
            << "idle";
        ASSERT_NO_FATAL_FAILURE(pressRun());
        ASSERT_TRUE(QTest::qWaitFor([&] { return link().windows.gauges_open; },
                                    kv::test::generousMs(10000)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return link().live.roller_rpm > 0; },
                                    kv::test::generousMs(30000)));
    }
    // Armed when it is not, then the run started.
    void startTest()
    {
        if (!link().windows.gauges_open) {
            ASSERT_NO_FATAL_FAILURE(arm());
        }
        // A window that opens or closes has the link ask the controller
        // again; the press starts a test once the link streams.
        ASSERT_TRUE(QTest::qWaitFor([&] { return link().link.link_state == 4; },
                                    kv::test::generousMs(10000)));
        ASSERT_NO_FATAL_FAILURE(pressRun());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return link().run.test_running; }, kv::test::generousMs(10000)));
    }
    void stopTest()
    {
        ASSERT_NO_FATAL_FAILURE(pressRun());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !link().run.test_running; }, kv::test::generousMs(60000)));
    }
    // Started, connected and armed with three 1-second steps from 2000 to
    // 3000 rpm stored, "Step Test" chosen in the set-up panel and the
    // bench's fixed ratio of 3 typed there.
    void armStepTest()
    {
        store("step_test", "min_rpm", "2000");
        store("step_test", "max_rpm", "3000");
        store("step_test", "rpm_step", "500");
        store("step_test", "rec_time", "1");
        ASSERT_NO_FATAL_FAILURE(startConnected());
        ASSERT_NO_FATAL_FAILURE(arm());
        kv::setup::frmTestData *panel = program.testDataPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->optTestType[6]->isEnabled());
        panel->optTestType[6]->click();
        panel->txtRatio->selectAll();
        QTest::keyClicks(panel->txtRatio, "3");
        panel->txtRatio_Validate();
        ASSERT_FLOAT_EQ(app().cfg.rpm_ratio, 3);
    }

private:
    // The context of the fixture's run timer tick.
    QObject ticker_;
    // When the fixture last pressed the run button, on the program's clock.
    std::int64_t runPressedMs_ = std::numeric_limits<std::int64_t>::min() / 2;
};

} // namespace kv::mainwindow::test
