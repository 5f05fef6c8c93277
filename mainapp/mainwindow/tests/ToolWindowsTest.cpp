// The windows opened beside the main window, from its menus: each takes the
// keyboard focus from the window that holds it as it opens, and again when
// its command comes while it is open, so Esc reaches it and closes it
// instead of asking the main window to exit; titles show no access-key marks; lists
// opened over their cells scroll instead of filling the screen.
#include "ProgramFixture.h"

#include "RecordedTest.h"
#include "ShownWindow.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include "mainapp/automation/Sequencer.h"
#include "mainapp/gauges/frmAlarms.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <functional>

namespace
{

struct ToolWindowCase {
    const char *name;
    std::function<void(kv::mainwindow::frmMain &, kv::mainwindow::Program &)> open;
    const char *window = nullptr; // among several new windows, the one to look at
    bool again = true;            // the command is given again with the window open
};

void PrintTo(const ToolWindowCase &c, std::ostream *out)
{
    *out << c.name;
}

class ToolWindowsTest : public kv::mainwindow::test::ProgramTest,
                        public ::testing::WithParamInterface<ToolWindowCase>
{
protected:
    void SetUp() override
    {
        w().Form_Load({});
        kv::test::AddRecordedTest(*w().oGraphs, w().tests, "A", 50);
        w().show();
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    }
    static QWidget *focusWindow()
    {
        QWidget *f = QApplication::focusWidget();
        return f ? f->window() : nullptr;
    }
    // Another window of the program takes the focus, as a click in it
    // gives it.
    void focusOther()
    {
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        otherBox->setFocus();
        ASSERT_EQ(focusWindow(), &other);
    }
    // Where every new window gets the focus (the offscreen platform), a
    // window that fails to take it would pass; the test program runs on a
    // virtual X server, where only a window that asks for it gets it.
    void focusStaysWhenAWindowOpensWithoutAskingForIt()
    {
        QWidget bystander;
        bystander.setGeometry(other.geometry().translated(40, 40));
        bystander.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bystander));
        QCoreApplication::processEvents();
        ASSERT_EQ(focusWindow(), &other)
            << "the " << QGuiApplication::platformName().toStdString()
            << " platform gives a new window the focus unasked; run under X (xvfb-run)";
    }
    bool focusComesTo(QWidget *window)
    {
        return QTest::qWaitFor([&] { return focusWindow() == window; },
                               kv::test::generousMs(3000));
    }
    QString focusName()
    {
        return focusWindow() ? focusWindow()->objectName() : QStringLiteral("none");
    }

    QWidget other;
    QLineEdit *otherBox = new QLineEdit(&other);
};

// The window takes the focus from the window that holds it, as it opens
// and again when its command comes while it is open.
TEST_P(ToolWindowsTest, TakesTheFocusFromTheActiveWindowAndClosesWithEsc)
{
    other.setObjectName(QStringLiteral("other"));
    ASSERT_NO_FATAL_FAILURE(focusOther());
    ASSERT_NO_FATAL_FAILURE(focusStaysWhenAWindowOpensWithoutAskingForIt());
    QSet<QWidget *> before;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible())
            before.insert(top);
    answer = QMessageBox::Yes; // the start button asks whether to go on unconnected
    GetParam().open(w(), program);
    answer = QMessageBox::No;
    asked.clear();
    QPointer<QWidget> window;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && !before.contains(top) &&
            (!GetParam().window || top->objectName() == GetParam().window))
            window = top;
    ASSERT_NE(window, nullptr) << "no window opened";
    EXPECT_FALSE(window->windowTitle().contains('&')) << window->windowTitle().toStdString();
    EXPECT_TRUE(focusComesTo(window)) << "the focus is in " << focusName().toStdString();
    if (GetParam().again) {
        ASSERT_NO_FATAL_FAILURE(focusOther());
        GetParam().open(w(), program);
        ASSERT_FALSE(window.isNull());
        EXPECT_TRUE(focusComesTo(window))
            << "given again, the focus is in " << focusName().toStdString();
    }
    // The key goes where the focus is; without one, to the active window.
    QWidget *target =
        QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); },
                                kv::test::generousMs(3000)));
    EXPECT_TRUE(asked.isEmpty()) << asked.join("; ").toStdString();
    EXPECT_TRUE(w().isVisible());
}

QWidget *shownWindow(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == name)
            return top;
    return nullptr;
}

// A main window filling the screen, no test loaded.
class MainWindowTest : public kv::mainwindow::test::ProgramTest
{
protected:
    void SetUp() override
    {
        w().Form_Load({});
        w().show();
    }
};

using kv::mainwindow::frmMain;
using kv::mainwindow::Program;

const ToolWindowCase kToolWindows[] = {
    {"PidMonitor", [](frmMain &m, Program &) { m.menus.mnPIDmonitor->trigger(); }},
    {"Sequencer", [](frmMain &m, Program &) { m.menus.mnSequencer->trigger(); }},
    {"SequencerStatus", [](frmMain &, Program &p) { p.sequencer->StartSequencer(0); }, nullptr,
     false},
    {"OBDII", [](frmMain &m, Program &) { m.menus.mnOBDII->trigger(); }},
    {"Histogram", [](frmMain &m, Program &) { m.menus.mnHistograma->trigger(); }},
    {"Ratio", [](frmMain &m, Program &) { m.menus.mnRatio->trigger(); }},
    // Each command opens an editor of its own.
    {"AddChannel", [](frmMain &m, Program &) { m.menus.mnAddCalcChannel->trigger(); }, nullptr,
     false},
    {"TestProperties", [](frmMain &m, Program &) { m.menus.mnProperties->trigger(); }},
    // The start button opens the gauges window before a run records.
    {"Gauges", [](frmMain &m, Program &) { m.menus.mnRun->trigger(); }, "MDIgauge", false},
};

