// The panel against the bench simulator: what each test type sends, the
// ramp and its limits, refused entries, absent parameters, the
// controller's reports shown, its mode reports, and the wheel.
#include "TestDataFixture.h"

#include "mainapp/common/Dialogs.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/tests/ModalAnswer.h"

#include "SliderHand.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <string>

namespace kv::setup::test
{
namespace
{

using namespace kv::chart;

// The threshold is added to the stored maximum rpm for the controller's key. The fixture stores
// 9100 so that the ramp's end shows 9000, and an end of 9500 typed later goes out as 9600.
constexpr int kThreshold = 100;

class TypesTest : public SimPanelTest
{
protected:
    // Road simulation is on so that picking a type sends its mode. The ramp is set to 10 s with
    // stop mode 0, and a step recording time is set so the step test can be offered. The four
    // parameters stored below are what the set-point fields load.
    void SetUp() override
    {
        SimPanelTest::SetUp();
        app.cfg.enable_road_simulation = 1;
        app.cfg.auto_rpm_threshold = kThreshold;
        app.cfg.ramp_time = 10;
        app.cfg.stopmode = 0;
        app.cfg.enable_inverted = 1;
        env.state.step.step_rec_time = 1;
        env.state.step.step_min_rpm = 2000;
        store(CTRL_PID_REF, 3500);
        store(CTRL_MIN_RPM, 3000);
        store(CTRL_MAX_RPM, 9000 + kThreshold);
        store(CTRL_RAMP_RATE, 600);
    }
    void store(std::int16_t key, float value) { link.SetParamLocal(key, value); }
    // Opens the panel on the types tab and drains the frames sent while opening, so each test sees
    // only what its own clicks send.
    frmTestData &openOnTypes()
    {
        frmTestData &p = open();
        showTab(3);
        frames();
        return p;
    }
};

// Each click sends its mode on key 205. Where the type has a target, the target goes first on key
// 210: the steady test's stored 3500, or the step test's lowest speed, 2000. The sequencer sends
// nothing and sets test_sequencer to -1; every other type here sets it to 0. The ramp, type 2, is
// checked on its own below.
TEST_F(TypesTest, EachTypeSendsItsModeAndSetPoints)
{
    frmTestData &p = openOnTypes();
    struct Case {
        int type;
        std::vector<Frame> sent;
    };
    const Case cases[] = {
        {1, {{210, 3500}, {205, 1}}},
        {0, {{205, 0}}},
        {3, {{205, 3}}},
        {4, {{205, 4}}},
        {5, {}},
        {6, {{210, 2000}, {205, 1}}},
    };
    for (const Case &c : cases) {
        p.optTestType[c.type]->click();
        EXPECT_EQ(frames(), c.sent) << "type " << c.type;
        EXPECT_EQ(app.cfg.test_type_mode, c.type);
        chart.setTestsel(-1);
        EXPECT_EQ(chart.Test(TD_Test_Mode).toInt(), c.type);
        EXPECT_EQ(link.state.run.test_sequencer, c.type == 5 ? -1 : 0);
    }
    // The last type clicked is the step test, so its frame and the stop frame show and the steady
    // frame is hidden.
    EXPECT_TRUE(p.fraStep->isVisible());
    EXPECT_TRUE(p.fraStop->isVisible());
    EXPECT_FALSE(p.fraSteady->isVisible());

    app.cfg.enable_road_simulation = 0;
    p.optTestType[3]->click();
    EXPECT_TRUE(frames().empty()) << "road simulation off: nothing";
}

// Picking the ramp sends mode 1 and the limits: minimum 3000, and maximum 9100 (the end plus the
// threshold). It also sends the start, 3000, as the target, and 600 rpm/s, which is the 6000 rpm
// span over the configured 10 s. The target and the rate must follow the mode frame.
TEST_F(TypesTest, RampHoldsItsLimitsAndSendsTargetAndRateAfterTheMode)
{
    frmTestData &p = openOnTypes();
    p.optTestType[2]->click();
    const std::vector<Frame> sent = frames();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(held(205), 1);
    EXPECT_EQ(held(199), 3000);
    EXPECT_EQ(held(200), 9100);
    EXPECT_EQ(held(210), 3000);
    EXPECT_EQ(held(193), 600);
    const auto mode = std::find(sent.begin(), sent.end(), Frame{205, 1});
    ASSERT_NE(mode, sent.end());
    EXPECT_NE(std::find(mode, sent.end(), Frame{210, 3000}), sent.end());
    EXPECT_NE(std::find(mode, sent.end(), Frame{193, 600}), sent.end());
    EXPECT_EQ(p.txtRAMP->text(), QStringLiteral("600"));
    EXPECT_EQ(app.cfg.auto_rpm_stop, 9000) << "the ramp's end is the automatic stop";
    EXPECT_EQ(app.cfg.automode, 1);

    // A rate of 5 is raised to 10, so the time shown becomes 6000 / 10 = 600.0 s; typing 600 again
    // gives 10.0 s.
    type(p.txtRAMP, QStringLiteral("5"));
    EXPECT_EQ(p.txtRAMP->text(), QStringLiteral("10"));
    EXPECT_EQ(p.txtRampTime->text(), QStringLiteral("600.0"));
    type(p.txtRAMP, QStringLiteral("600"));
    EXPECT_EQ(p.txtRampTime->text(), QStringLiteral("10.0"));
    frames();
    // A new end of 9500 goes to the controller plus the threshold, as 9600, and becomes the
    // automatic stop.
    type(p.txtRAMP_RPM_end, QStringLiteral("9500"));
    frames();
    EXPECT_EQ(held(200), 9600);
    EXPECT_EQ(app.cfg.auto_rpm_stop, 9500);
}

// Stop mode 2 makes the rate negative and puts the ramp's target at its end, 9000, instead of its
// start. The lower bound of 10 applies to the magnitude: -5 becomes -10, and the deceleration box
// shows 10.
TEST_F(TypesTest, AReversedRampKeepsItsSign)
{
    app.cfg.stopmode = 2;
    frmTestData &p = openOnTypes();
    p.optTestType[2]->click();
    frames();
    EXPECT_EQ(p.txtRAMP->text(), QStringLiteral("-600"));
    EXPECT_EQ(held(193), -600);
    EXPECT_EQ(held(210), 9000) << "a reversed ramp starts at its end";

    type(p.txtRAMP, QStringLiteral("-600"));
    EXPECT_EQ(p.txtRAMP->text(), QStringLiteral("-600")) << "the minimum is a magnitude";
    EXPECT_EQ(p.txtRampTime->text(), QStringLiteral("10.0"));
    frames();
    EXPECT_EQ(held(193), -600);
    type(p.txtRAMP, QStringLiteral("-5"));
    EXPECT_EQ(p.txtRAMP->text(), QStringLiteral("-10"));
    frames();
    EXPECT_EQ(held(193), -10);
    EXPECT_EQ(p.txtDecel->text(), QStringLiteral("10")) << "the deceleration follows the rate";
}

// A current value of -1000000 marks each parameter absent. Its field is empty, the ramp end is not
// computed from it, and picking a type sends only the mode. The maximum still reads as the absent
// value -999999 afterwards. A typed start alone goes out without the ramp's target or rate, which
// both need the end.
TEST_F(TypesTest, AbsentParametersAreShownEmptyAndNeverSent)
{
    for (const std::int16_t key : {CTRL_PID_REF, CTRL_MIN_RPM, CTRL_MAX_RPM, CTRL_RAMP_RATE})
        chart.SetConfig(CFG_CURR_VALUE, key, -1000000);
    frmTestData &p = openOnTypes();
    EXPECT_EQ(p.txtSteady->text(), QString());
    EXPECT_EQ(p.txtRAMP_RPM_ini->text(), QString());
    EXPECT_EQ(p.txtRAMP_RPM_end->text(), QString()) << "not -999999 minus the threshold";
    EXPECT_EQ(p.txtRAMP->text(), QString());

    p.optTestType[1]->click();
    EXPECT_EQ(frames(), (std::vector<Frame>{{205, 1}}));
    p.optTestType[2]->click();
    EXPECT_EQ(frames(), (std::vector<Frame>{{205, 1}}));
    EXPECT_EQ(link.ReadParam(CTRL_MAX_RPM), -999999.0f);
    type(p.txtRAMP_RPM_ini, QStringLiteral("2500"));
    EXPECT_EQ(frames(), (std::vector<Frame>{{199, 2500}})) << "no end: no ramp yet";
}

// Model 1 offers only the first type, model 3 the first two, and model 5 all seven.
// LoadTestTypeFields also sends the stored type's mode, but only with the link up: link_state 1
// sends nothing, while link_state 3 checks type 4 and sends mode 4.
TEST_F(TypesTest, ModelsOfferTheirTypes)
{
    struct Case {
        int model;
        std::array<bool, 7> offered;
    };
    const Case cases[] = {
        {1, {true, false, false, false, false, false, false}},
        {3, {true, true, false, false, false, false, false}},
        {5, {true, true, true, true, true, true, true}},
    };
    frmTestData &p = openOnTypes();
    for (const Case &c : cases) {
        app.cfg.device_model = static_cast<std::int16_t>(c.model);
        p.LoadTestTypeFields();
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(p.optTestType[i]->isEnabled(), c.offered[i]) << c.model << " " << i;
    }
    frames();
    app.cfg.test_type_mode = 4;
    link.state.link.link_state = 1;
    p.LoadTestTypeFields();
    EXPECT_TRUE(frames().empty()) << "link down: nothing is sent";
    link.state.link.link_state = 3;
    p.LoadTestTypeFields();
    EXPECT_TRUE(p.optTestType[4]->isChecked());
    EXPECT_EQ(frames(), (std::vector<Frame>{{205, 4}}));
}

// Simulator reports land in the fields and are not sent back. With ratio 3 and a 325 mm roller,
// the target of 6000 rpm shows as 123 km/h. A mode 0 report zeroes the brake slider, whose label
// is then written with a space before the %.
TEST_F(TypesTest, ControllerReportsShowInThePanel)
{
    app.cfg.rpm_ratio = 3;
    app.cfg.useclamp = 0;
    app.cfg.roller_diameter = 325;
    frmTestData &p = openOnTypes();
    controller.sim().consoleChange(CTRL_PID_REF, 6000);
    controller.sim().consoleChange(CTRL_MIN_RPM, 2800);
    controller.sim().consoleChange(CTRL_THR1, 45);
    controller.sim().consoleChange(CTRL_BRAKE, 30);
    run(60);
    EXPECT_EQ(p.txtSteady->text(), QStringLiteral("6000"));
    EXPECT_EQ(p.txtTargetSpeed->text(), QStringLiteral("123"));
    EXPECT_EQ(p.txtRAMP_RPM_ini->text(), QStringLiteral("2800"));
    EXPECT_EQ(p.vThrottle->value(), 45);
    EXPECT_EQ(p.lblTHR->text(), QStringLiteral("45%"));
    EXPECT_EQ(p.vBrake->value(), 30);
    EXPECT_TRUE(frames().empty()) << "what is shown is not sent back";

    controller.sim().consoleChange(CTRL_MODE, 0);
    run(60);
    EXPECT_EQ(p.vBrake->value(), 0) << "mode 0 releases the brake slider";
    EXPECT_EQ(p.lblBRK->text(), QStringLiteral("0 %"));
}

// While the clamp has measured nothing the ratio is unknown: the
// measurement sends nothing and the ratio stays 0, the Target Speed shows
// nothing and a speed typed there is no engine speed; once the ratio
// arrives the target converts.
TEST_F(TypesTest, AnUnknownRatioIsSentNowhereAndGivesNoSpeed)
{
    app.cfg.useclamp = 1;
    app.cfg.rpm_ratio = 0;
    app.cfg.roller_diameter = 325;
    QStringList warned;
    app.messages.warning = [&warned](const QString &, const QString &text) { warned << text; };
    frmTestData &p = openOnTypes();
    p.optTestType[1]->click();
    ASSERT_TRUE(p.optPinza[0]->isChecked());
    frames();
    p.RatioMeasurement();
    EXPECT_TRUE(frames().empty()) << "no measurement: nothing sent";
    type(p.txtSteady, QStringLiteral("6000"));
    EXPECT_EQ(p.txtTargetSpeed->text(), QString());
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 0);
    EXPECT_EQ(frames(), (std::vector<Frame>{{210, 6000}}));
    // The speed is refused with exactly one warning, which names the ratio; the steady target
    // keeps 6000 and the speed box is emptied.
    type(p.txtTargetSpeed, QStringLiteral("100"));
    EXPECT_EQ(p.txtSteady->text(), QStringLiteral("6000"));
    EXPECT_EQ(p.txtTargetSpeed->text(), QString());
    EXPECT_TRUE(frames().empty()) << "a speed is no engine speed without the ratio";
    ASSERT_EQ(warned.size(), 1);
    EXPECT_TRUE(warned[0].contains(QLatin1String("ratio"))) << warned[0].toStdString();

