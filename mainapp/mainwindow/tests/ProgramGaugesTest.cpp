// The gauges window and the alarms in the whole program: start-up, the
// menu entry, the toolbar button, the status panel and the start key.
#include "ProgramFixture.h"

#include "WaitUntil.h"
#include "WindowShot.h"

#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmAlarmWarning.h"
#include "mainapp/gauges/frmAlarms.h"
#include "mainapp/gauges/frmBoxProperties.h"
#include "mainapp/gauges/frmGauge.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "platform/Paths.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

using kv::mainwindow::test::ProgramTest;

TEST_F(ProgramTest, KeptGaugesWindowOpensAtStartUpAndAlarmsLoad)
{
    // The settings are stored before Form_Load, so the load reads them: the gauges window reopens,
    // and the alarm1 line becomes table entry 0 with code 'A'.
    store("main", "keep_gauges_window", "1");
    store("alarms", "alarm_enabled", "1");
    store("alarms", "alarm1", "A,Exhaust,Higher,500,0-Message Only,Higher,0,,,");
    w().Form_Load({});
    ASSERT_NE(program.gauges->frame(), nullptr);
    EXPECT_TRUE(program.gauges->frame()->isVisible());
    EXPECT_TRUE(program.link.state.windows.gauges_open);
    EXPECT_EQ(program.gauges->env.alarms.alarm_enabled, 1);
    EXPECT_EQ(program.gauges->env.alarms.alarm_table[0].code, 'A');

    // The raw reading goes with the value; after the frame hook, channel 49 is expected on
    // gauge[1].
    program.link.state.live.ch_value[49] = 4321;
    program.link.state.live.ch_raw[49] = 1;
    program.link.hooks.UpdateGauges(); // a processed frame
    EXPECT_FLOAT_EQ(program.gauges->panel()->gauge[1]->value(), 4321);

    QList<int> pressed;
    // The hook is swapped so that F5 on the gauge panel is recorded; the start key is expected to
    // report 0.
    w().hooks.ButtonPressed = [&](int s) { pressed << s; };
    QTest::keyClick(program.gauges->panel(), Qt::Key_F5);
    EXPECT_EQ(pressed, QList<int>{0});
}

TEST_F(ProgramTest, AlarmsEntryButtonAndWarningPanelOpenTheirWindows)
{
    w().Form_Load({});
    // The toolbar buttons are looked up by name, and the assertion guards against a null button
    // before it is used.
    QAction *button = w().toolButtons.value("alarms");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(w().menus.mnAlarms->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    w().menus.mnAlarms->trigger();
    // The editor is searched for among the top-level widgets, since the test has no direct handle
    // to it.
    const auto editorShown = [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (dynamic_cast<kv::gaugewin::frmAlarms *>(top) && top->isVisible())
                return true;
        return false;
    };
    EXPECT_TRUE(editorShown());
    // No active modal widget means the editor stays modeless and the main window can still be
    // used.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "not modal";

    // The signal is emitted as a click on the status bar's "warning" panel would emit it.
    emit w().estado->PanelClick("warning");
    ASSERT_NE(program.gauges->warningWindow(), nullptr);
    EXPECT_TRUE(program.gauges->warningWindow()->isVisible());
    // No alarm has fired yet, so the warning table has no rows.
    EXPECT_EQ(program.gauges->warningWindow()->grd->rowCount(), 0) << "header only";
}

// Fresh start against the simulator: the gauges window with the set-up
// panel, the alarm editor and the box properties dialog, rendered for a
// look (gauges-<window>-<screen width>.png in the temporary folder); no
// caption is cut and the frame holds both panels.
TEST_F(ProgramTest, GaugesWindowsRenderWhole)
{
    // The simulator is started from the executable's folder, and a failed start leaves a null
    // pointer, which the next assertion stops on.
    w().simulatedBench = kv::mainwindow::SimulatedBench::start(
        QString::fromStdString(kv::platform::executableDir()) + "/benchsim");
    ASSERT_NE(w().simulatedBench, nullptr);
    w().Form_Load({});
    w().show();
    // The test waits until the link reports a connection before it runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.link.state.link.connected != 0; },
                                kv::test::generousMs(8000)));
    w().menus.mnRun->trigger();
    kv::gaugewin::MDIgauge *frame = program.gauges->frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->frmTestData, nullptr);
    // A raw reading of 48 that is no longer negative shows that a reading has come from the
    // simulator before the gauges are drawn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program.link.state.live.ch_raw[48] >= 0; },
                                kv::test::generousMs(3000)));
    frame->gaugePanel->UpdateGauges(true);

    // The screen width goes into each shot's name, so shots taken on different screens do not
    // overwrite one another.
    const QString screen = QString::number(QGuiApplication::primaryScreen()->size().width());
    const auto render = [&](QWidget *window, const char *name) {
        kv::test::SaveShot(*window,
                           QStringLiteral("gauges-%1-%2").arg(QLatin1String(name), screen));
    };
    render(frame, "frame");
    const QSize needed = frame->neededSize();
    EXPECT_GE(frame->width(), needed.width());
    EXPECT_GE(frame->height(), needed.height());
    kv::gaugewin::frmGauge *panel = frame->gaugePanel;
    // Only labels visible in the panel and holding text are checked: the text's width must fit the
    // label's contents, and the label must lie inside its parent box, since x() and geometry() are
    // in the parent's coordinates.
    for (const QLabel *l : panel->findChildren<QLabel *>()) {
        if (!l->isVisibleTo(panel) || l->text().isEmpty())
            continue;
        const QRect inBox = l->parentWidget()->rect();
        EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->contentsRect().width())
            << l->text().toStdString();
        EXPECT_GE(l->x(), 0) << l->text().toStdString();
        EXPECT_LE(l->geometry().right(), inBox.right()) << l->text().toStdString();
    }

    render(program.gauges->ShowAlarms(), "alarms");
    // A box must be selected before ShowProperties, which opens the dialog for that box.
    panel->selected_box = panel->gauge[0];
    panel->ShowProperties();
    ASSERT_NE(program.gauges->boxProperties(), nullptr);
    QWidget *properties = program.gauges->boxProperties();
    // The centres may differ by at most 16 pixels along both axes together; for example, an offset
    // of (10, 6) gives 16 and passes.
    EXPECT_LE((properties->geometry().center() - frame->geometry().center()).manhattanLength(), 16)
        << "centred over the gauges window";
    render(properties, "boxproperties");
    // The gauges window is closed first, and then the main window's close must succeed, as
    // recorded questions are answered No.
    program.gauges->CloseGaugesWindow();
    EXPECT_TRUE(w().close());
}
