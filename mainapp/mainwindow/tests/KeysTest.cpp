/*
 * Drives the main window's key handler, both directly through Form_KeyDown and through real Qt key
 * events, and checks what each key sets off: the quit question on Escape, ending a run or the
 * sequencer, the service-mode toggle, silence while loading, key preview from any control, the
 * brake-key hook and brake-mode switching in each window that passes keys on. The fixture records
 * every ButtonPressed source and loads the form before each test; the fixture's answer scripts the
 * reply to a question and asked records the questions put.
 */
#include "ProgramFixture.h"

#include "chartcontrol/link/LinkTypes.h"
#include "mainapp/controllerwin/frmThrottle.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmGauge.h"
#include "mainapp/setup/frmTestData.h"
#include "platform/MonoClock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <functional>

using kv::mainwindow::test::ProgramTest;

namespace
{

// Codes in the numbering Form_KeyDown takes, not Qt::Key values.
constexpr int VK_RETURN = 13, VK_ESCAPE = 27, VK_F1 = 112, VK_F5 = 116;
// Shift state given with a key; sent with F1 it makes Ctrl+F1.
constexpr int kCtrl = 2;

class KeysTest : public ProgramTest
{
protected:
    KeysTest()
    {
        // Set before Form_Load so no press made while loading goes unrecorded.
        w().hooks.ButtonPressed = [this](int source) { presses << source; };
        w().Form_Load({});
    }
    int press(int code, int shift = 0)
    {
        // The code is handed over and then returned, so a handler that clears a consumed key shows
        // it here: Escape comes back as 0.
        w().Form_KeyDown(code, shift);
        return code;
    }
    QList<int> presses;
};

} // namespace

TEST_F(KeysTest, EscapeAsksAndNoKeepsEverything)
{
    // Shown so the test can watch isVisible drop once the operator answers Yes.
    w().show();
    answer = QMessageBox::No;
    EXPECT_EQ(press(VK_ESCAPE), 0);
    ASSERT_EQ(asked.size(), 1);
    // The question is the title and the language text joined by a bar.
    EXPECT_EQ(asked[0], "Korvalint|" + app().lang_text(146));
    EXPECT_TRUE(w().isVisible());

    answer = QMessageBox::Yes;
    press(VK_ESCAPE);
    EXPECT_FALSE(w().isVisible());
}

