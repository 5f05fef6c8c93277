// The windows the operator opens from the main window: whole on the screen,
// clear of the main window's menus, first placed over it, and no text cut.
// With KV_WINDOW_SHOTS set, each window's picture is saved there.
#include "ProgramFixture.h"

#include "mainapp/channels/frmChannelConf.h"
#include "mainapp/controllerwin/frmOnLine.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/TracePicture.h"
#include "mainapp/devicelink/frmPIDMonitor.h"

#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/widgets/tests/TextFit.h"

#include "gaugecontrols/number.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>

using kv::mainwindow::test::ProgramTest;
using kv::widgets::test::CutColumns;
using kv::widgets::test::CutControls;
using kv::widgets::test::SaveShot;

namespace
{

template <typename W> W *shown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = dynamic_cast<W *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

class WindowFitTest : public ProgramTest
{
protected:
    // Starts the program without opening its main window's form (the meaning of the false argument
    // is not shown here), then records two bounds every check uses. `area` is the primary screen's
    // available geometry. `menusEnd` is the global y just below the main window's menu bar, which
    // no opened window's frame may rise above.
    void SetUp() override
    {
        program.start({}, false);
        area = QGuiApplication::primaryScreen()->availableGeometry();
        const QMenuBar *bar = w().menuBar();
        menusEnd = bar->mapToGlobal(QPoint(0, bar->height())).y();
    }
    // On the screen and below the main window's menus.
    void expectClear(const QWidget &window)
    {
        // The frame geometry includes the title bar and borders, so the whole window, decorations
        // included, must lie inside `area`. On failure the message gives the window's name and
        // rectangle.
        const QRect r = window.frameGeometry();
        EXPECT_TRUE(area.contains(r)) << window.objectName().toStdString() << " " << r.x() << ","
                                      << r.y() << " " << r.width() << "x" << r.height();
        EXPECT_GE(r.top(), menusEnd) << window.objectName().toStdString();
    }
    // Centred over the main window where the screen leaves room.
    void expectCentred(const QWidget &window)
    {
        // Measures the offset between the two frames' centres. Each axis may be off by up to
        // kFrame pixels to allow for frame margins.
        const QPoint off = window.frameGeometry().center() - w().frameGeometry().center();
        constexpr int kFrame = 8; // the frame's margins
        EXPECT_LE(std::abs(off.x()), kFrame) << window.objectName().toStdString();
        // Vertical centring is only required when the screen has room for it. For example, with
        // area height 1040 at top 0 and menusEnd 60, the room is 980. A 700-high window off by 100
        // needs 900 < 980 and is checked. A 900-high one off by 100 needs 1100 and is skipped.
        if (window.height() + 2 * std::abs(off.y()) < area.height() - (menusEnd - area.top())) {
            EXPECT_LE(std::abs(off.y()), kFrame) << window.objectName().toStdString();
        }
    }
    QRect area;
    int menusEnd = 0;
};

} // namespace

TEST_F(WindowFitTest, PidMonitorOpensWholeWithTheSameCaptionsEveryTime)
{
    w().menus.mnPIDmonitor->trigger();
    auto *m = shown<kv::devicelink::frmPIDMonitor>();
    ASSERT_NE(m, nullptr);
    SaveShot(*m, QStringLiteral("frmPIDMonitor"));
    expectClear(*m);
    // A window left at the origin has not been placed at all.
    EXPECT_NE(m->pos(), QPoint(0, 0));
    EXPECT_EQ(CutControls(*m->stab), QStringList());
    EXPECT_GE(m->picControl->x(), m->stab->geometry().right()) << "the traces stand beside";
    QStringList first;
    for (const auto *box : m->number)
        first << box->Caption();
    m->close();
    // Runs any deferred deletion queued by the close now, before the second trigger, so the closed
    // window does not linger among the top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    w().menus.mnPIDmonitor->trigger();
    m = shown<kv::devicelink::frmPIDMonitor>();
    ASSERT_NE(m, nullptr);
    QStringList second;
    for (const auto *box : m->number)
        second << box->Caption();
    // The captions must not change between the first and second opening.
    EXPECT_EQ(first, second);
    expectClear(*m);
    m->close();
}

TEST_F(WindowFitTest, OnLineChannelsOpensOverTheMainWindowWithoutScrolling)
{
    w().menus.mnOnline->trigger();
    auto *online = shown<kv::controllerwin::frmOnLine>();
    ASSERT_NE(online, nullptr);
    // Lets pending events run before the picture is taken and the sizes are read.
    QApplication::processEvents();
    SaveShot(*online, QStringLiteral("frmOnLine"));
    expectClear(*online);
    expectCentred(*online);
    EXPECT_EQ(online->grd->horizontalHeaderItem(3)->text(), QStringLiteral("Raw Value"));
    EXPECT_EQ(CutColumns(*online->grd), QStringList());
    // A horizontal scroll bar is tolerated only when the window already spans the whole available
    // width.
    EXPECT_TRUE(!online->grd->horizontalScrollBar()->isVisible() ||
                online->frameGeometry().width() >= area.width());
    // The vertical scroll bar is only checked when the window is shorter than the height left
    // below the menus.
    if (online->height() < area.height() - (menusEnd - area.top())) {
        EXPECT_FALSE(online->grd->verticalScrollBar()->isVisible());
    }
    online->close();
}

TEST_F(WindowFitTest, ChannelConfigurationShowsEveryColumnWhole)
{
    QRect geometry;
    QStringList cut;
    bool scrolls = true;
    // The dialog is modal, so it is measured inside the callback run for the next modal, and
    // rejected there to let the trigger return. Results come out through the captured locals.
    // `scrolls` starts true, so the test fails if the callback never runs.
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *conf = dynamic_cast<kv::channels::frmChannelConf *>(modal);
        ASSERT_NE(conf, nullptr);
        SaveShot(*conf, QStringLiteral("frmChannelConf"));
        geometry = conf->frameGeometry();
        cut = CutColumns(*conf->grd1);
        scrolls = conf->grd1->horizontalScrollBar()->isVisible() &&
                  conf->frameGeometry().width() < area.width();
        conf->reject();
    });
    // The answer must be registered before the trigger, because the trigger does not return until
    // the dialog closes.
    w().menus.mnConfigurarCanales->trigger();
    EXPECT_EQ(cut, QStringList());
    EXPECT_FALSE(scrolls);
    EXPECT_TRUE(area.contains(geometry)) << geometry.x() << "," << geometry.y() << " "
                                         << geometry.width() << "x" << geometry.height();
    EXPECT_GE(geometry.top(), menusEnd);
}
