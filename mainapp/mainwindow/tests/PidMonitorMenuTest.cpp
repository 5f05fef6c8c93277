// The PID monitor in the whole program: its menu entry, one window at a
// time, the link's calls into it, and its going when closed.
#include "ProgramFixture.h"

#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/frmPIDMonitor.h"

#include "gaugecontrols/number.h"

#include "Legibility.h"
#include "WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using kv::devicelink::frmPIDMonitor;
using kv::mainwindow::test::ProgramTest;

namespace
{

// Gathers the PID monitor windows that are visible now, so a monitor that was closed but not yet
// deleted is not counted.
QList<frmPIDMonitor *> monitors()
{
    QList<frmPIDMonitor *> found;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<frmPIDMonitor *>(top); m && m->isVisible())
            found << m;
    return found;
}

} // namespace

TEST_F(ProgramTest, PidMonitorEntryOpensOneLiveParameterWindow)
{
    w().Form_Load({});
    QAction *entry = w().menus.mnPIDmonitor;
    EXPECT_TRUE(entry->isEnabled());
    EXPECT_EQ(entry->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    entry->trigger();
    // A second trigger, with one window expected below, shows that the entry brings back the open
    // monitor instead of building another.
    entry->trigger();
    ASSERT_EQ(monitors().size(), 1);
    // A QPointer becomes null once its widget is deleted, and the end of the test relies on that
    // to prove the window is gone.
    QPointer<frmPIDMonitor> m = monitors().first();
    auto &link = program.link;
    EXPECT_TRUE(link.state.windows.frmPIDMonitor_open);
    EXPECT_TRUE(program.linkMachine.liveConsumer());

    // Sending this value is enough to fill the P box, formatted with two decimals, so the open
    // monitor must have registered for the link's parameter broadcast.
    link.SendParamValue(208, 1.5f);
    EXPECT_EQ(m->stab->txtP->text(), QStringLiteral("1.50")) << "registered for the broadcast";
    // The trace column is saved so the check below can show that one UpdatePIDMonitor call moves
    // it by exactly one.
    const auto x = m->traces.trace_x;
    program.link.hooks.UpdatePIDMonitor(); // a roller frame
    EXPECT_EQ(m->traces.trace_x, x + 1);
    link.state.identity.pid_i_label = QStringLiteral("KI");
    program.link.hooks.PIDMonitorLabels();
    EXPECT_EQ(m->stab->lblTI->text(), QStringLiteral("KI"));
    // The value is set together with a raw reading of 1, as in the five-digit test; after the
    // channels hook, box number[10] is expected to show this value.
    link.state.live.ch_value[49] = 4321;
    link.state.live.ch_raw[49] = 1;
    program.linkMachine.hooks.PIDMonitorChannels(); // after a handshake or a link loss
    EXPECT_EQ(m->number[10]->value(), 4321.0f) << "the boxes at once";
    link.ResetControlPanels();
    EXPECT_EQ(m->stab->txtP->text(), QString()) << "cleared";

    m->close();
    // close() alone leaves deletion pending; delivering the DeferredDelete events now lets the
    // test see the window deleted and the open flag cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m.isNull());
    EXPECT_FALSE(link.state.windows.frmPIDMonitor_open);
    // Called after the window is deleted, this hook must not reach it; the test passes if it
    // returns normally.
    program.link.hooks.UpdatePIDMonitor(); // nothing left to draw into
}

// Five-digit values (a target of 10,631 rpm) show whole in the boxes.
TEST_F(ProgramTest, PidMonitorBoxesShowFiveDigitValuesWhole)
{
    w().Form_Load({});
    w().menus.mnPIDmonitor->trigger();
    ASSERT_EQ(monitors().size(), 1);
    frmPIDMonitor *m = monitors().first();
    auto &live = program.link.state.live;
    // Three channels are filled together with their raw readings; channel 60's value is expected
    // whole in box number[11].
    for (const auto &[code, value] : {std::pair{60, 10631.0f}, {49, 12345.0f}, {53, 9876.0f}}) {
        live.ch_value[std::size_t(code)] = value;
        live.ch_raw[std::size_t(code)] = 1;
    }
    program.linkMachine.hooks.PIDMonitorChannels();
    ASSERT_EQ(m->number[11]->findChild<QLabel *>(QStringLiteral("lblValue"))->text(),
              QStringLiteral("10631"));
    // Each box's texts are checked, and any finding of kind Cut fails the test with its
    // description.
    for (kv::gauges::number *box : m->number)
        for (const kv::test::LegibilityFinding &f : kv::test::CheckTexts(box))
            EXPECT_NE(f.kind, kv::test::LegibilityFinding::Cut) << f.describe().toStdString();
    kv::test::SaveShot(*m, QStringLiteral("pid-monitor-five-digits"));
    m->close();
}
