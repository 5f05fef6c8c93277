#include "ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/mainwindow/ArrangeMain.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/mainwindow/Twips.h"

#include "mainapp/channels/frmChannelConf.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "platform/Paths.h"

#include <QAction>
#include <QImage>
#include <QLabel>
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
    EXPECT_TRUE(w().estado->text("comment").contains("Simulated bench"));
    // The controller's answer to "S" reaches the device link once the chart
    // polls its link (from its first paint on).
    w().show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app().cfg.firmware_ver > 0; }, 5000));

    ASSERT_TRUE(w().close());
    EXPECT_TRUE(SimulatedBench::NoControllerConfigured(app()));
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "TCP", "RemoteHost", "?"), "localhost");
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