INSTANTIATE_TEST_SUITE_P(Windows, ToolWindowsTest, ::testing::ValuesIn(kToolWindows),
                         [](const ::testing::TestParamInfo<ToolWindowCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace

TEST_F(MainWindowTest, ChannelListScrollsInsteadOfFillingTheScreen)
{
    w().menus.mnAlarms->trigger();
    kv::gaugewin::frmAlarms *alarms = kv::test::ShownWindow<kv::gaugewin::frmAlarms>();
    ASSERT_NE(alarms, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alarms));
    QTableWidget *grd = alarms->grd;
    // A new alarm from the line below the alarms, then its channel cell.
    const int add = grd->rowCount() - 1;
    ASSERT_GE(add, 0);
    QTest::mouseClick(grd->viewport(), Qt::LeftButton, {},
                      grd->visualRect(grd->model()->index(add, 0)).center());
    const QRect cell = grd->visualRect(grd->model()->index(add, 1));
    QTest::mouseClick(grd->viewport(), Qt::LeftButton, {}, cell.center());
    QComboBox *list = alarms->cmbChannel;
    ASSERT_TRUE(list->isVisible());
    ASSERT_GT(list->count(), 20) << "enough channels to fill a screen";
    list->showPopup();
    const int screen = alarms->screen()->availableGeometry().height();
    EXPECT_LT(list->view()->window()->height(), screen / 2);
    for (int i = 0; i < list->count(); ++i)
        EXPECT_LE(list->view()->sizeHintForIndex(list->model()->index(i, 0)).width(),
                  list->view()->viewport()->width())
            << "entry shown whole: " << list->itemText(i).toStdString();
    kv::test::SaveShot(*alarms, "AlarmsChannelBox");
    kv::test::SaveShot(*list->view()->window(), "AlarmsChannelList");
    list->hidePopup();
    alarms->close();
}

TEST_F(MainWindowTest, PidMonitorLeavesTheStatusBarInSight)
{
    const QRect area = w().screen()->availableGeometry();
    w().setGeometry(area);
    QCoreApplication::sendPostedEvents();
    // Left low on the screen the last time.
    store("frmPIDMonitor", "window",
          QStringLiteral("1500,%1,18870,9840,0").arg((area.bottom() - 200) * 15));
    w().menus.mnPIDmonitor->trigger();
    QWidget *pid = w().findChild<QWidget *>("frmPIDMonitor");
    ASSERT_NE(pid, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pid));
    const int status = w().estado->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_LT(pid->frameGeometry().bottom(), status)
        << "the window reaches " << pid->frameGeometry().bottom() << ", the status bar starts at "
        << status;
    pid->close();
}

// Test > Properties lists each property once under a name of its own, no
// averages while the chart does not average, and opens below the menu bar
// at its own height, scrolling, not as tall as the screen. The grid's
// column chooser names the columns as the window does.
TEST_F(MainWindowTest, TestPropertiesAndColumnChooserNameEachColumnOnce)
{
    w().setGeometry(w().screen()->availableGeometry());
    kv::test::AddRecordedTest(*w().oGraphs, w().tests, "A", 50);
    ASSERT_EQ(w().oGraphs->EnableAverageHP(), 0);
    w().menus.mnProperties->trigger();
    QWidget *props = shownWindow("frmTestProperties");
    ASSERT_NE(props, nullptr);
    auto *grd = props->findChild<QTableWidget *>("grd");
    QStringList names;
    for (int r = 0; r < grd->rowCount(); ++r)
        if (!grd->isRowHidden(r))
            names << grd->item(r, 0)->text();
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size())
        << names.join(" | ").toStdString();
    EXPECT_FALSE(names.contains(w().tests.TextMatrix(0, 5))) << "no average is taken";
    const QRect area = props->screen()->availableGeometry();
    const int menuBottom = w().menuBar()->mapToGlobal(QPoint(0, w().menuBar()->height())).y();
    EXPECT_LT(props->frameGeometry().height(), area.height() * 3 / 4);
    EXPECT_GE(props->frameGeometry().top(), menuBottom);
    EXPECT_LE(props->frameGeometry().bottom(), area.bottom());
    kv::test::SaveShot(*props, "TestProperties");
    props->close();

    QHeaderView *header = w().grd->horizontalHeader();
    QTest::mousePress(header->viewport(), Qt::RightButton, {}, QPoint(20, 5));
    QStringList entries;
    for (QAction *a : w().menus.mnColumns->actions())
        if (a->isVisible() && a->isCheckable())
            entries << a->text();
    w().menus.mnColumns->hide();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.size(), QSet<QString>(entries.begin(), entries.end()).size())
        << entries.join(" | ").toStdString();
}

// The sequencer's profile names its last phase "Idle".
TEST_F(MainWindowTest, SequencerProfileSpellsIdle)
{
    w().menus.mnSequencer->trigger();
    QWidget *seq = shownWindow("frmSequencer");
    ASSERT_NE(seq, nullptr);
    QStringList texts;
    for (const QLabel *l : seq->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains("Idle"));
    EXPECT_FALSE(texts.contains("Iddle"));
    seq->close();
}
