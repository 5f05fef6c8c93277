#include "ProgramFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

using kv::mainwindow::test::ProgramTest;

namespace
{

constexpr int VK_RETURN = 13, VK_ESCAPE = 27, VK_F1 = 112, VK_F5 = 116;
constexpr int kCtrl = 2;

class KeysTest : public ProgramTest
{
protected:
    KeysTest()
    {
        w().hooks.ButtonPressed = [this](int source) { presses << source; };
        w().Form_Load({});
    }
    int press(int code, int shift = 0)
    {
        w().Form_KeyDown(code, shift);
        return code;
    }
    QList<int> presses;
};

} // namespace

TEST_F(KeysTest, EscapeAsksAndNoKeepsEverything)
{
    w().show();
    answer = QMessageBox::No;
    EXPECT_EQ(press(VK_ESCAPE), 0);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], "Korvalint|" + app().lang_text(146));
    EXPECT_TRUE(w().isVisible());

    answer = QMessageBox::Yes;
    press(VK_ESCAPE);
    EXPECT_FALSE(w().isVisible());
}

TEST_F(KeysTest, EscapeEndsARunOrTheSequencerWithoutAQuestion)
{
    bool running = true, sequencer = false;
    int ended = 0, stopped = 0;
    w().hooks.test_running = [&] { return running; };
    w().hooks.seq_running = [&] { return sequencer; };
    w().hooks.EndOfTest = [&] { ++ended; };
    w().hooks.StopSequencer = [&] { ++stopped; };
    press(VK_ESCAPE);
    EXPECT_EQ(ended, 1);
    running = false;
    sequencer = true;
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
    press(VK_F1, kCtrl);
    EXPECT_FALSE(w().menus.mnRoadSimul->isVisible());
    EXPECT_EQ(w().service_mode, 1);
    EXPECT_TRUE(w().menus.mnDataSources->isVisible());
}

TEST_F(KeysTest, KeysAreIgnoredWhileLoading)
{
    app().frmMain.cargando = true;
    press(VK_F5);
    press(VK_ESCAPE);
    EXPECT_TRUE(presses.isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

// Keys typed into any control reach the window's handler first.
TEST_F(KeysTest, KeyPreviewSeesKeysOfEveryControl)
{
    w().show();
    QApplication::setActiveWindow(&w());
    w().lstChannels->setFocus();
    QTest::keyClick(w().lstChannels, Qt::Key_F5);
    EXPECT_EQ(presses, QList<int>({0}));
    // Enter moves on to the next control.
    QWidget *before = QApplication::focusWidget();
    QTest::keyClick(before, Qt::Key_Return);
    QApplication::processEvents(); // the Tab arrives from the event loop
    EXPECT_NE(QApplication::focusWidget(), before);
    // Esc is swallowed: the question comes once.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(KeysTest, BrakeKeysSeeEveryKeyAndEscapeAsZero)
{
    QList<int> seen;
    w().hooks.BrakeKeyControl = [&](int &code) { seen << code; };
    answer = QMessageBox::No;
    press(VK_ESCAPE);
    press(VK_RETURN);
    press('A');
    EXPECT_EQ(seen, QList<int>({0, VK_RETURN, 'A'}));
}
