// The panel's test data fields, its keys, its life in the gauges frame and
// its picture.
#include "TestDataFixture.h"

#include "mainapp/common/NumberText.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>

namespace kv::setup::test
{
namespace
{

using namespace kv::chart;

// Opening loads the stored state into the boxes. The stored comment's "|" and "[]" come back as a
// line break and "#". With engine_cc 600, the inertia table's second row sets engine_inertia to
// 0.05. With no ratio set and link state 0, useclamp becomes -1 and the first ratio option, the
// clamp, is checked.
TEST_F(TestDataTest, OpeningFillsTheBoxesAndMarksThePanelOpen)
{
    app.cfg.test_name = QStringLiteral("TEST_007");
    app.cfg.test_comment = QStringLiteral("one|two []3");
    app.cfg.useclamp = 0;
    app.cfg.rpm_ratio = 0;
    app.inertia.inertia_rows = 2;
    app.inertia.inertia_table[0] = {125, 0.01f};
    app.inertia.inertia_table[1] = {600, 0.05f};
    app.cfg.engine_cc = 600;
    app.cfg.engine_inertia = 0.9f; // typed earlier; the table's row wins
    link.state.link.link_state = 0; // no ratio measured yet
    frmTestData &p = open();
    EXPECT_EQ(p.txtTestName->text(), QStringLiteral("TEST_007"));
    EXPECT_EQ(p.txtComments->toPlainText(), QStringLiteral("one\ntwo #3"));
    EXPECT_EQ(p.cmbCC->currentText(), QStringLiteral("600"));
    EXPECT_FLOAT_EQ(app.cfg.engine_inertia, 0.05f);
    EXPECT_EQ(app.cfg.useclamp, -1) << "no ratio: the clamp";
    EXPECT_TRUE(p.optPinza[0]->isChecked());
    EXPECT_EQ(p.txtRatio->text(), QStringLiteral("0"));
    // The open panel marks itself as shown in the gauges frame and sets gauges_only; the first
    // test type is the one selected.
    EXPECT_TRUE(shared.frmTestData_in_gauges);
    EXPECT_TRUE(shared.gauges_only);
    EXPECT_TRUE(p.optTestType[0]->isChecked());

    // Closing clears the in-gauges flag and writes the current tab index, here 0, to the
    // application settings under "frmTestData".
    p.close();
    EXPECT_FALSE(shared.frmTestData_in_gauges);
    EXPECT_EQ(app.store.read(kv::common::kAppSettings, QStringLiteral("frmTestData"),
                             QStringLiteral("tab")),
              QStringLiteral("0"));
}

// Each entry lands in app.cfg or env.state as it is typed, and the inertia also lands in the live
// test's header: roller 4.6 plus the typed engine 0.4 makes 5.0, because add_engine_inertia is 1.
TEST_F(TestDataTest, TypedDataReachTheSettingsStateAndTheLiveTest)
{
    openPort();
    app.cfg.roller_inertia = 4.6f;
    app.cfg.add_engine_inertia = 1;
    frmTestData &p = open();
    showTab(0);
    p.txtTestName->setText(QStringLiteral("RUN_A"));
    EXPECT_EQ(app.cfg.test_name, QStringLiteral("RUN_A"));
    p.txtComments->setPlainText(QStringLiteral("line 1\nline #2"));
    EXPECT_EQ(app.cfg.test_comment, QStringLiteral("line 1|line []2"));
    type(p.txtInerciaEq, QStringLiteral("0.4"));
    chart.setTestsel(-1);
    EXPECT_NEAR(chart.Test(TD_Inertia).toDouble(), 5.0, 1e-5) << "roller plus engine inertia";
    // The weight keeps the typed 75.26 in env.state, while the box shows one decimal, 75.3.
    type(p.txtWeight, QStringLiteral("75.26"));
    EXPECT_FLOAT_EQ(env.state.panel_weight, 75.26f);
    EXPECT_EQ(p.txtWeight->text(), QStringLiteral("75.3"));

    showTab(1);
    p.optPinza[1]->click();
    EXPECT_EQ(app.cfg.useclamp, 0);
    // Earlier frames are drained so that sentKeys lists only what typing the ratio sends: key 198,
    // once.
    pty.drain(10);
    type(p.txtRatio, QStringLiteral("300"));
    // The ratio key holds 127: the panel, the test and the program's copy
    // keep what the controller receives.
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 127);
    chart.setTestsel(-1);
    EXPECT_FLOAT_EQ(chart.Test(TD_Ratio).toFloat(), 127);
    EXPECT_EQ(p.txtRatio->text(), QStringLiteral("127.000"));
    EXPECT_EQ(sentKeys(), (std::vector<int>{198}));
    EXPECT_FLOAT_EQ(link.ReadParam(CTRL_RATIO), 127);
    // Text with no number drops the fixed ratio: the clamp option is checked again and useclamp
    // returns to -1.
    type(p.txtRatio, QStringLiteral("abc"));
    EXPECT_TRUE(p.optPinza[0]->isChecked()) << "no number: the clamp";
    EXPECT_EQ(app.cfg.useclamp, -1);

