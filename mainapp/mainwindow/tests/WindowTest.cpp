#include "ProgramFixture.h"

#include "WaitUntil.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/mainwindow/ArrangeMain.h"
#include "mainapp/mainwindow/SplitterBar.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/mainwindow/Twips.h"

#include "mainapp/channels/frmChannelConf.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "platform/Paths.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QTableWidget>
#include <QTcpSocket>
#include <QTest>

using namespace kv::mainwindow;
using kv::mainwindow::test::ProgramTest;

// The whole window, shown and rendered: the panes sit where ArrangeMain puts
// them and the status bar closes the bottom of the window.
TEST_F(ProgramTest, RenderedWindowMatchesTheLayout)
{
    w().Form_Load({});
    w().resize(1100, 700);
    w().show();
    const MainLayout l = ArrangeMain(w().layoutInput(), 0, 0);
    EXPECT_EQ(w().oGraphs->geometry(), toPixels(l.oGraphs));
    EXPECT_EQ(w().grd->geometry(), toPixels(l.grd));
    const QWidget *client = w().centralWidget();
    EXPECT_EQ(w().estado->geometry().bottom(), client->height() - 1);
    EXPECT_EQ(w().estado->width(), client->width());

    const QImage shot = w().grab().toImage();
    const QString file = QString::fromStdString(home.root()) + "/frmMain.png";
    ASSERT_TRUE(shot.save(file));
    if (const QByteArray keep = qgetenv("KV_KEEP_SCREENSHOT"); !keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep));
    // The chart paints its own background over its whole area.
    const QPoint inChart = w().oGraphs->mapTo(&w(), w().oGraphs->rect().center());
    const QRgb chartColour = shot.pixel(inChart);
    const QPoint inGrid = w().grd->mapTo(&w(), QPoint(5, w().grd->height() - 5));
    EXPECT_NE(shot.pixel(inGrid), chartColour);
}

TEST_F(ProgramTest, ArrangeButtonSwitchesTheArrangement)
{
    w().Form_Load({});
    w().resize(1100, 700);
    w().show();
    const QRect sideBySide = w().oGraphs->geometry();
    w().toolButtons.value("arrange")->trigger();
    EXPECT_EQ(app().cfg.arrange, 0);
    EXPECT_EQ(w().oGraphs->x(), toPixels(45));
    EXPECT_NE(w().oGraphs->geometry(), sideBySide);
    w().toolButtons.value("arrange")->trigger();
    EXPECT_EQ(w().oGraphs->geometry(), sideBySide);
}

TEST_F(ProgramTest, LabelButtonSetsTheChartLabels)
{
    w().Form_Load({});
    QAction *label = w().toolButtons.value("label");
    label->setChecked(false);
    label->trigger(); // checks it
    EXPECT_EQ(w().oGraphs->ShowLabel(), 1);
    label->trigger();
    EXPECT_EQ(w().oGraphs->ShowLabel(), 0);
}

// With no controller chosen the bundled simulator stands in, and leaves no
// port choice behind.
TEST_F(ProgramTest, SimulatedBenchStandsInUntilAPortIsChosen)
{
    ASSERT_TRUE(SimulatedBench::NoControllerConfigured(app()));
    w().simulatedBench =
        SimulatedBench::start(QString::fromStdString(kv::platform::executableDir()) + "/benchsim");
    ASSERT_NE(w().simulatedBench, nullptr);
    const int port = w().simulatedBench->port();
    EXPECT_GT(port, 0);
    w().Form_Load({});
    EXPECT_TRUE(w().link.state.link.port_open);
    EXPECT_EQ(app().cfg.main_comm, 0);
    EXPECT_EQ(w().oGraphs->RemoteHost(), "127.0.0.1");
    EXPECT_EQ(w().estado->text("comment"),
              "Simulated bench: the driver runs the engine when the test starts");
    // The controller's answer to "S" reaches the device link once the chart
    // polls its link (from its first paint on).
    w().show();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return app().cfg.firmware_ver > 0; }, kv::test::generousMs(5000)));

    ASSERT_TRUE(w().close());
    EXPECT_TRUE(SimulatedBench::NoControllerConfigured(app()));
    // Nothing of the simulator's link is stored as the operator's.
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "TCP", "RemoteHost", "?"), "?");
    w().simulatedBench.reset(); // ends the simulator
    QTcpSocket probe;
    probe.connectToHost("127.0.0.1", quint16(port));
    EXPECT_FALSE(probe.waitForConnected(500));
}

TEST_F(ProgramTest, ChannelConfigurationOpensModallyThenRefreshes)
{
    w().Form_Load({});
    QList<bool> refreshes;
    w().hooks.ActualizaTodo = [&](bool recalculate) { refreshes << recalculate; };
    bool opened = false;
    kv::common::test::answerNextModal([&](QWidget *modal) {
        opened = dynamic_cast<kv::channels::frmChannelConf *>(modal) != nullptr;
        modal->close();
    });
    w().toolButtons.value("canales")->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(refreshes, QList<bool>({true}));
}

TEST_F(ProgramTest, DroppedFilesGoToTheTestOpener)
{
    w().Form_Load({});
    QStringList opened;
    w().hooks.DragOverFiles = [](const QStringList &) { return true; };
    w().hooks.DropFiles = [&](const QStringList &files) { opened = files; };
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.kv1"), QUrl::fromLocalFile("/tmp/b c.kv1")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w(), &drop);
    EXPECT_EQ(opened, QStringList({"/tmp/a.kv1", "/tmp/b c.kv1"}));
}

// Dragging the vertical bar moves it and the panes beside it; a drag into
// the right half of the window is refused.
TEST_F(ProgramTest, SplitterDragsMoveThePanes)
{
    w().Form_Load({});
    w().resize(1100, 700);
    w().show();
    SplitterBar *bar = w().fraSplitterH;
    const int before = bar->x();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 5), bar->mapToGlobal(QPointF(20, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(bar->x(), before + 20);
    EXPECT_EQ(w().grd->x(), bar->x() + 3); // 45 twips to the right of the bar
    EXPECT_TRUE(bar->isVisible());

    QMouseEvent far(QEvent::MouseMove, QPointF(600, 5), bar->mapToGlobal(QPointF(600, 5)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &far);
    EXPECT_EQ(bar->x(), before + 20);
}

// The key preview sees every key first but leaves the menu shortcuts working.
TEST_F(ProgramTest, MenuShortcutsStillWorkThroughTheKeyPreview)
{
    w().Form_Load({});
    w().show();
    QApplication::setActiveWindow(&w());
    w().lstChannels->setFocus();
    bool opened = false;
    kv::common::test::answerNextModal([&](QWidget *modal) {
        opened = dynamic_cast<kv::channels::frmChannelConf *>(modal) != nullptr;
        modal->close();
    });
    QTest::keyClick(w().lstChannels, Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(opened);
}
