// The chart's mouse events in the main window: the cursor read-out, the
// pointer, the cursor freeze and the two right-button pop-up menus.
#include "ChartUiFixture.h"

#include "mainapp/mainwindow/StatusPanels.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace kv::chartui::test
{
namespace
{

// Button values as passed to the chart's mouse signals; each is a separate bit.
constexpr short kLeft = 1, kRight = 2, kMiddle = 4;

class ChartEventsTest : public ChartUiTest
{
protected:
    // Every test starts with these six codes marked AVAIL_HW, before any test is loaded.
    ChartEventsTest() { deliver({48, 49, 50, 51, 60, 65}); }
    QString panel(const char *key) const { return program.window->estado->text(key); }
    // A press 10 pixels right of ox(), inside the plot, is expected to open the pop-up of tests
    // and channels.
    void rightClickPlot() { emit chart().MouseDown(kRight, 0, chart().ox() + 10, 20); }
    // A press one pixel left of ox(), over the axes, is expected to open the pop-up of scales.
    void rightClickAxis() { emit chart().MouseDown(kRight, 0, chart().ox() - 1, 20); }
};

TEST_F(ChartEventsTest, CursorReadOutAndHandPointer)
{
    emit chart().MouseMove(0, 0, 10, 10);
    EXPECT_TRUE(panel("channel").isEmpty()) << "no test loaded: nothing";

    const std::int16_t g = chart().FindGch(50);
    // Channel 50 is renamed and given one decimal, so the value 131.47 is expected to read "131.5
    // HP".
    chart().setGch(g, chname, "Power");
    chart().setGch(g, chunit, "HP");
    chart().setGch(g, chdecs, 1);
    loadTest("RUN1", {48, 50});
    chart().setSelKey(50);
    chart().setCurValueY(131.47f);
    chart().setCurValueX(5000);
    chart().setXname("RPM");
    // A sample_rate of 0 is expected to become 50 once the cursor moves over a loaded test.
    app().cfg.sample_rate = 0;
    emit chart().MouseMove(0, 0, 10, 10);
    EXPECT_EQ(panel("channel"), "Power= 131.5 HP");
    EXPECT_EQ(panel("x_val"), "RPM= 5000.0");
    EXPECT_EQ(panel("name"), "RUN1");
    EXPECT_EQ(app().cfg.sample_rate, 50);
    EXPECT_FALSE(w().testAttribute(Qt::WA_SetCursor));

    // Moving with the left button down counts as panning: the closed hand shows until the button
    // is released.
    emit chart().MouseMove(kLeft, 0, 12, 10); // panning
    EXPECT_EQ(w().cursor().shape(), Qt::ClosedHandCursor);
    emit chart().MouseUp(kLeft, 0, 12, 10);
    EXPECT_EQ(w().cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ChartEventsTest, MiddleButtonFreezesTheCursor)
{
    // The middle button toggles BlockTracking 0 → 1 → 0, but only while a test is loaded.
    emit chart().MouseDown(kMiddle, 0, 10, 10);
    EXPECT_EQ(chart().BlockTracking(), 0) << "no test loaded";
    loadTest("RUN1", {50});
    emit chart().MouseDown(kMiddle, 0, 10, 10);
    EXPECT_EQ(chart().BlockTracking(), 1);
    emit chart().MouseDown(kMiddle, 0, 10, 10);
    EXPECT_EQ(chart().BlockTracking(), 0);
}

TEST_F(ChartEventsTest, LeftPressAndReleaseFollowTheCurrentTest)
{
    loadTest("RUN1", {50});
    loadTest("RUN2", {50});
    int refreshed = 0;
    w().hooks.ActualizaVentanas = [&] { ++refreshed; };
    chart().setTestSelCUR(1);
    // Press and release each move the grid to the current test's row (index + 1) and call
    // ActualizaVentanas, so the count is 2.
    emit chart().MouseDown(kLeft, 0, 50, 20);
    EXPECT_EQ(w().tests.Row(), 2);
    chart().setTestSelCUR(0);
    emit chart().MouseUp(kLeft, 0, 50, 20);
    EXPECT_EQ(w().tests.Row(), 1);
    EXPECT_EQ(refreshed, 2);
}

TEST_F(ChartEventsTest, AxisPopUpListsScalesAndShowsAHiddenChannel)
{
    rightClickAxis();
    EXPECT_EQ(popups, 0) << "no test loaded";
    loadTest("RUN1", {50, 65});
    ui->UpdateVisibleChannels();
    ui->LoadChannelListCtrl();
    chart().setGch(chart().FindGch(65), chscale_visible, 0);
    chart().setGch(chart().FindGch(50), chscale_visible, 1);
    chart().setGch(chart().FindGch(200), chavailable, AVAIL_HW); // code 128 and up: never

    // Channel 65 has its scale hidden, so choosing it is expected to show its scale, make it
    // visible, set its view to 1, select it and tick it in the channel list.
    pick = nameOf(65);
    rightClickAxis();
    ASSERT_EQ(popups, 1);
    // Scale items carry chscale_visible as their tick; 60 (available) and 200 (AVAIL_HW) are
    // expected to be absent.
    const QList<MenuEntry> expected = {
        {nameOf(48), scaleShown(48) != 0}, {nameOf(49), scaleShown(49) != 0}, {nameOf(50), true},
        {nameOf(51), scaleShown(51) != 0}, {nameOf(53), scaleShown(53) != 0}, {nameOf(65), false}};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(w().menus.mnTestTitle->isVisible());
    EXPECT_EQ(w().menus.mnChTitle->text(), app().lang_text(215));

    EXPECT_EQ(scaleShown(65), 1);
    EXPECT_NE(visible(65), 0);
    EXPECT_EQ(view(65), 1);
    EXPECT_EQ(chart().SelKey(), 65);
    EXPECT_TRUE(ticked().contains(nameOf(65))) << "the channel list follows";

    chart().setSelKey(50);
    // With pick still 65, now ticked, the click only hides its scale; the channel stays visible
    // and the selection stays at 50.
    rightClickAxis(); // again: only the scale hides
    EXPECT_EQ(scaleShown(65), 0);
    EXPECT_NE(visible(65), 0);
    EXPECT_EQ(chart().SelKey(), 50);
    // Six items again shows that the previous items were removed before the menu was rebuilt.
    EXPECT_EQ(ui->mnPopupCanal().size(), 6) << "the previous items were removed";
}

TEST_F(ChartEventsTest, ChartPopUpListsTestsAndTheCurrentTestsChannels)
{
    loadTest("RUN1", {48, 50, 60});
    loadTest("RUN2", {50, 65});
    // RUN2 was loaded last, so it is test 0 and RUN1 is test 1; the menu lists tests in that order
    // with the current one ticked.
    chart().setTestSelCUR(1); // RUN1
    chart().setSelKey(50);
    QList<int> selected;
    w().hooks.SelectTest = [&](int t) {
        selected << t;
        chart().setTestSelCUR(std::int16_t(t));
    };

    pick = "RUN2";
    view(48) = 1; // shown, as the channel list ticks it
    view(50) = 0;
    // Picking RUN2 is expected to call SelectTest(0) and move the grid to row 1.
    rightClickPlot();
    ASSERT_EQ(popups, 1);
    const QList<MenuEntry> expected = {
        {"RUN2", false}, {"RUN1", true}, {nameOf(48), true}, {nameOf(50), false}};
    EXPECT_EQ(shown, expected) << "internal 60 left out; ticks as in the channel list";
    EXPECT_EQ(cursorChannel, nameOf(50)) << "the cursor's channel stands out";
    EXPECT_TRUE(w().menus.mnTestTitle->isVisible());
    EXPECT_EQ(w().menus.mnChTitle->text(), app().lang_text(128));
    EXPECT_EQ(selected, QList<int>{0});
    EXPECT_EQ(w().tests.Row(), 1);

    // A hidden channel chosen: selected in every test and drawn.
    ui->UpdateVisibleChannels();
    EXPECT_EQ(visible(65), 0);
    // Picking a channel that is not drawn selects it as the cursor channel and shows it.
    pick = nameOf(65);
    rightClickPlot();
    EXPECT_EQ(chart().SelKey(), 65);
    EXPECT_NE(visible(65), 0);
    EXPECT_EQ(view(65), 1);
    EXPECT_TRUE(ticked().contains(nameOf(65)));
}

TEST_F(ChartEventsTest, ThePopUpIsARealMenuAtTheMouse)
{
    loadTest("RUN1", {50});
    loadTest("RUN2", {50});
    chart().setTestSelCUR(0);
    // The menu is opened with exec at the mouse position instead of through the fixture's picker.
    ui->popupMenu = [](QMenu *menu) { menu->exec(QCursor::pos()); };
    QList<int> selected;
    w().hooks.SelectTest = [&](int t) { selected << t; };
    QStringList offered;
    // The zero-delay timer fires inside exec's own event loop, once the menu is the active pop-up;
    // closing the menu lets exec and mouseClick return.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction *a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                offered << a->text();
        for (QAction *a : menu->actions())
            if (a->text() == "RUN1")
                a->trigger();
        menu->close();
    });
    // The window is shown first so that the click lands on a visible chart.
    w().show();
    QTest::mouseClick(&chart(), Qt::RightButton, {}, QPoint(chart().ox() + 20, 20));
    EXPECT_TRUE(offered.contains("RUN2"));
    EXPECT_TRUE(offered.contains("RUN1"));
    // RUN1 is test 1, so choosing it is expected to call SelectTest(1).
    EXPECT_EQ(selected, QList<int>{1});
}

// While a run records, choosing tests and channels in the pop-up leaves the
// samples going into the running test.
TEST_F(ChartEventsTest, PopUpsNeverMoveTheRecordingTarget)
{
    loadTest("OLD", {48, 65});
    // RUNNING was loaded last, so it is test 0 and becomes the running test; OLD is test 1.
    loadTest("RUNNING", {48, 65});
    auto &run = program.link.state.run;
    run.test_running = true;
    run.running_test = chart().model().loadedTest(0);
    // The hook moves both the current test and testsel, so the pop-ups really put OLD on screen.
    w().hooks.SelectTest = [&](int t) {
        chart().setTestSelCUR(std::int16_t(t));
        chart().setTestsel(std::int16_t(t));
    };
    chart().setTestSelCUR(1);
    pick = "OLD";
    rightClickPlot();
    pick = nameOf(65);
    rightClickPlot();
    rightClickAxis();
    ASSERT_EQ(chart().testsel(), 1) << "the screen shows the old test";

    program.link.state.rows.frame_pos = 10;
    program.link.state.identity.device_channels = "$0A"; // a controller sending channel A
    // A sample for channel 65 is processed with the row position set to 10 just above.
    program.link.ProcessSample(65, 100, 0);
    // DataMatrix is read per test by selecting each test in turn; row 10 must change only in test
    // 0.
    chart().setTestsel(0);
    EXPECT_NE(chart().DataMatrix(10, chart().FindCh(65)), 0.0f) << "into the running test";
    chart().setTestsel(1);
    EXPECT_EQ(chart().DataMatrix(10, chart().FindCh(65)), 0.0f) << "not into the shown test";
    run.test_running = false;
}

} // namespace
} // namespace kv::chartui::test
