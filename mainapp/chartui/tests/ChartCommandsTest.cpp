// The chart commands of the main window: zoom, X-axis tabs and their keys,
// negative values, group colours and the cut mode.
#include "ChartUiFixture.h"

#include "platform/MonoClock.h"

#include <QPushButton>
#include <QTabBar>

namespace kv::chartui::test
{
namespace
{

// Key codes as the window's key handler receives them: left and right arrow, and the keypad plus
// and minus keys.
constexpr int VK_LEFT = 37, VK_RIGHT = 39, VK_ADD = 107, VK_SUBTRACT = 109;
// Modifier value passed as Form_KeyDown's shift argument; the tab test expects arrows to switch
// tabs only with it, and a plain arrow (shift 0) to leave the tab alone.
constexpr int kCtrl = 2;

class ChartCommandsTest : public ChartUiTest
{
protected:
    ChartCommandsTest()
    {
        // Each ActualizaTodo call's argument is recorded, so the tab test can check that each tab
        // switch asks for exactly one refresh, with recalculate false.
        w().hooks.ActualizaTodo = [this](bool recalculate) { todo << recalculate; };
    }
    // A key press goes straight to the window's handler, with no Qt key event involved.
    void key(int code, int shift = 0) { w().Form_KeyDown(code, shift); }
    // The 1-based tab number: optX index 0 reads as 1, so {2, 3, 1} counts tabs as the operator
    // does.
    int tab() const { return program.window->optX->currentIndex() + 1; }
    QAction *cortar() { return w().toolButtons.value("cortar"); }
    // The test being asked about becomes the chart's selected test (testsel), and it counts as
    // hidden when its TD_Visible reads 0.
    bool hidden(std::int16_t test)
    {
        chart().setTestsel(test);
        return chart().Test(TD_Visible).toInt() == 0;
    }

