// The connection progress window and the port detection window, offscreen,
// the detection against the bench simulator over a pseudo-terminal.
#include "DeviceLinkFixture.h"

#include "BenchSimHarness.h"
#include "WaitUntil.h"

#include "mainapp/common/TextContrast.h"
#include "mainapp/devicelink/frmAutoComms.h"
#include "mainapp/devicelink/frmConnecting.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace kv::devicelink::test
{
namespace
{

class ConnectingWindow : public DeviceLinkTest
{
protected:
    // Returns the log box's lines; SkipEmptyParts drops the empty piece that the last line's break
    // leaves at the end.
    QStringList logLines(frmConnecting &w)
    {
        // The box keeps each line's CR LF as one line break.
        return w.txtConnLog->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(ConnectingWindow, EachItemOnceAndConfigUntilOK)
{
    // The window is built while the link is in state 1, and the first expected log line is the
    // status line "STATUS = Connecting".
    link.state.link.link_state = 1;
    frmConnecting w(app, link, false);
    EXPECT_TRUE(link.state.windows.frmConnecting_open);
    // Item 1 is sent twice, but only one "FW type" line is expected, so a repeated item is logged
    // once.
    w.Update(1, QStringLiteral("5"));
    w.Update(1, QStringLiteral("5"));
    // Item 7 texts are logged with a "CONFIG=" prefix up to "OK". The second "Frame OK", which
    // comes after "OK", is expected to be dropped.
    for (const char *t : {"Frame OK", "Send Newer Data", "OK", "Frame OK"})
        w.Update(7, QString::fromLatin1(t));
    EXPECT_EQ(logLines(w), (QStringList{"STATUS = Connecting", "FW type", "CONFIG=Frame OK",
                                        "CONFIG=Send Newer Data", "CONFIG=OK"}));
    EXPECT_EQ(w.statText->text(), QStringLiteral("CONFIG=OK"));
    // The window was built with false, so the log box holds its lines but stays hidden.
    EXPECT_TRUE(w.txtConnLog->isHidden()) << "filled but hidden without details";
    // Eight item-10 updates are expected to bring the bar to 1000. By the assertion's own count of
    // ten steps of 100, the earlier updates account for the other two.
    for (int i = 0; i < 8; ++i)
        w.Update(10, QStringLiteral("step"));
    EXPECT_EQ(w.pgr->value(), 1000) << "ten steps of 100 fill the bar";
}

TEST_F(ConnectingWindow, MaxTriesTurnsRedAndClosesAfterASecond)
{
    // The window is on the heap and watched through a QPointer, because the test expects it to
    // destroy itself after closing.
    auto *w = new frmConnecting(app, link, true);
    QPointer<frmConnecting> alive(w);
    w->show();
    EXPECT_FALSE(w->txtConnLog->isHidden());
    // Item 8 reports that the tries ran out. The status is rewritten in capitals, the bar is
    // hidden and the background turns pure red.
    w->Update(8, QStringLiteral("MAX TRIES exceeded!"));
    EXPECT_EQ(w->statText->text(), QStringLiteral("CONFIG: MAX TRIES EXCEEDED"));
    EXPECT_TRUE(w->pgr->isHidden());
    EXPECT_EQ(w->palette().color(QPalette::Window).rgb(), qRgb(255, 0, 0));
    // Waits for the window to destroy itself; the test name says after about a second. Its
    // destruction must also clear the open flag checked next.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), kv::test::generousMs(3000));
    EXPECT_FALSE(link.state.windows.frmConnecting_open);
}

class AutoCommsTest : public DeviceLinkTest
{
protected:
    // The port number that the simulator's pseudo-terminal is registered under.
    static constexpr int kCom = 14;

    // With identifies false, the simulator neither answers a stop nor sends idle chatter, so a
    // port that opens never identifies a controller.
    void startSim(bool identifies)
    {
        kv::benchsim::Config config;
        config.switches.answerStop = identifies;
        config.switches.idleChatter = identifies;
        kv::benchsim::normalize(config);
        sim = kv::test::BenchSimHarness::onPty(kCom, config);
        ASSERT_TRUE(sim);
        chart.setSocket(0, 0);
        // Set to 4 so the window's constructor can be seen resetting it to 0.
        link.state.link.link_state = 4;
        // Replaces port opening. It records each port tried, opens it through the chart, and marks
        // simOpen only for kCom. After opening it sends "S".
        hooks.AbrirPuerto = [this](int port, bool) {
            opened.push_back(port);
            link.state.link.port_open = chart.PortOpen(static_cast<std::int16_t>(port)) != 0;
            simOpen = port == kCom;
            portOpened(sim->sentBytes());
            chart.PortOutput(QStringLiteral("S"), 1);
            return link.state.link.port_open;
        };
        hooks.ClearComChecks = [this] { ++clearedChecks; };
        hooks.ActualizaImgConexion = [this](bool on) { connectedShown = on; };
    }

    // One tick of the window's timer after 100 ms of controller time.
    void tick(frmAutoComms &w)
    {
        // Advances the simulator by 100 ms. Its bytes are delivered straight to the link while its
        // port is open; otherwise Oncom polls the chart's port. The window's timer then fires
        // once.
        sim->step(100);
        if (simOpen)
            deliverSent(sim->sentBytes());
        else
            link.Oncom();
        w.Timer1_Timer();
    }

    // The first visible label whose "tag" property equals tag, or nullptr if there is none.
    QLabel *lineOf(frmAutoComms &w, const QString &tag)
    {
        for (QLabel *l : w.lblCOM)
            if (l && !l->isHidden() && l->property("tag").toString() == tag)
                return l;
        return nullptr;
    }

    std::unique_ptr<kv::test::BenchSimHarness> sim;
    AutoCommsHooks hooks;
    std::vector<int> opened;
    bool simOpen = false; // the port opened last is the simulator's
    int clearedChecks = 0;
    bool connectedShown = false;
};

TEST_F(AutoCommsTest, ControllerThatIdentifiesIsTakenAndTheWindowClosesLater)
{
    startSim(true);
    frmAutoComms w(app, link, hooks);
    EXPECT_TRUE(link.state.windows.frmAutoComms_open);
    EXPECT_EQ(link.state.link.link_state, 0);
    QLabel *line = lineOf(w, QString::number(kCom));
    ASSERT_NE(line, nullptr);
    // At most 400 ticks, which is 40 s of simulated time, stopping as soon as kCom becomes the
    // main port.
    for (int i = 0; i < 400 && app.cfg.main_comm != kCom; ++i)
        tick(w);
    EXPECT_EQ(app.cfg.main_comm, kCom);
    EXPECT_TRUE(connectedShown);
    EXPECT_TRUE(line->text().endsWith(app.lang_text(172)));
    EXPECT_TRUE(line->font().bold());
    EXPECT_EQ(w.lblstatus->text(), app.lang_text(378) + QStringLiteral(" %1").arg(kCom));
    // Once a port is found, the timer slows to 3 s and the dialog stays open. The next timer tick
    // accepts it.
    EXPECT_EQ(w.Timer1->interval(), 3000);
    EXPECT_EQ(w.result(), 0);
    w.Timer1_Timer();
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_TRUE(link.state.link.port_open) << "the found port stays open";
}

TEST_F(AutoCommsTest, SerialPortThatOpensButNeverIdentifiesIsNotTaken)
{
    startSim(false);
    app.cfg.main_comm = 3;
    frmAutoComms w(app, link, hooks);
    const int candidates = int(std::count_if(w.lblCOM.begin(), w.lblCOM.end(),
                                             [](QLabel *l) { return l && !l->isHidden(); }));
    // One candidate's worth of ticks more than the number of visible lines. With 3 lines the limit
    // is 4 × kTicksPerCandidate, and the loop ends earlier if the timer stops.
    const int limit = (candidates + 1) * frmAutoComms::kTicksPerCandidate;
    for (int i = 0; i < limit && w.Timer1->isActive(); ++i)
        tick(w);
    EXPECT_EQ(app.cfg.main_comm, 3);
    EXPECT_EQ(w.lblstatus->text(), app.lang_text(374));
    // The failure text is red, adjusted by LegibleOn against the window's background.
    EXPECT_EQ(w.lblstatus->palette().color(QPalette::WindowText),
              kv::common::LegibleOn(QColor(255, 0, 0), w.palette().color(QPalette::Window)))
        << "red, darkened to stand out";
    EXPECT_FALSE(link.state.link.port_open) << "the link is closed";
    // The com checks are cleared exactly once when the search fails.
    EXPECT_EQ(clearedChecks, 1);
    EXPECT_TRUE(lineOf(w, QString::number(kCom))->text().endsWith(app.lang_text(379)));
    // kCom was opened during the search, yet it was not taken.
    EXPECT_NE(std::find(opened.begin(), opened.end(), kCom), opened.end());
}

} // namespace
} // namespace kv::devicelink::test