TEST_F(KeysTest, EscapeEndsARunOrTheSequencerWithoutAQuestion)
{
    program.link.state.run.test_running = true;
    int ended = 0, stopped = 0;
    w().hooks.EndOfTest = [&] { ++ended; };
    w().hooks.StopSequencer = [&] { ++stopped; };
    press(VK_ESCAPE);
    EXPECT_EQ(ended, 1);
    // Cleared first so the second Escape finds only the sequencer running.
    program.link.state.run.test_running = false;
    program.link.state.windows.seq_running = true;
    press(VK_ESCAPE);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(w().lblPopup->text(), "Sequencer Stopped");
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(KeysTest, ServiceModeTogglesRoadSimulation)
{
    press(VK_F1, kCtrl);
    EXPECT_EQ(w().service_mode, 1);
    EXPECT_TRUE(w().menus.mnRoadSimul->isVisible());
    EXPECT_TRUE(w().menus.mnDataSources->isVisible());
    EXPECT_EQ(w().grd->horizontalHeaderItem(38)->text(), "Errors");
    EXPECT_EQ(w().grd->horizontalHeaderItem(42)->text(), "PIC clk");
    // A second Ctrl+F1 hides road simulation again, yet service mode and the data-sources menu
    // stay on.
    press(VK_F1, kCtrl);
    EXPECT_FALSE(w().menus.mnRoadSimul->isVisible());
    EXPECT_EQ(w().service_mode, 1);
    EXPECT_TRUE(w().menus.mnDataSources->isVisible());
}

TEST_F(KeysTest, KeysAreIgnoredWhileLoading)
{
    // While loading, F5 records no press and Escape asks nothing.
    app().frmMain.cargando = true;
    press(VK_F5);
    press(VK_ESCAPE);
    EXPECT_TRUE(presses.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

// Keys typed into any control reach the window's handler first.
TEST_F(KeysTest, KeyPreviewSeesKeysOfEveryControl)
{
    // Real key events need a shown, active window with focus inside it.
    w().show();
    QApplication::setActiveWindow(&w());
    w().lstChannels->setFocus();
    QTest::keyClick(w().lstChannels, Qt::Key_F5);
    EXPECT_EQ(presses, QList<int>({0}));
    // Enter moves on to the next control.
    QWidget *before = QApplication::focusWidget();
    QTest::keyClick(before, Qt::Key_Return);
    // Enter posts a Tab, so the focus moves only after the posted events run.
    QApplication::processEvents(); // the Tab arrives from the event loop
    EXPECT_NE(QApplication::focusWidget(), before);
    // Esc is swallowed: the question comes once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(KeysTest, BrakeKeysSeeEveryKeyAndEscapeAsZero)
{
    QList<int> seen;
    // The hook gets each code after the window has seen it, so Escape already arrives as 0; No
    // keeps the window open.
    w().hooks.BrakeKeyControl = [&](int &code) { seen << code; };
    answer = QMessageBox::No;
    press(VK_ESCAPE);
    press(VK_RETURN);
    press('A');
    EXPECT_EQ(seen, QList<int>({0, VK_RETURN, 'A'}));
}

// Pause (the default brake-mode key) and Scroll Lock (the steady toggle),
// typed into each window that passes its keys on, switch the brake mode.
TEST_F(ProgramTest, PauseAndScrollLockSwitchTheBrakeModeInEveryWindow)
{
    // The test clock moves only when advanced, so 200 per press clears the brake-key spacing
    // without waiting.
    kv::platform::TestClock clock;
    store("main", "keep_gauges_window", "1");
    w().Form_Load({});
    w().show();
    // The throttle window is found among the top-level widgets, since triggering the menu returns
    // nothing.
    w().menus.mnThrottleConfig->trigger();
    QWidget *throttle = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (dynamic_cast<kv::controllerwin::frmThrottle *>(top))
            throttle = top;
    ASSERT_NE(throttle, nullptr);
    kv::setup::frmTestData *setup = program.testDataPanel();
    ASSERT_NE(setup, nullptr);
    ASSERT_NE(program.gauges->panel(), nullptr);

    const struct {
        const char *window;
        std::function<QWidget *()> control; // focused, then typed into
    } windows[] = {
        {"main window", [&]() -> QWidget * { return w().lstChannels; }},
        {"gauges window", [&]() -> QWidget * { return program.gauges->panel(); }},
        {"set-up panel",
         [&]() -> QWidget * {
             for (QLineEdit *box : setup->findChildren<QLineEdit *>())
                 if (box->isVisible())
                     return box;
             return setup;
         }},
        {"throttle window", [&]() -> QWidget * { return throttle; }},
    };
    const auto mode = [&] { return program.link.ReadParam(kv::chart::CTRL_MODE); };
    // Each key toggles: Pause between 0 and 4, Scroll Lock between 0 and 1.
    const std::pair<Qt::Key, float> presses[] = {
        {Qt::Key_Pause, 4}, {Qt::Key_Pause, 0}, {Qt::Key_ScrollLock, 1}, {Qt::Key_ScrollLock, 0}};
    for (const auto &win : windows) {
        SCOPED_TRACE(win.window);
        QWidget *control = win.control();
        QApplication::setActiveWindow(control->window());
        control->setFocus();
        // Reset per window so the 4, 0, 1, 0 sequence holds whatever the previous window left.
        program.link.SendParamValue(kv::chart::CTRL_MODE, 0);
        for (const auto &[key, after] : presses) {
            clock.advance(200); // past the spacing of brake keys
            QTest::keyClick(control, key);
            EXPECT_EQ(mode(), after) << QKeySequence(key).toString().toStdString();
        }
    }
    throttle->close();
}