    // A ratio report of 3 is taken into rpm_ratio, and the speed for the kept 6000 rpm target then
    // shows: 123 km/h.
    controller.sim().consoleChange(CTRL_RATIO, 3);
    run(60);
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 3);
    EXPECT_EQ(p.txtTargetSpeed->text(), QStringLiteral("123"));
    snapshot(&p, QStringLiteral("ratio-arrived"));
}

// A field refused with a message sends nothing at all. The refusal's
// message box (a real one, answered once it shows) takes the focus from
// the field Enter moved to and from the panel's window; neither enters
// anything. Every field that refuses, each on its own test type.
TEST_F(TypesTest, ARefusedFieldSendsNothing)
{
    app.cfg.rpm_ratio = 0; // the Target Speed refuses any speed
    kv::common::Dialogs dialogs;
    kv::common::bindMessages(app, dialogs);
    link.state.windows.gauges_open = true;
    frmTestData &p = openOnTypes();
    // Each case types a value the field must refuse, on the test type that shows that field; the
    // message must start with the field's name.
    const struct {
        int type;
        QLineEdit *box;
        const char *typed, *named;
    } cases[] = {
        {2, p.txtRAMP_RPM_ini, "20000", "Min RPM: "},
        {2, p.txtRAMP_RPM_end, "20000", "Max RPM: "},
        {2, p.txtRAMP, "20000", "Acceleration: "},
        {1, p.txtSteady, "20000", "Target RPM: "},
        {1, p.txtTargetSpeed, "100", "Target Speed: "},
        {6, p.txtStepMinRPM, "40000", "Min RPM: "},
        {6, p.txtStepMaxRPM, "40000", "Max RPM: "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named + std::string(c.typed));
        p.optTestType[c.type]->click();
        QStringList shown;
        // Closes the next modal dialog as soon as it shows, recording the message box's text.
        kv::common::test::answerNextModal([&shown](QWidget *modal) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                shown << box->text();
            modal->close();
        });
        QApplication::setActiveWindow(&p);
        c.box->setFocus();
        frames();
        c.box->selectAll();
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        QTest::keyClick(c.box, Qt::Key_Return);
        QCoreApplication::processEvents(); // Enter moves on: the field is left
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QString::fromLatin1(c.named))) << shown[0].toStdString();
        // The panel is made active again after the box closes, which returns the focus; that must
        // not send the refused value.
        QApplication::setActiveWindow(&p);
        QCoreApplication::processEvents();
        EXPECT_EQ(frames(), std::vector<Frame>{}) << "a refusal sends nothing";
    }
}