    // The tests advance this by 150 between presses to space them past the tenth-of-a-second
    // limit, and by 50 to make a repeat that falls within it.
    kv::platform::TestClock clock;
    QList<bool> todo;
};

// Zoom doubles and halves within 1..32: from 1, five plus presses go 2, 4, 8, 16, 32, and the
// zoom-in button at 32 stays at 32.
TEST_F(ChartCommandsTest, ZoomKeysAndButtonsStayWithinOneAnd32)
{
    chart().setScroll(5);
    // At zoom 1 minus cannot go lower, yet the scroll of 5 is still expected back at 0.
    key(VK_SUBTRACT);
    EXPECT_EQ(chart().zoom(), 1.0f);
    EXPECT_EQ(chart().scroll(), 0.0f);
    for (int i = 0; i < 5; ++i)
        key(VK_ADD);
    EXPECT_EQ(chart().zoom(), 32.0f);
    QAction *in = w().toolButtons.value("zoommas"), *out = w().toolButtons.value("zoommenos");
    ASSERT_TRUE(in->isEnabled() && out->isEnabled());
    in->trigger();
    EXPECT_EQ(chart().zoom(), 32.0f);
    out->trigger();
    EXPECT_EQ(chart().zoom(), 16.0f);

    chart().setScroll(3);
    chart().setScrollY(2);
    // ResetZoom is expected to clear the zoom and both scroll positions.
    w().hooks.ResetZoom();
    EXPECT_EQ(chart().zoom(), 1.0f);
    EXPECT_EQ(chart().scroll(), 0.0f);
    EXPECT_EQ(chart().ScrollY(), 0.0f);
}

TEST_F(ChartCommandsTest, CtrlArrowsCycleTheXAxisTabsOncePerTenthOfASecond)
{
    // Starting from tab 1, Ctrl+Left steps forward and wraps (2, 3, 1), and the chart mode follows
    // as index 0, 1, 2.
    w().optX->setCurrentIndex(0);
    todo.clear();
    QList<int> tabs, modes;
    for (int i = 0; i < 3; ++i) {
        clock.advance(150);
        key(VK_LEFT, kCtrl);
        tabs << tab();
        modes << chart().mode();
    }
    EXPECT_EQ(tabs, (QList<int>{2, 3, 1})) << "time, speed, engine speed, time";
    EXPECT_EQ(modes, (QList<int>{1, 2, 0}));
    EXPECT_EQ(todo, (QList<bool>{false, false, false}));
    // The stored selection matches the 1-based tab the loop ended on.
    EXPECT_EQ(app().frmMain.optX_selected, 1);

    tabs.clear();
    // From tab 1, Ctrl+Right steps backward and wraps: 3, 2, 1.
    for (int i = 0; i < 3; ++i) {
        clock.advance(150);
        key(VK_RIGHT, kCtrl);
        tabs << tab();
    }
    EXPECT_EQ(tabs, (QList<int>{3, 2, 1}));

    clock.advance(150);
    key(VK_LEFT, kCtrl);
    clock.advance(50);
    key(VK_LEFT, kCtrl); // a repeat within 0.1 s
    EXPECT_EQ(tab(), 2);
    clock.advance(150);
    key(VK_LEFT); // no Ctrl
    EXPECT_EQ(tab(), 2);
}

TEST_F(ChartCommandsTest, HideNegativeAndGroupColoursToggle)
{
    QAction *entry = w().menus.mnHideNegative;
    ASSERT_TRUE(entry->isEnabled());
    const int before = chart().HideNegative();
    entry->trigger();
    EXPECT_EQ(chart().HideNegative() != 0, before == 0);
    EXPECT_EQ(entry->isChecked(), chart().HideNegative() != 0);
    entry->trigger();
    // After two toggles HideNegative is expected as 0 or 1, so a starting value of, say, 3 comes
    // back as 1.
    EXPECT_EQ(chart().HideNegative(), before != 0 ? 1 : 0);
    EXPECT_EQ(entry->isChecked(), before != 0);

    int colours = 0;
    w().hooks.ActualizaColoresEnsayos = [&] { ++colours; };
    // Group colours start at 0, so the first click sets 1 and the light-blue button, and the
    // second click clears both; each click calls the hook once.
    chart().setGroupChannelColors(0);
    ASSERT_TRUE(w().cmdGroupColors->isEnabled());
    w().cmdGroupColors->click();
    EXPECT_EQ(chart().GroupChannelColors(), 1);
    EXPECT_EQ(w().cmdGroupColors->palette().color(QPalette::Button), QColor(160, 160, 255));
    w().cmdGroupColors->click();
    EXPECT_EQ(chart().GroupChannelColors(), 0);
    EXPECT_EQ(colours, 2);
}

TEST_F(ChartCommandsTest, CutModeShowsOnlyTheCurrentTestOnTheTimeAxis)
{
    ASSERT_TRUE(cortar()->isEnabled());
    cortar()->trigger();
    EXPECT_FALSE(w().cut_mode) << "no test loaded";
    EXPECT_FALSE(cortar()->isChecked());

    // loadTest puts the newest test at index 0, so RUN3 is test 0, RUN2 is test 1 and RUN1 is test
    // 2.
    for (const char *name : {"RUN1", "RUN2", "RUN3"})
        loadTest(name, {48, 50});
    chart().setTestSelCUR(1);
    w().optX->setCurrentIndex(2);
    // With RUN2 (test 1) current and tab 3 shown, cut mode is expected to switch to tab 1, hide
    // tests 0 and 2, and put the grid on row 2 (test index + 1).
    cortar()->trigger();
    EXPECT_TRUE(w().cut_mode);
    EXPECT_TRUE(cortar()->isChecked());
    EXPECT_EQ(tab(), 1);
    EXPECT_TRUE(hidden(0));
    EXPECT_FALSE(hidden(1));
    EXPECT_TRUE(hidden(2));
    EXPECT_EQ(w().tests.Row(), 2);

    cortar()->trigger(); // again: released, the others stay hidden
    EXPECT_FALSE(w().cut_mode);
    EXPECT_FALSE(cortar()->isChecked());
    EXPECT_TRUE(hidden(0));
    EXPECT_TRUE(hidden(2));
}

TEST_F(ChartCommandsTest, ALeftPressInCutModeCutsOnceAndATabClickEndsIt)
{
    int cuts = 0;
    w().hooks.CortarTest = [&] { ++cuts; };
    loadTest("RUN1", {48, 50});
    cortar()->trigger();
    // A left press (button 1) inside the plot at x 100, y 20 performs one cut and leaves cut mode.
    emit chart().MouseDown(1, 0, 100, 20);
    EXPECT_EQ(cuts, 1);
    EXPECT_FALSE(w().cut_mode);
    emit chart().MouseDown(1, 0, 100, 20);
    EXPECT_EQ(cuts, 1) << "the cut mode ended";

    cortar()->trigger();
    // Changing the X tab while in cut mode is expected to end it and uncheck the button.
    w().optX->setCurrentIndex(1);
    EXPECT_FALSE(w().cut_mode);
    EXPECT_FALSE(cortar()->isChecked());
}

// A run that records never has its test cut from the chart.
TEST_F(ChartCommandsTest, NoCutWhileATestRuns)
{
    int cuts = 0;
    w().hooks.CortarTest = [&] { ++cuts; };
    loadTest("RUN1", {48, 50});
    loadTest("RUN2", {48, 50});
    cortar()->trigger();
    ASSERT_TRUE(w().cut_mode);
    // The run starts after cut mode was entered, so the press is expected to end the mode without
    // cutting.
    program.link.state.run.test_running = true; // a run started meanwhile
    emit chart().MouseDown(1, 0, 100, 20);
    EXPECT_EQ(cuts, 0);
    EXPECT_FALSE(w().cut_mode);

    chart().setTestsel(1);
    chart().setTest(TD_Visible, 1);
    // Test 1 is made visible first, so the later check shows that a refused cut mode hides
    // nothing.
    cortar()->trigger();
    EXPECT_FALSE(w().cut_mode) << "no cut mode during a run";
    EXPECT_FALSE(cortar()->isChecked());
    EXPECT_FALSE(hidden(1)) << "no test hidden";
    program.link.state.run.test_running = false;
}

} // namespace
} // namespace kv::chartui::test