    // The maximum test count is stored as typed when it is 0 or more; a negative entry is stored
    // as 0.
    type(p.txtMax_Tests, QStringLiteral("12"));
    EXPECT_EQ(app.cfg.max_tests, 12);
    type(p.txtMax_Tests, QStringLiteral("0"));
    EXPECT_EQ(app.cfg.max_tests, 0) << "0 keeps every test";
    type(p.txtMax_Tests, QStringLiteral("-3"));
    EXPECT_EQ(app.cfg.max_tests, 0) << "a number a configuration file's line could not hold";
    p.chkCloseThrottle->click();
    EXPECT_EQ(app.cfg.close_throttle, p.chkCloseThrottle->isChecked() ? 1 : 0);
}

// keyDown takes Windows virtual-key codes. 37 and 39 are the left and right arrows, which with
// Ctrl step the tab and wrap (0 to 3, then 3 back to 0, with the focus going to the test name).
// 116 is F5, which acts as Start, and 27 is Escape, which closes the gauges window and sets
// gauges_only.
TEST_F(TestDataTest, KeysMoveBetweenTabsStartAndClose)
{
    int pressed = 0, closed = 0;
    env.hooks.ButtonPressed = [&](int source) { pressed += source == 0; };
    env.hooks.CloseGaugesWindow = [&] { ++closed; };
    frmTestData &p = open();
    showTab(0);
    p.keyDown(37, Qt::ControlModifier);
    EXPECT_EQ(p.stab->currentIndex(), 3);
    p.keyDown(39, Qt::ControlModifier);
    EXPECT_EQ(p.stab->currentIndex(), 0);
    EXPECT_EQ(p.focusWidget(), p.txtTestName);
    p.keyDown(39, Qt::NoModifier);
    EXPECT_EQ(p.stab->currentIndex(), 0) << "without Ctrl the tab stays";
    p.keyDown(116, Qt::NoModifier);
    EXPECT_EQ(pressed, 1) << "F5 is the Start button";
    shared.gauges_only = false;
    p.keyDown(27, Qt::NoModifier);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(shared.gauges_only);
}

// SetEnable(false) greys the fields, the throttle and Start, but the brake slider stays usable.
TEST_F(TestDataTest, SetEnableLeavesTheBrakeSlider)
{
    frmTestData &p = open();
    p.SetEnable(false);
    EXPECT_FALSE(p.txtTestName->isEnabled());
    EXPECT_FALSE(p.vThrottle->isEnabled());
    EXPECT_FALSE(p.cmdEmpezar->isEnabled());
    EXPECT_TRUE(p.vBrake->isEnabled());
    p.SetEnable(true);
    EXPECT_TRUE(p.txtTestName->isEnabled());
}

// Update clamps a reported throttle to 0..100 through its reference argument, so the caller sees
// 100 for 150 and 0 for -20; the slider and its label follow.
TEST_F(TestDataTest, ThrottleStaysWithinItsRangeAndClosesWithThePanel)
{
    openPort();
    frmTestData &p = open();
    std::int16_t key = CTRL_THR1;
    float value = 150;
    p.Update(key, value);
    EXPECT_EQ(value, 100) << "the caller's value is lowered";
    EXPECT_EQ(p.vThrottle->value(), 100);
    EXPECT_EQ(p.lblTHR->text(), QStringLiteral("100%"));
    value = -20;
    p.Update(key, value);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(p.vThrottle->value(), 0);

    pty.drain(10);
    // Moving the slider sends CTRL_THR1 alone; closing the panel then sends the throttle key, 212,
    // as 0.
    p.vThrottle->setValue(40);
    EXPECT_EQ(sentKeys(), (std::vector<int>{CTRL_THR1}));
    EXPECT_FLOAT_EQ(link.ReadParam(CTRL_THR1), 40);
    EXPECT_EQ(p.lblTHR->text(), QStringLiteral("40%")) << "the label follows the broadcast";
    p.close();
    EXPECT_EQ(sent(), (std::vector<std::string>{"212=0"})) << "closing the panel shuts the throttle";
}

// Each timer tick checks the link. The first tick that finds link_state 0 after the link was up
// sends 212=0 and zeroes the slider; later ticks with the link still down send nothing.
TEST_F(TestDataTest, ThrottleShutsWhenTheLinkIsLost)
{
    openPort();
    app.cfg.useclamp = 0; // a fixed ratio: the tick sends no measured one
    app.cfg.rpm_ratio = 2;
    frmTestData &p = open();
    p.vThrottle->setValue(60);
    pty.drain(10);
    p.tmrWeather_Timer();
    EXPECT_TRUE(sent().empty()) << "link up: nothing";
    link.state.link.link_state = 0;
    p.tmrWeather_Timer();
    EXPECT_EQ(sent(), (std::vector<std::string>{"212=0"}));
    EXPECT_EQ(p.vThrottle->value(), 0);
    p.tmrWeather_Timer();
    EXPECT_TRUE(sent().empty()) << "once";
}

TEST_F(TestDataTest, AStartedRunKeepsTheThrottleWhenThePanelCloses)
{
    openPort();
    frmTestData &p = open();
    p.vThrottle->setValue(30);
    pty.drain(10);
    // With test_running set, closing the panel leaves the throttle where it is.
    link.state.run.test_running = true;
    p.close();
    EXPECT_TRUE(sent().empty());
}

TEST_F(TestDataTest, RendersOffscreen)
{
    // Model 5 offers all seven test types, so tab 3 is drawn with each type enabled; every tab
    // must render wider than 600 pixels.
    app.cfg.device_model = 5;
    frmTestData &p = open();
    for (int tab = 0; tab < 4; ++tab) {
        showTab(tab);
        const QImage image = p.grab().toImage();
        EXPECT_GT(image.width(), 600);
        snapshot(&p, QStringLiteral("tab%1").arg(tab));
    }
}

} // namespace
} // namespace kv::setup::test