// The start from the panel (its button or F5) with a refused value still
// typed shows the refusal and starts nothing.
TEST_F(TypesTest, ARefusalCancelsThePanelsStart)
{
    // The value is typed but not yet validated when the start comes. The start validates the
    // focused field, which refuses 20000, shows the warning and restores 3000; ButtonPressed is
    // never called.
    int starts = 0;
    env.hooks.ButtonPressed = [&starts](int) { ++starts; };
    QStringList warned;
    app.messages.warning = [&warned](const QString &, const QString &text) { warned << text; };
    frmTestData &p = openOnTypes();
    p.optTestType[2]->click();
    frames();
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "F5" : "the button");
        warned.clear();
        QApplication::setActiveWindow(&p);
        p.txtRAMP_RPM_ini->setFocus();
        p.txtRAMP_RPM_ini->selectAll();
        QTest::keyClicks(p.txtRAMP_RPM_ini, QStringLiteral("20000"));
        if (byKey)
            p.keyDown(116, Qt::NoModifier);
        else
            p.cmdEmpezar_Click();
        ASSERT_EQ(warned.size(), 1);
        EXPECT_TRUE(warned[0].startsWith(QStringLiteral("Min RPM: "))) << warned[0].toStdString();
        EXPECT_EQ(p.txtRAMP_RPM_ini->text(), QStringLiteral("3000"));
        EXPECT_EQ(starts, 0);
        EXPECT_EQ(frames(), std::vector<Frame>{});
    }
    // A value taken starts.
    p.txtRAMP_RPM_ini->selectAll();
    QTest::keyClicks(p.txtRAMP_RPM_ini, QStringLiteral("2500"));
    p.cmdEmpezar_Click();
    EXPECT_EQ(starts, 1);
}

