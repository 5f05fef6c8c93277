// The message window: the automatic start's arming and press points, its
// panels, its keys and its check boxes.
#include "RunFixture.h"

#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/run/frmMessage.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace kv::run::test
{
namespace
{

// One reading against a start of 6000 and a stop of 9000: the inputs, then the arm and press the
// call must return.
struct StepCase {
    std::int32_t value;
    std::int32_t stopmode;
    bool rpm;
    bool armed;
    bool arm;
    bool press;
};

// Each pair straddles one edge. In rpm mode, 5899 arms but 5950 does not, and armed, 5999 presses
// but 5998 does not. In speed mode, the margin of 5 puts the edge between 5994 and 5996. With
// stopmode 2, arming needs more than 9100 and pressing needs 8999 or less.
TEST(AutoStartStep, ArmsBelowTheMarginAndPressesThroughTheStartValue)
{
    // Start 6000, stop 9000.
    const StepCase cases[] = {
        {5950, 0, true, false, false, false},  {5899, 0, true, false, true, false},
        {5998, 0, true, true, false, false},   {5999, 0, true, true, false, true},
        {6500, 0, true, false, false, false},  {5994, 0, false, false, true, false},
        {5996, 0, false, false, false, false}, {5999, 0, false, true, false, true},
        {9101, 2, true, false, true, false},   {9100, 2, true, false, false, false},
        {8999, 2, true, true, false, true},    {9000, 2, true, true, false, false},
    };
    for (const StepCase &c : cases) {
        const AutoStartStep s = autoStartStep(c.value, 6000, 9000, c.stopmode, c.rpm, c.armed);
        EXPECT_EQ(s.arm, c.arm) << c.value << " mode " << c.stopmode << " rpm " << c.rpm;
        EXPECT_EQ(s.press, c.press) << c.value << " mode " << c.stopmode << " rpm " << c.rpm;
    }
}

class AutoStart : public RunTest
{
protected:
    AutoStart()
    {
        // A start value of 0 lets the tests see vermensaje's default of 6000, and automode 1 makes
        // the unit label "RPM".
        app().cfg.automatic_start = 1;
        app().cfg.auto_rpm_start = 0;
        app().cfg.automode = 1;
        connected();
        run().ButtonPressed(); // arms
        connected();
        clock.advance(1000);
        run().ButtonPressed(); // opens the panel
    }
    // Valid only once the constructor's second press has created the window.
    frmMessage &panel() { return *run().messageWindow(); }
    // One live reading handed to the open panel through RunControl, as its periodic update would
    // hand it.
    void at(std::int32_t rpm)
    {
        state().live.auto_value = rpm;
        clock.advance(600);
        run().actualizarMensaje();
    }
};

TEST_F(AutoStart, PanelArmsBelowTheStartValueAndItsPressStartsTheTest)
{
    ASSERT_NE(run().messageWindow(), nullptr);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_TRUE(panel().fraMensaje[2]->isVisibleTo(&panel()));
    EXPECT_EQ(program.gauges->env.shared.message_panel, 2);
    EXPECT_EQ(app().cfg.auto_rpm_start, 6000) << "0 becomes 6000";
    EXPECT_EQ(panel().lblRpm->text(), "RPM");
    EXPECT_EQ(panel().semaforoColour(), frmMessage::kRed);
    EXPECT_FALSE(state().run.test_running);

    // 6500 is past the press point, but the panel is not armed yet.
    at(6500);
    EXPECT_FALSE(state().run.test_running) << "never pressed before arming";
    // 5800 is below 6000 less the rpm margin of 100, so it arms and turns the light green.
    at(5800);
    EXPECT_EQ(panel().semaforoColour(), frmMessage::kGreen);
    EXPECT_EQ(panel().txtActual->text(), "5800");
    // 6100 is at least 5999 with the panel armed, so the start button is pressed.
    at(6100);
    EXPECT_TRUE(state().run.test_running);
    EXPECT_FALSE(run().autostart_shown);
    EXPECT_FALSE(panel().isVisible()) << "the start closes the panel";
    EXPECT_EQ(program.gauges->env.shared.message_panel, 0);
    run().EndOfTest();
}

TEST_F(AutoStart, EscLeavesThePanelAndTheNextPressOpensItAgain)
{
    // Esc closes, and so hides, the window; the next press finds it hidden and RunControl builds a
    // fresh one.
    QTest::keyClick(&panel(), Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(run().autostart_shown);
    EXPECT_TRUE(program.gauges->env.shared.gauges_only);
    EXPECT_FALSE(state().run.test_running);
    clock.advance(1000);
    connected();
    run().ButtonPressed();
    ASSERT_NE(run().messageWindow(), nullptr);
    EXPECT_TRUE(panel().isVisible());
    EXPECT_FALSE(state().run.test_running);
    clock.advance(600);
    // F5 reaches keyPressEvent, which calls the same start-button handler as an armed press.
    QTest::keyClick(&panel(), Qt::Key_F5);
    EXPECT_TRUE(state().run.test_running) << "F5 in the panel is the start button";
    run().EndOfTest();
}

TEST_F(AutoStart, DisableBoxSwitchesTheAutomaticStartOff)
{
    panel().chkDesactivar->click();
    EXPECT_EQ(app().cfg.automatic_start, 0);
}

TEST_F(RunTest, TheMessagesOfBothPanelsComeFromTheLanguage)
{
    // Set before the first vermensaje, because the window translates its labels once, when it is
    // built.
    app().lang.lang_text[56] = QStringLiteral("Below the RPM shown, accelerate fully.");
    app().lang.lang_text[57] = QStringLiteral("Warm up the engine.");
    app().lang.lang_text[195] = QStringLiteral("Accelerate fully now!");
    app().cfg.automatic_start = 0;
    run().vermensaje(2);
    frmMessage &m = *run().messageWindow();
    EXPECT_EQ(m.Label1->text(), QStringLiteral("Warm up the engine."));
    EXPECT_EQ(m.lblMensaje->text(), QStringLiteral("Below the RPM shown, accelerate fully."));
    // The same window now replaces the label with entry 195.
    app().cfg.automatic_start = 1;
    run().vermensaje(2);
    EXPECT_EQ(m.lblMensaje->text(), QStringLiteral("Accelerate fully now!"));
}

TEST_F(RunTest, WarmUpPanelShowsOnlyWhileSwitchedOnAndClosesItself)
{
    // With warm-up off, the window is still created, but never shown.
    app().cfg.warmup = 0;
    run().vermensaje(1);
    EXPECT_FALSE(run().messageWindow()->isVisible());
    app().cfg.warmup = 1;
    run().vermensaje(1);
    frmMessage &m = *run().messageWindow();
    EXPECT_TRUE(m.isVisible());
    EXPECT_TRUE(m.Timer1->isActive());
    EXPECT_EQ(m.Timer1->interval(), 5000);
    // The click alone sets warmup to 0; the reset to 1 checks that closing with the box checked
    // clears it again.
    m.chkMensaje->click();
    EXPECT_EQ(app().cfg.warmup, 0);
    app().cfg.warmup = 1;
    // Calls the tick directly instead of waiting the 5 s interval.
    m.Timer1_Timer();
    EXPECT_FALSE(m.isVisible());
    EXPECT_EQ(app().cfg.warmup, 0) << "closed with the box checked";
}

} // namespace
} // namespace kv::run::test
