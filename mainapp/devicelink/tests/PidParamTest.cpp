// The PID monitor's parameter fields: what Update shows, what typing, page
// keys, the wheel, the mode buttons and the options send (as the bench
// simulator receives it), Clear and Recall.
#include "PidMonitorFixture.h"

#include "mainapp/devicelink/TracePicture.h"

#include "chartcontrol/link/ConfigKeyTable.h"

#include "WindowShot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

namespace kv::devicelink::test
{
namespace
{

using namespace kv::chart;
using Strings = std::vector<std::string>;

class PidParams : public PidMonitorTest
{
protected:
    // Each test starts with the bench simulator running and the monitor open; the received() here
    // drains what opening sent, so a test's first received() holds only the writes its own steps
    // caused.
    PidParams()
    {
        startSim();
        open();
        received();
    }
    PidParamTabs &tabs() { return *w->stab; }
    // What the controller receives for `value`: its raw value read back.
    std::string onWire(int key, float value)
    {
        // The value goes to the key's raw form and back through the chart's command conversion, so
        // the expected text carries whatever rounding or clamping the key applies; QString::number
        // keeps at most six significant digits, giving "198=2.5" rather than "198=2.500000".
        const float v = chart.GetConvertedCommand(std::int16_t(key), RawParameterValue(key, value));
        return std::to_string(key) + "=" + QString::number(double(v)).toStdString();
    }
    // Feeds a value as if the controller had reported it; Update takes a 16-bit key, hence the
    // narrowing.
    void show(int key, float value)
    {
        std::int16_t k = std::int16_t(key);
        w->Update(k, value);
    }
};

TEST_F(PidParams, UpdateShowsEachKeyInItsForm)
{
    // A pointer-to-member field lets one table check many line edits of the same tabs object.
    struct Case {
        int key;
        float value;
        QLineEdit *PidParamTabs::*field;
        const char *shown;
    } cases[] = {
        {CTRL_CONFIG_ID, 1234.7f, &PidParamTabs::txtConfigId, "1234"},
        {CTRL_RAMP_RATE, 65000, &PidParamTabs::txtRAMP, "-536"},
        {CTRL_RAMP_RATE, -20.5f, &PidParamTabs::txtRAMP, "-21"},
        {CTRL_BRAKE, 12.34f, &PidParamTabs::txtBrake, "12.3"},
        {CTRL_TD, 0.5f, &PidParamTabs::txtD, "0.50"},
        {CTRL_PRESCALER, 4, &PidParamTabs::txtPrescaler, "4"},
        {CTRL_RATIO, 2.5f, &PidParamTabs::txtRatio, "2.500"},
        {CTRL_TEETH, 110, &PidParamTabs::txtTeeth, "110"},
        {CTRL_DERIV_TIME, 2.5f, &PidParamTabs::txtFilter, "2.5"},
        {CTRL_PID_REF, 2999.5f, &PidParamTabs::txtRPM, "2999"},
        {CTRL_KP2, 1, &PidParamTabs::txtKp_comp, "1.00"},
    };
    // Whole-number fields drop the fraction toward the lower number (1234.7 shows 1234, 2999.5
    // shows 2999, -20.5 shows -21), the ramp reads 65000 as a signed 16-bit value (65000 - 65536 =
    // -536), and each other field shows its own decimals: one for brake and filter, two for D and
    // Kp_comp, three for ratio.
    for (const Case &c : cases) {
        show(c.key, c.value);
        EXPECT_EQ((tabs().*c.field)->text(), QString::fromLatin1(c.shown)) << c.key;
    }
    // The air speed test key and the unknown key 222 are both fed, and neither may change the
    // field's text.
    const QString before = tabs().txtAirSpeedTest->text();
    show(CTRL_AIR_SPEED_TEST, 7);
    show(222, 7);
    EXPECT_EQ(tabs().txtAirSpeedTest->text(), before) << "keys outside the table change nothing";
}

TEST_F(PidParams, BackgroundFollowsTheLinkAndTheModelArrangesItsFields)
{
    // The base color follows the link: white while connected, gray 224 once
    // link.state.link.connected is 0, repainted on the next Update.
    show(CTRL_KP, 1);
    EXPECT_EQ(tabs().txtP->palette().color(QPalette::Base), QColor(255, 255, 255));
    link.state.link.connected = 0;
    show(CTRL_KP, 1);
    EXPECT_EQ(tabs().txtP->palette().color(QPalette::Base), QColor(224, 224, 224));
    // With the fixture's model the AWD mode list is visible and the prescaler hidden; setting
    // model 4 swaps them on the next Update.
    EXPECT_FALSE(tabs().cmbAWDmode->isHidden()) << "model 5";
    EXPECT_TRUE(tabs().txtPrescaler->isHidden());
    app.cfg.device_model = 4;
    show(CTRL_KP, 1);
    EXPECT_TRUE(tabs().cmbAWDmode->isHidden());
    EXPECT_FALSE(tabs().txtPrescaler->isHidden());
    show(CTRL_4X4_MODE, 2);
    EXPECT_EQ(tabs().cmbAWDmode->currentIndex(), 2);
    // An index past the end of the list, or a mode value with no button, leaves the previous
    // selection in place.
    show(CTRL_4X4_MODE, 3);
    EXPECT_EQ(tabs().cmbAWDmode->currentIndex(), 2) << "outside the list";
    show(CTRL_MODE, 2);
    EXPECT_TRUE(tabs().optModo[2]->isChecked());
    show(CTRL_MODE, 3);
    EXPECT_TRUE(tabs().optModo[2]->isChecked()) << "no button 3";
    EXPECT_EQ(received(), Strings{}) << "showing sends nothing";
}

TEST_F(PidParams, TypedValuesAreAdjustedSentAndShownBack)
{
    struct Case {
        QLineEdit *PidParamTabs::*field;
        const char *typed;
        int key;
        float value;
        const char *shown;
    } cases[] = {
        {&PidParamTabs::txtI, "-5", CTRL_TI, 0, "0.00"},
        {&PidParamTabs::txtBrake, "150", CTRL_BRAKE, 100, "100.0"},
        {&PidParamTabs::txtRAMP, "-10", CTRL_RAMP_RATE, -10, "-10"},
        {&PidParamTabs::txtP, "1,25", CTRL_KP, 1.25f, "1.25"},
        {&PidParamTabs::txtRPM, "2500 rpm", CTRL_PID_REF, 2500, "2500"},
        // The controller reads these keys unsigned: a minus sign is never sent.
        {&PidParamTabs::txtRPM, "-100", CTRL_PID_REF, 0, "0"},
        {&PidParamTabs::txtMINRPM, "-5", CTRL_MIN_RPM, 0, "0"},
        {&PidParamTabs::txtP, "-1", CTRL_KP, 0, "0.00"},
        {&PidParamTabs::txtApproximation, "-3", CTRL_APPROX, 0, "0"},
        {&PidParamTabs::txtAirSpeedTest, "12", CTRL_AIR_SPEED_TEST, 12, "12"},
        {&PidParamTabs::txtTeeth, "-5", CTRL_TEETH, 0, "0"},
        {&PidParamTabs::txtRatio, "-2", CTRL_RATIO, 0, "0.000"},
        // Beyond its key's top a field sends the top its box shows: the
        // target key holds 16383.5, the whole-number box shows 16383.
        {&PidParamTabs::txtRPM, "20000", CTRL_PID_REF, 16383, "16383"},
        {&PidParamTabs::txtMAXRPM, "99999", CTRL_MAX_RPM, 16383, "16383"},
        {&PidParamTabs::txtRAMP, "-20000", CTRL_RAMP_RATE, -16383, "-16383"},
        {&PidParamTabs::txtP, "200", CTRL_KP, 127, "127.00"},
        {&PidParamTabs::txtKda, "200", CTRL_TDR, 127.99f, "127.99"},
        // A box sends its number as it shows it, rounded half to even.
        {&PidParamTabs::txtRPM, "2500.5", CTRL_PID_REF, 2500, "2500"},
        {&PidParamTabs::txtRPM, "2501.5", CTRL_PID_REF, 2502, "2502"},
        {&PidParamTabs::txtBrake, "33.36", CTRL_BRAKE, 33.4f, "33.4"},
    };
    // type() enters and commits the text; each case must give exactly one write, and the field is
    // rewritten with the adjusted value, so a comma decimal ("1,25") and trailing units ("2500
    // rpm") are taken and the brake's 150 comes back as its top of 100.
    for (const Case &c : cases) {
        type(tabs().*c.field, QString::fromLatin1(c.typed));
        EXPECT_EQ(received(), Strings{onWire(c.key, c.value)}) << c.typed;
        EXPECT_EQ((tabs().*c.field)->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // The first tab is selected before the window is saved as a picture, so the shot shows the
    // fields this test left at their tops.
    tabs().setCurrentIndex(0);
    kv::test::SaveShot(*w, QStringLiteral("frmPIDMonitor-typed-tops"));
}

TEST_F(PidParams, RatioIsCappedAtItsKeysMaximumTypedOrStepped)
{
    // Key 198 is the ratio: 300 is cut to 127, and app.cfg.rpm_ratio takes the same value the
    // controller is sent.
    type(tabs().txtRatio, QStringLiteral("300"));
    EXPECT_EQ(received(), Strings{"198=127"}) << "the key holds at most 127";
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 127);
    EXPECT_EQ(tabs().txtRatio->text(), QStringLiteral("127.000"));
    // PageDown raises by default, yet at 127 it still sends one write of 127 rather than nothing.
    press(tabs().txtRatio, Qt::Key_PageDown);
    EXPECT_EQ(received(), Strings{"198=127"}) << "stepping stops there too";
    EXPECT_EQ(tabs().txtRatio->text(), QStringLiteral("127.000"));
    type(tabs().txtRatio, QStringLiteral("2.5"));
    EXPECT_EQ(received(), Strings{"198=2.5"});
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 2.5f);
}

TEST_F(PidParams, TeethSendThePrescalerOnlyUpToModel4)
{
    // With model 4, typing teeth also sends the prescaler on key 197 and shows it; with model 5
    // only the teeth go out and the prescaler field shows 1.
    app.cfg.device_model = 4;
    type(tabs().txtTeeth, QStringLiteral("40"));
    EXPECT_EQ(received(), (Strings{"206=40", "197=4"}));
    EXPECT_EQ(tabs().txtPrescaler->text(), QStringLiteral("4"));
    app.cfg.device_model = 5;
    type(tabs().txtTeeth, QStringLiteral("40"));
    EXPECT_EQ(received(), Strings{"206=40"});
    EXPECT_EQ(tabs().txtPrescaler->text(), QStringLiteral("1"));
}

TEST_F(PidParams, PageKeysAndWheelStep)
{
    // PageDown raises the target by one rpm step (2500 to 2600); PageUp lowers the brake from 2
    // but stops at 0 instead of going negative.
    show(CTRL_PID_REF, 2500);
    press(tabs().txtRPM, Qt::Key_PageDown);
    EXPECT_EQ(received(), Strings{"210=2600"});
    EXPECT_EQ(tabs().txtRPM->text(), QStringLiteral("2600"));

    show(CTRL_BRAKE, 2);
    press(tabs().txtBrake, Qt::Key_PageUp);
    EXPECT_EQ(received(), Strings{"194=0"});
    EXPECT_EQ(tabs().txtBrake->text(), QStringLiteral("0.0"));

    show(CTRL_RAMP_RATE, 50);
    // A rotation of -120 lowers by one step; the ramp is signed, so 50 becomes -50, while the page
    // key on the same field is held at 0.
    tabs().WheelStep(tabs().txtRAMP, -120);
    EXPECT_EQ(received(), Strings{"193=-50"}) << "the wheel passes 0";
    show(CTRL_RAMP_RATE, 50);
    press(tabs().txtRAMP, Qt::Key_PageUp);
    EXPECT_EQ(received(), Strings{"193=0"}) << "the page key stops at 0";

    // invert_pgup swaps the page keys, so PageUp now raises.
    app.cfg.invert_pgup = 1;
    show(CTRL_PID_REF, 2500);
    press(tabs().txtRPM, Qt::Key_PageUp);
    EXPECT_EQ(received(), Strings{"210=2600"}) << "inverted: PageUp raises";

    // These three fields take no step from page keys or wheel: their text stays as set and nothing
    // is sent.
    for (QLineEdit *f : {tabs().TxtPr, tabs().txtBrakeOffset, tabs().txtConfigId}) {
        f->setText(QStringLiteral("3"));
        press(f, Qt::Key_PageUp);
        tabs().WheelStep(f, 120);
        EXPECT_EQ(f->text(), QStringLiteral("3"));
        EXPECT_EQ(received(), Strings{});
    }
}

TEST_F(PidParams, SteppedValuesStopAtWhatTheKeyHolds)
{
    struct Case {
        QLineEdit *PidParamTabs::*field;
        int key;
        float before;
        int rotation; // 0: the raising page key
        float value;
        const char *shown;
    } cases[] = {
        {&PidParamTabs::txtRPM, CTRL_PID_REF, 16300, 0, 16383, "16383"},
        {&PidParamTabs::txtRPM, CTRL_PID_REF, 16383.5f, 120, 16383, "16383"},
        {&PidParamTabs::txtMINRPM, CTRL_MIN_RPM, 16350, 0, 16383, "16383"},
        {&PidParamTabs::txtRAMP, CTRL_RAMP_RATE, -16300, -120, -16383, "-16383"},
        {&PidParamTabs::txtP, CTRL_KP, 126.95f, 0, 127, "127.00"},
        {&PidParamTabs::txtBrake, CTRL_BRAKE, 98, 120, 100, "100.0"},
    };
    // Every step is cut to the key's top: 16300 plus one step gives 16383, not 16400, a shown
    // 16383.5 wheeled up sends 16383, and a negative rotation holds the ramp at -16383.
    for (const Case &c : cases) {
        show(c.key, c.before);
        QLineEdit *field = tabs().*c.field;
        if (c.rotation == 0) {
            press(field, Qt::Key_PageDown);
        } else {
            // Focus is moved away first, so the wheel step is checked without the field holding
            // focus.
            focusAway();
            tabs().WheelStep(field, c.rotation);
        }
        EXPECT_EQ(received(), Strings{onWire(c.key, c.value)}) << c.key << " " << c.before;
        EXPECT_EQ(field->text(), QString::fromLatin1(c.shown)) << c.key << " " << c.before;
    }
}

TEST_F(PidParams, WheelStepsTheFieldUnderThePointer)
{
    show(CTRL_PID_REF, 2500);
    focusAway();
    QLineEdit *f = tabs().txtRPM;
    int keys = 0, rotation = -120;
    // mousewheel takes screen coordinates, so a point three pixels inside the field is mapped to
    // global; the field under it takes focus and drops one step, 2500 to 2400.
    QPoint at = f->mapToGlobal(QPoint(3, 3));
    w->mousewheel(keys, rotation, at.rx(), at.ry());
    EXPECT_TRUE(f->hasFocus());
    EXPECT_EQ(received(), Strings{"210=2400"});
    // The same rotation over the RPM picture must send nothing.
    at = w->picRPM->mapToGlobal(QPoint(100, 100));
    w->mousewheel(keys, rotation, at.rx(), at.ry());
    EXPECT_EQ(received(), Strings{}) << "a picture is passed over";
}

TEST_F(PidParams, RpmStepKeepsAtLeast100WhenSteppedButTakesATypedValue)
{
    // Stepping the rpm step up from 100 keeps 100, while a typed 20 is stored; neither one writes
    // to the controller.
    tabs().txtRPMStep->setText(QStringLiteral("100"));
    press(tabs().txtRPMStep, Qt::Key_PageUp);
    EXPECT_EQ(app.cfg.pid_rpm_step, 100);
    EXPECT_EQ(tabs().txtRPMStep->text(), QStringLiteral("100"));
    type(tabs().txtRPMStep, QStringLiteral("20"));
    EXPECT_EQ(app.cfg.pid_rpm_step, 20);
    EXPECT_EQ(received(), Strings{});
}

// The step box holds a whole step of 1 to 32767 rpm: a step it does not
// hold is not taken, the box shows the one in force, and the brake keys
// step the target as before.
TEST_F(PidParams, RpmStepBoxRefusesAStepItDoesNotHold)
{
    type(tabs().txtRPMStep, QStringLiteral("500"));
    ASSERT_EQ(app.cfg.pid_rpm_step, 500);
    // "250.5" is refused for not being whole and "40000" for passing 32767; each time the box
    // shows 500 again.
    for (const char *typed : {"-500", "0", "250.5", "40000"}) {
        SCOPED_TRACE(typed);
        type(tabs().txtRPMStep, QString::fromLatin1(typed));
        EXPECT_EQ(app.cfg.pid_rpm_step, 500);
        EXPECT_EQ(tabs().txtRPMStep->text(), QStringLiteral("500"));
    }
    // With the target set locally to 3000, the brake key lowers it by the kept step of 500, to
    // 2500.
    link.SetParamLocal(CTRL_PID_REF, 3000);
    clock.advance(200);
    link.BrakeKeyControl(33);
    EXPECT_EQ(received(), Strings{"210=2500"}) << "Page Up lowers the target";
}

TEST_F(PidParams, ModeButtonsSendTheModeAndTheSteadyTarget)
{
    // A mode button sends the mode on key 205 and then the current target on key 210; focus then
    // goes to txtRPM for mode 1 and txtBrake for mode 4.
    show(CTRL_PID_REF, 3000);
    focusAway();
    tabs().optModo[1]->click();
    EXPECT_EQ(received(), (Strings{"205=1", "210=3000"}));
    EXPECT_TRUE(tabs().txtRPM->hasFocus());
    tabs().optModo[4]->click();
    // The target field loses the focus and is taken again.
    EXPECT_EQ(received(), (Strings{"205=4", "210=3000"}));
    EXPECT_TRUE(tabs().txtBrake->hasFocus());
}

TEST_F(PidParams, OptionsWordShownAndSent)
{
    // 291 is 0x123, bits 0, 1, 5 and 8: boxes 1 and 5 are checked, box 3 is not, and the PWM list
    // shows x2; 1024 shows x1. Showing the word sends nothing.
    show(CTRL_KVX_OPTIONS, 291);
    EXPECT_TRUE(tabs().chkOptions[1]->isChecked());
    EXPECT_FALSE(tabs().chkOptions[3]->isChecked());
    EXPECT_TRUE(tabs().chkOptions[5]->isChecked());
    EXPECT_EQ(tabs().cmbPWM->currentText(), QStringLiteral("x2"));
    show(CTRL_KVX_OPTIONS, 1024);
    EXPECT_EQ(tabs().cmbPWM->currentText(), QStringLiteral("x1"));
    EXPECT_EQ(received(), Strings{});

    // With 0x8123 reported, choosing PWM entry 3 sends 0x0323 and clicking box 3 sends 0x012B
    // (0x0123 plus bit 3); bit 15 is absent from the sent word in both cases.
    show(CTRL_KVX_OPTIONS, 0x8123);
    tabs().cmbPWM->setCurrentIndex(3);
    emit tabs().cmbPWM->activated(3);
    EXPECT_EQ(received(), Strings{"252=" + std::to_string(0x0323)});
    // A reported word with bit 15 set keeps its other bits on a click.
    show(CTRL_KVX_OPTIONS, 0x8123);
    tabs().chkOptions[3]->click();
    EXPECT_EQ(received(), Strings{"252=" + std::to_string(0x012B)});
}

TEST_F(PidParams, StepTestThresholdsTakeOnlyValuesAboveZero)
{
    struct Case {
        QLineEdit *PidParamTabs::*field;
        float StepTestSettings::*value;
        const char *typed;
        float kept;
        const char *shown;
    } cases[] = {
        {&PidParamTabs::txtStepTestCellThreshold, &StepTestSettings::step_cell_threshold, "0", 20,
         "20"},
        {&PidParamTabs::txtStepTestCellThreshold, &StepTestSettings::step_cell_threshold, "15",
         15, "15"},
        {&PidParamTabs::txtStepTestRpmThreshold, &StepTestSettings::step_rpm_threshold, "-150",
         200, "200"},
        {&PidParamTabs::txtStepTestRpmThreshold, &StepTestSettings::step_rpm_threshold, "150", 150,
         "150"},
        {&PidParamTabs::txtStepTestRecTime, &StepTestSettings::step_rec_time, "-2", 0, "0"},
        {&PidParamTabs::txtStepTestRecTime, &StepTestSettings::step_rec_time, "2", 2, "2"},
    };
    // A threshold of zero or below is refused and the value already held (20, 200) is shown again;
    // the record time instead clamps -2 to 0.
    for (const Case &c : cases) {
        type(tabs().*c.field, QString::fromLatin1(c.typed));
        EXPECT_FLOAT_EQ(stepTest.*c.value, c.kept) << c.typed;
        EXPECT_EQ((tabs().*c.field)->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(PidParams, ClearAndRecall)
{
    show(CTRL_MODE, 2);
    show(CTRL_KP, 1);
    stepTest.step_filter = 30;
    // Clear puts the mode back on button 0 and empties the fields, step test ones included,
    // without touching the shared stepTest values.
    w->Clear();
    EXPECT_TRUE(tabs().optModo[0]->isChecked());
    EXPECT_EQ(tabs().txtP->text(), QString());
    EXPECT_EQ(tabs().txtStepTestFilter->text(), QString());
    EXPECT_EQ(stepTest.step_filter, 30) << "the shared values stay";
    // Validating an empty field writes a value back: the filter takes 5 and stores it in stepTest,
    // and the record time takes 0.
    tabs().Validate(tabs().txtStepTestFilter);
    tabs().Validate(tabs().txtStepTestRecTime);
    EXPECT_EQ(tabs().txtStepTestFilter->text(), QStringLiteral("5"));
    EXPECT_EQ(stepTest.step_filter, 5);
    EXPECT_FLOAT_EQ(stepTest.step_rec_time, 0);

    tabs().txtP->setText(QStringLiteral("9"));
    tabs().txtP->setFocus();
    // Drains earlier writes, so the check below sees only what F5 sends.
    received();
    // F5 in a parameter field empties it, sets the air speed field to 0 and the step box to the
    // configured step, and sends one "&" request; run(100) then lets the simulator answer with a
    // frame that refills the fields.
    QTest::keyClick(tabs().txtP, Qt::Key_F5);
    EXPECT_EQ(tabs().txtP->text(), QString()) << "emptied until the controller answers";
    EXPECT_EQ(tabs().txtAirSpeedTest->text(), QStringLiteral("0"));
    EXPECT_EQ(tabs().txtRPMStep->text(), QString::number(app.cfg.pid_rpm_step));
    EXPECT_EQ(received(), Strings{"&"});
    run(100);
    EXPECT_FALSE(tabs().txtP->text().isEmpty()) << "the controller's frame fills the fields";
}

} // namespace
} // namespace kv::devicelink::test