// The first brake movement sends mode 4 before the brake level on key 194. Once the program has
// sent mode 4, further movements send the level alone. The level is compared within 0.5 because it
// travels in the key's own steps.
TEST_F(TypesTest, TheBrakeSliderSwitchesToTheBrakeModeFirst)
{
    frmTestData &p = openOnTypes();
    p.vBrake->setValue(30);
    std::vector<Frame> sent = frames();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (Frame{205, 4}));
    EXPECT_EQ(sent[1].first, 194);
    EXPECT_NEAR(sent[1].second, 30, 0.5);
    EXPECT_EQ(p.lblBRK->text(), QStringLiteral("30%"));
    p.vBrake->setValue(40);
    sent = frames();
    ASSERT_EQ(sent.size(), 1u) << "already in the brake mode";
    EXPECT_EQ(sent[0].first, 194);
}

// ShowNextTestName fills the name box. SelectInertialAfterTest refreshes the type tab, which
// checks the stored type 4 again and sends its mode first.
TEST_F(TypesTest, AfterATestThePanelShowsTheNextNameAndTheInertialType)
{
    frmTestData &p = openOnTypes();
    p.optTestType[4]->click();
    frames();
    p.ShowNextTestName(QStringLiteral("TEST_009"));
    EXPECT_EQ(p.txtTestName->text(), QStringLiteral("TEST_009"));
    p.SelectInertialAfterTest();
    EXPECT_TRUE(p.optTestType[4]->isChecked()) << "the refresh selects the stored type again";
    const std::vector<Frame> sent = frames();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), (Frame{205, 4})) << "and sends it (the measured ratio follows)";
}

// Reports of mode 1 match the ramp's own mode, so the ramp stays selected.
TEST_F(TypesTest, ModeReportsSelectTheTypeButNotTheProgramsOwnMode)
{
    app.cfg.disable_feedback = 0;
    frmTestData &p = openOnTypes();
    p.optTestType[2]->click();
    frames();
    // The controller follows the ramp's mode 1 and reports it.
    for (int i = 0; i < 3; ++i) {
        controller.sim().consoleChange(CTRL_MODE, 1);
        run(200);
    }
    EXPECT_TRUE(p.optTestType[2]->isChecked()) << "the ramp stays";
    EXPECT_EQ(app.cfg.test_type_mode, 2);

    // After more than a second without reports, the first mode 4 report is held back. The second
    // one selects type 4 and shows the brake level stored earlier, 70.
    link.SetParamLocal(CTRL_BRAKE, 70);
    run(1500);
    controller.sim().consoleChange(CTRL_MODE, 4);
    run(200);
    EXPECT_TRUE(p.optTestType[2]->isChecked()) << "a report after a quiet second waits";
    controller.sim().consoleChange(CTRL_MODE, 4);
    run(200);
    EXPECT_TRUE(p.optTestType[4]->isChecked()) << "the operator set the brake at the controller";
    EXPECT_EQ(app.cfg.test_type_mode, 4);
    EXPECT_EQ(p.vBrake->value(), 70) << "the stored brake level";
    EXPECT_EQ(p.lblBRK->text(), QStringLiteral("70 %"));

    // A report far beyond the modes, as a 16-bit value can carry, is no
    // mode the panel reads as a number out of its range.
    for (int i = 0; i < 2; ++i) {
        link.ConfigFrameItem(CTRL_MODE, 63685);
        run(200);
    }
    EXPECT_GE(app.cfg.test_type_mode, 0);
    EXPECT_LE(app.cfg.test_type_mode, 6);
}

// The wheel steps set points by pid_rpm_step: +120 takes the rate from 600 to 700 and sends it,
// and -120 on a steady target of 50 stops at 0. The sliders step by 10 whatever the rotation: 95 +
// 10 = 105 is beyond the throttle's range, so the slider stays at 95 and 95 is sent again. The
// test name and a disabled field ignore the wheel.
TEST_F(TypesTest, WheelStepsTheSetPointsAndSliders)
{
    app.cfg.pid_rpm_step = 100;
    frmTestData &p = openOnTypes();
    p.optTestType[2]->click();
    frames();
    // mousewheel is given screen coordinates, so each roll aims at the centre of the control it
    // means to turn.
    const auto roll = [&](QWidget *w, int rotation) {
        const QPoint at = w->mapToGlobal(w->rect().center());
        int keys = 0, r = rotation, x = at.x(), y = at.y();
        p.mousewheel(keys, r, x, y);
    };
    p.txtRAMP->setText(QStringLiteral("600"));
    roll(p.txtRAMP, 120);
    EXPECT_EQ(p.txtRAMP->text(), QStringLiteral("700"));
    EXPECT_EQ(frames(), (std::vector<Frame>{{193, 700}}));

    p.optTestType[1]->click();
    frames();
    p.txtSteady->setText(QStringLiteral("50"));
    roll(p.txtSteady, -120);
    EXPECT_EQ(p.txtSteady->text(), QStringLiteral("0"));
    EXPECT_EQ(frames(), (std::vector<Frame>{{210, 0}}));

    p.vThrottle->setValue(95);
    frames();
    roll(p.vThrottle, 120);
    EXPECT_EQ(p.vThrottle->value(), 95) << "105 is refused";
    const std::vector<Frame> again = frames();
    ASSERT_EQ(again.size(), 1u) << "95 is sent again";
    EXPECT_EQ(again[0].first, 212);
    EXPECT_NEAR(again[0].second, 95, 0.5) << "in the throttle's 255 steps";
    roll(p.vThrottle, -240);
    EXPECT_EQ(p.vThrottle->value(), 85) << "one step whatever the turn";

    showTab(0);
    const QString name = p.txtTestName->text();
    roll(p.txtTestName, 120);
    EXPECT_EQ(p.txtTestName->text(), name);
    showTab(3);
    p.txtSteady->setEnabled(false);
    p.txtSteady->setText(QStringLiteral("50"));
    frames();
    roll(p.txtSteady, 120);
    EXPECT_EQ(p.txtSteady->text(), QStringLiteral("50"));
    EXPECT_TRUE(frames().empty());
}

// The throttle and brake sliders, 100 at the top, move the way their
// arrows, their trough, the wheel and the keys point, by their steps (the
// trough 20, the wheel 10): up raises, on the wire as on the panel.
TEST_F(TypesTest, SlidersMoveTheWayTheirArrowsTroughWheelAndKeysPoint)
{
    using kv::test::SliderMove;
    frmTestData &p = open();
    // Starting from 40, the arrows and the keys move the slider by 1, the trough by 20 and the
    // wheel by 10, up or down.
    const struct {
        SliderMove move;
        int to;
    } cases[] = {{SliderMove::ArrowUp, 41},     {SliderMove::ArrowDown, 39},
                 {SliderMove::TroughAbove, 60}, {SliderMove::TroughBelow, 20},
                 {SliderMove::WheelUp, 50},     {SliderMove::WheelDown, 30},
                 {SliderMove::KeyUp, 41},       {SliderMove::KeyDown, 39}};
    for (QScrollBar *bar : {p.vThrottle, p.vBrake}) {
        const int key = bar == p.vThrottle ? CTRL_THR1 : CTRL_BRAKE;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(bar->objectName().toStdString()) + " " +
                         kv::test::SliderMoveName(c.move));
            bar->setValue(40);
            frames();
            const int top = kv::test::SliderPart(*bar, QStyle::SC_ScrollBarSlider).top();
            kv::test::MoveSlider(*bar, c.move);
            EXPECT_EQ(bar->value(), c.to);
            std::vector<double> sent;
            // Besides the slider's own key, the only frame allowed out is the brake's mode 4
            // frame, sent before the first brake level.
            for (const Frame &f : frames()) {
                if (f.first == key)
                    sent.push_back(f.second);
                else
                    EXPECT_EQ(f, Frame(CTRL_MODE, 4)) << "the brake's mode, nothing else";
            }
            ASSERT_FALSE(sent.empty());
            for (const double v : sent)
                EXPECT_NEAR(v, c.to, 0.5) << "in the key's own steps";
            EXPECT_NEAR(held(key), c.to, 0.5);
            const int moved = kv::test::SliderPart(*bar, QStyle::SC_ScrollBarSlider).top();
            // A smaller top coordinate means the thumb moved up, which must match the direction of
            // the move.
            EXPECT_EQ(moved < top, kv::test::PointsUp(c.move)) << "the thumb goes the same way";
        }
    }
    p.vThrottle->setValue(80);
    p.vBrake->setValue(30);
    snapshot(&p, QStringLiteral("sliders-at-80-and-30"));
}

} // namespace
} // namespace kv::setup::test
