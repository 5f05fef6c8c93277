// The sequencer engine on the test clock: the profile's phases, stops and
// the emergency message, the script's start and its refusal, and the two
// windows driven by keys.
#include "mainapp/automation/SeqScript.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/automation/frmSequencerStatus.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/Relays.h"

#include "TempHome.h"
#include "WindowShot.h"

#include "platform/MonoClock.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace kv::automation::test
{
namespace
{

using Frames = std::vector<std::pair<int, float>>;

// The throttle's value of `n` whole counts (255 are 100 %): a set point
// goes out, and is kept, as its nearest count.
float thrCounts(int n)
{
    return float(n * double(100 / 255.0f));
}

// Every parameter change the program makes, in order.
class Recorder final : public kv::devicelink::ParamWindow
{
public:
    void Update(std::int16_t &key, float &value) override { frames.emplace_back(key, value); }
    Frames frames;
};

class SequencerTest : public kv::test::TempHomeTest
{
protected:
    SequencerTest()
    {
        link.windows.open(kv::devicelink::ParamWindowSlot::Throttle, &recorder);
        dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked << r.title + "|" + r.text;
            return kv::common::Dialogs::Reply{};
        });
        seq.hooks.ShowPopup = [this](const QString &text) { popups << text; };
        seq.hooks.ReportLater = [this](const QString &text, const QString &) { reports << text; };
        app.cfg.show_seq_status = 0;
    }
    ~SequencerTest() override { link.windows.close(kv::devicelink::ParamWindowSlot::Throttle); }

    // One tick of tmrSequencer after `ms` on the clock.
    void tick(int ms = 100)
    {
        clock.advance(ms);
        seq.SeqTimer();
    }
    Frames take()
    {
        Frames f;
        f.swap(recorder.frames);
        return f;
    }
    QString writeScript(const QByteArray &text)
    {
        const QString path = QString::fromStdString(home.configDir()) + "/script.txt";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }

    kv::platform::TestClock clock;
    kv::common::App app{QString::fromStdString(home.configDir())};
    kv::common::Dialogs dialogs;
    kv::devicelink::DeviceLink link{app};
    kv::devicelink::Relays relays{app, link};
    Sequencer seq{app, dialogs, link, relays};
    Recorder recorder;
    QStringList asked, popups, reports;
};

std::string show(const Frames &f)
{
    std::string s;
    for (const auto &[k, v] : f)
        s += std::to_string(k) + "=" + std::to_string(v) + " ";
    return s;
}

TEST_F(SequencerTest, ProfilePhasesWithTheDefaultSettings)
{
    seq.LoadSequencerSettings();
    ASSERT_TRUE(seq.StartSequencer(0));
    EXPECT_TRUE(seq.seq_running());
    Frames f = take();
    EXPECT_EQ(f, (Frames{{212, 100}, {210, 3000}, {199, 2000}, {205, 1}, {195, 3}})) << show(f);
    // Phase 0 (2 s) ends on its 21st tick.
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_TRUE(take().empty());
    tick();
    f = take();
    EXPECT_EQ(f, (Frames{{200, 12000}, {193, 900}, {205, 2}})) << show(f);
    for (int i = 0; i < 101; ++i)
        tick();
    f = take();
    EXPECT_EQ(f, (Frames{{210, 12000}, {205, 1}, {202, 3}, {212, 0}})) << show(f);
    tick(); // phase 2 lasts 0 s: one tick
    f = take();
    EXPECT_EQ(f, (Frames{{199, 2000}, {193, -5000}, {205, 2}, {212, 0}})) << show(f);
    for (int i = 0; i < 21; ++i)
        tick();
    f = take();
    EXPECT_EQ(f, (Frames{{210, 2000}, {205, 1}, {212, 0}})) << show(f);
    for (int i = 0; i < 21; ++i)
        tick();
    f = take();
    EXPECT_EQ(f, (Frames{{212, 0}, {211, 0}})) << show(f);
    EXPECT_FALSE(seq.timerEnabled());
    EXPECT_TRUE(seq.seq_running()) << "\"Finish\" stays until the sequence is stopped";
    seq.StopSequencer();
    EXPECT_TRUE(take().empty()) << "a finished profile sends nothing more";
}

TEST(SequencerProfile, ThrottleRates)
{
    struct Case {
        float full, off, time, rate;
    };
    for (const Case c : {Case{100, 0, 0, 50}, Case{100, 0, 0.01f, 50}, Case{20, 50, 2, -0.765f},
                         Case{100, 0, 2, 2.55f}}) {
        SeqProfile p;
        p.seqThrottle_full = c.full;
        p.seqThrottle_off = c.off;
        EXPECT_NEAR(SeqThrottleRate(p, c.time), c.rate, 1e-5) << c.time;
    }
    SeqProfile p;
    p.seqEnd = 2000;
    p.seqMax = 12001;
    SeqCalcRamps(p);
    EXPECT_EQ(p.seq_rate[1], -5001) << "floor towards minus infinity";
}

TEST_F(SequencerTest, AStopClosesTheThrottleAtOnceAndNoRestartWhileItWindsDown)
{
    seq.LoadSequencerSettings();
    seq.StartSequencer(0);
    for (int i = 0; i < 25; ++i)
        tick(); // into phase 1
    take();
    seq.StopSequencer();
    Frames f = take();
    EXPECT_EQ(f, (Frames{{210, 2000}, {205, 1}, {212, 0}})) << show(f);
    EXPECT_FALSE(seq.seq_running());
    EXPECT_FALSE(seq.StartSequencer(0)) << "the profile still winds down";
    for (int i = 0; i < 21; ++i)
        tick();
    f = take();
    EXPECT_EQ(f, (Frames{{212, 0}, {211, 0}})) << show(f);
    EXPECT_TRUE(seq.StartSequencer(0));
}

TEST_F(SequencerTest, EmergencyMessageStopsAScriptAndClosesTheThrottle)
{
    seq.SeqEmergencyStop();
    EXPECT_EQ(popups, QStringList{"Emergency Stop Activated"});
    seq.SeqOpenFile(writeScript("THR=80\nTIME=10\nTHR=20\n"));
    ASSERT_TRUE(seq.StartSequencer(1));
    EXPECT_EQ(take(), (Frames{{212, 80}}));
    tick(0);
    seq.SeqEmergencyStop();
    EXPECT_EQ(take(), (Frames{{212, 0}}));
    EXPECT_FALSE(seq.seq_running());
    EXPECT_EQ(popups.last(), "Emergency Stop Activated\r\nSequencer Stopped");
    tick(20000);
    EXPECT_TRUE(take().empty());
}

TEST_F(SequencerTest, AScriptWithAReadErrorRefusesToStart)
{
    const QString path = writeScript("THR=10\nGOTO nowhere\n");
    EXPECT_FALSE(seq.SeqOpenFile(path));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("OpenFile|Line 2:")) << asked[0].toStdString();
    EXPECT_FALSE(seq.StartSequencer(1));
    EXPECT_FALSE(seq.seq_running());
    EXPECT_TRUE(take().empty());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Line 2:")) << reports[0].toStdString();
}

TEST_F(SequencerTest, EveryLineYieldsAndAnInvalidWaitChRefusesWithAMessage)
{
    link.state.live.ch_value[0x10] = 5;
    seq.SeqOpenFile(writeScript("THR=1\nTHR=2\nTHR=3\n"));
    ASSERT_TRUE(seq.StartSequencer(1));
    EXPECT_EQ(take(), (Frames{{212, thrCounts(3)}})) << "one line, then back to the event loop";
    EXPECT_TRUE(seq.timerEnabled());
    tick(0);
    EXPECT_EQ(take(), (Frames{{212, thrCounts(5)}}));
    tick(0);
    tick(0);
    EXPECT_FALSE(seq.seq_running());
    EXPECT_EQ(take(), (Frames{{212, thrCounts(8)}})) << "the end of a script sends nothing";
    // A second run of the same script behaves as the first.
    ASSERT_TRUE(seq.StartSequencer(1));
    for (int i = 0; i < 4; ++i)
        tick(0);
    EXPECT_EQ(take(), (Frames{{212, thrCounts(3)}, {212, thrCounts(5)}, {212, thrCounts(8)}}));

    // An invalid WAIT_CH: no start, a message naming its line.
    take();
    asked.clear();
    reports.clear();
    EXPECT_FALSE(seq.SeqOpenFile(writeScript("WAIT_CH=10 = 5\nWAIT_CH=10 ? 5\n")));
    EXPECT_FALSE(seq.StartSequencer(1));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("Line 2: WAIT_CH needs")) << reports[0].toStdString();
    EXPECT_TRUE(take().empty());
}

TEST_F(SequencerTest, StatusWindowClosesOnAnyKeyAndStopsTheSequence)
{
    app.cfg.show_seq_status = 1;
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    seq.hooks.MainWindow = [&main] { return &main; };
    seq.SeqOpenFile(writeScript("THR=50\nTIME=100\n"));
    ASSERT_TRUE(seq.StartSequencer(1));
    QPointer<frmSequencerStatus> status = seq.statusWindow();
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->isVisible());
    tick(0);
    EXPECT_EQ(status->lblSequencer->text(), "(2) TIME=100");
    take();
    // A key anywhere in the program reaches it.
    QTest::keyClick(&main, Qt::Key_A);
    EXPECT_FALSE(seq.seq_running());
    EXPECT_EQ(take(), (Frames{{212, 0}}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(status);

    // "Do not display this message again" is stored at once.
    ASSERT_TRUE(seq.StartSequencer(1));
    status = seq.statusWindow();
    status->chkDisableSeq->setChecked(true);
    EXPECT_EQ(app.store.read("kv1_38", "sequencer", "ShowSequencerStatus"), "0");
    status->close();
    EXPECT_FALSE(seq.seq_running());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(seq.StartSequencer(1));
    EXPECT_EQ(seq.statusWindow(), nullptr);
}

// F5 in another window is the program's start key: the sequence runs on.
// In the status window F5 stops it as every other key does; while a test
// records under it, the status bar says the recording goes on.
TEST_F(SequencerTest, TheStatusWindowStopsOnEveryKeyAndTellsOfARecordingLeftRunning)
{
    app.cfg.show_seq_status = 1;
    QStringList comments;
    seq.hooks.StatusComment = [&comments](const QString &text) { comments << text; };
    QWidget main;
    main.show();
    seq.hooks.MainWindow = [&main] { return &main; };
    for (const bool recording : {false, true})
        for (const Qt::Key key : {Qt::Key_F5, Qt::Key_Escape}) {
            SCOPED_TRACE(recording ? "recording" : "not recording");
            SCOPED_TRACE(key == Qt::Key_F5 ? "F5" : "Esc");
            link.state.run.test_running = recording;
            comments.clear();
            ASSERT_TRUE(seq.StartSequencer(0));
            QPointer<frmSequencerStatus> status = seq.statusWindow();
            ASSERT_TRUE(status);
            tick(0);
            take();
            QTest::keyClick(&main, Qt::Key_F5);
            EXPECT_TRUE(seq.seq_running());
            EXPECT_TRUE(status && status->isVisible());
            EXPECT_TRUE(take().empty());
            QTest::keyClick(status, key);
            EXPECT_FALSE(seq.seq_running());
            EXPECT_TRUE(!status || !status->isVisible());
            EXPECT_EQ(comments, recording ? QStringList{"Sequencer stopped; the test is still "
                                                        "recording until it is stopped"}
                                          : QStringList{});
            for (int i = 0; i < 100 && seq.timerEnabled(); ++i)
                tick(); // the idle phase runs out
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    link.state.run.test_running = false;
}

TEST_F(SequencerTest, WindowSingleStepsAScriptAndShowsItsLine)
{
    seq.SeqOpenFile(writeScript("MODE=S\nREF=3000 ; target\nTHR=40\n"));
    frmSequencer *w = seq.showWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(link.state.windows.frmSequencer_open);
    ASSERT_EQ(w->grd->rowCount(), 4);
    EXPECT_EQ(w->grd->item(2, 2)->text(), " target");
    w->tabs->setCurrentIndex(1);
    QTest::keyClick(w, Qt::Key_F8);
    EXPECT_EQ(take(), (Frames{{205, 1}}));
    EXPECT_FALSE(seq.timerEnabled()) << "paused after the line";
    EXPECT_TRUE(w->tbRun->isEnabled());
    EXPECT_FALSE(w->tbPause->isEnabled());
    QTest::keyClick(w, Qt::Key_F8);
    tick(0);
    EXPECT_EQ(take(), (Frames{{210, 3000}}));
    EXPECT_EQ(w->grd->currentRow(), 2);
    EXPECT_EQ(w->grd->item(2, 1)->background().color(), QColor(0xC0, 0xC0, 0xFF));
    QTest::keyClick(w->grd, Qt::Key_Escape); // stops, before the grid sees it
    EXPECT_FALSE(seq.seq_running());
    EXPECT_TRUE(w->tabs->isEnabled());
    EXPECT_EQ(w->grd->item(2, 1)->background().color(), QColor(Qt::white));
    // Typing a speed shows the ramps at once; Esc when idle closes and saves.
    w->tabs->setCurrentIndex(0);
    w->txtStart->setText("4000");
    EXPECT_EQ(w->lblRamp[0]->text(), "800");
    w->txtCLR_time->setText("3");
    QPointer<frmSequencer> alive = w;
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(link.state.windows.frmSequencer_open);
    EXPECT_EQ(app.store.read("kv1_38", "sequencer", "seqCLR_time"), "3");
    EXPECT_EQ(app.store.read("kv1_38", "sequencer", "seqStart"), "4000");
}

// A profile field takes only what the parameters it goes to hold as
// written: anything else is refused with a message naming the field, the
// field shows the value kept, and the ramps and the run follow that one.
TEST_F(SequencerTest, TheProfileRefusesWhatItsParametersCannotHold)
{
    seq.LoadSequencerSettings();
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(0);
    const struct {
        QLineEdit *box;
        const char *typed, *caption;
        bool taken;
    } cases[] = {
        {w->txtMax, "40000", "Max RPM", false},   {w->txtMax, "16384", "Max RPM", false},
        {w->txtStart, "-5", "Starting RPM", false}, {w->txtEnd, "20000", "Ending RPM", false},
        {w->txtThrottle_full, "150", "Throttle", false},
        {w->txtThrottle_off, "-1", "Throttle", false}, {w->txtMax, "16383", "Max RPM", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.caption) + " " + c.typed);
        asked.clear();
        const QString before = c.box->text(), ramp = w->lblRamp[0]->text();
        c.box->selectAll();
        QTest::keyClicks(c.box, c.typed);
        emit c.box->editingFinished(); // the operator leaves the field
        if (c.taken) {
            EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
            EXPECT_EQ(c.box->text(), c.typed);
            continue;
        }
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("|%1: \"%2\" is not ").arg(c.caption, c.typed)))
            << asked[0].toStdString();
        EXPECT_EQ(c.box->text(), before);
        EXPECT_EQ(w->lblRamp[0]->text(), ramp);
    }
    kv::test::SaveShot(*w, "frmSequencer-refused");
    EXPECT_EQ(w->lblRamp[0]->text(), "1338") << "(16383 - 3000) / 10";
    // The run sends the speed the profile kept.
    ASSERT_TRUE(seq.StartSequencer(0));
    take();
    for (int i = 0; i < 21; ++i)
        tick();
    EXPECT_EQ(take(), (Frames{{200, 16383}, {193, 1338}, {205, 2}}));
    seq.StopSequencer();
    w->close();
}

// A profile started (toolbar, F5) while a field still holds a value it
// refuses is not started: the refusal shows, the field shows what is kept,
// nothing is sent; the next start runs what is kept.
TEST_F(SequencerTest, ARefusedProfileValueCancelsTheRun)
{
    seq.LoadSequencerSettings();
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(0);
    QApplication::setActiveWindow(w);
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "F5" : "the tool bar");
        asked.clear();
        w->txtMax->setFocus();
        w->txtMax->selectAll();
        QTest::keyClicks(w->txtMax, "40000");
        take();
        if (byKey)
            QTest::keyClick(w->txtMax, Qt::Key_F5);
        else
            w->tbRun->trigger();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains("|Max RPM: \"40000\" is not ")) << asked[0].toStdString();
        EXPECT_EQ(w->txtMax->text(), "12000");
        EXPECT_FALSE(seq.seq_running());
        EXPECT_TRUE(w->tbRun->isEnabled());
        tick();
        EXPECT_TRUE(take().empty());
    }
    w->tbRun->trigger();
    EXPECT_TRUE(seq.seq_running());
    seq.StopSequencer();
    w->close();
}

// A ramp's rate comes from its speeds and time: an entry giving a rate the
// ramp rate's key does not hold is refused naming its field (the rate is
// never shown beyond what goes out), on leaving it and at the start.
TEST_F(SequencerTest, ARampTimeOrSpeedGivingARateBeyondItsKeyIsRefused)
{
    seq.LoadSequencerSettings(); // 3000 to 12000 in 10 s, down to 2000 in 2 s
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(0);
    const struct {
        QLineEdit *box;
        const char *typed, *named; // named: "" when taken
        int ramp;
        const char *shown; // once left
    } cases[] = {
        {w->txtTime[1], "0.5", "Acceleration Time: it gives a ramp of 18000 RPM/s", 0, "900"},
        {w->txtTime[3], "0.5", "Braking Time: it gives a ramp of -20000 RPM/s", 1, "-5000"},
        {w->txtTime[1], "0.75", "", 0, "12000"},
        {w->txtMax, "16383", "Max RPM: it gives a ramp of 17844 RPM/s", 0, "12000"},
        {w->txtEnd, "0", "", 1, "-6000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.named);
        asked.clear();
        const QString before = c.box->text();
        c.box->selectAll();
        QTest::keyClicks(c.box, c.typed);
        for (QLabel *rate : w->lblRamp)
            EXPECT_LE(std::fabs(rate->text().toDouble()), 16383.5) << "what is shown goes out";
        emit c.box->editingFinished();
        if (!*c.named) {
            EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
            continue;
        }
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("|") + c.named)) << asked[0].toStdString();
        EXPECT_TRUE(asked[0].contains("-16383.5 to 16383.5 RPM/s")) << asked[0].toStdString();
        EXPECT_EQ(c.box->text(), before);
        EXPECT_EQ(w->lblRamp[c.ramp]->text(), c.shown);
    }
    kv::test::SaveShot(*w, "frmSequencer-ramp-refused");
    // Typed and not left: the start is refused too.
    asked.clear();
    w->txtTime[1]->selectAll();
    QTest::keyClicks(w->txtTime[1], "0.1");
    take();
    w->tbRun->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("|Acceleration Time: ")) << asked[0].toStdString();
    EXPECT_FALSE(seq.seq_running());
    EXPECT_TRUE(take().empty());
    w->close();
}

// Closing the window halts a running sequence where it is, as a pause; the
// operator's stop (Esc, the status window) still ends it.
// A script is a few hundred lines: a file past the size or line limit is
// refused with its name and keeps no line; one just within is read whole.
TEST_F(SequencerTest, TheOpenButtonRefusesAScriptPastItsLimits)
{
    const QByteArray head = "MODE=S\n;";
    const auto comment = [&](std::size_t bytes) {
        return head + QByteArray(qsizetype(bytes - std::size_t(head.size())), 'x');
    };
    const qsizetype lines = qsizetype(kSeqScriptMaxLines);
    const struct {
        const char *what;
        QByteArray text;
        const char *refusal; // empty: read
        int kept;
    } cases[] = {
        {"one byte past the size", comment(kSeqScriptMaxBytes + 1), "larger than 1 MB", 0},
        {"the largest size", comment(kSeqScriptMaxBytes), "", 2},
        {"one comma past the lines", QByteArray(lines + 1, ','), "more than 10000 lines", 0},
        {"the most lines", QByteArray(lines, ','), "", int(lines)},
    };
    frmSequencer *w = seq.showWindow();
    ASSERT_NE(w, nullptr);
    w->tabs->setCurrentIndex(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = writeScript(c.text);
        asked.clear();
        dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
            asked << r.title + "|" + r.text;
            kv::common::Dialogs::Reply reply;
            reply.accepted = true;
            reply.paths = QStringList{path};
            return reply;
        });
        QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
        EXPECT_EQ(int(seq.script.lines.size()), c.kept);
        EXPECT_EQ(w->grd->rowCount(), c.kept + 1);
        if (*c.refusal) {
            ASSERT_EQ(asked.size(), 2) << "the file dialog, then the refusal";
            EXPECT_TRUE(asked[1].startsWith("OpenFile|")) << asked[1].toStdString();
            EXPECT_TRUE(asked[1].contains(path)) << asked[1].toStdString();
            EXPECT_TRUE(asked[1].contains(c.refusal)) << asked[1].toStdString();
            reports.clear();
            QTest::keyClick(w, Qt::Key_F5);
            EXPECT_FALSE(seq.seq_running());
            ASSERT_EQ(reports.size(), 1) << "the start is refused";
            EXPECT_TRUE(reports[0].contains(path)) << reports[0].toStdString();
            ASSERT_TRUE(w->tbRun->isEnabled());
        } else {
            EXPECT_EQ(asked.size(), 1) << "only the file dialog";
        }
    }
    kv::test::SaveShot(*w, "sequencer-most-lines");
}

TEST_F(SequencerTest, ClosingTheWindowHaltsARunningSequenceUntilItIsStopped)
{
    seq.SeqOpenFile(writeScript("THR=60\nTIME=100\n"));
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(1);
    w->tbRun->trigger();
    tick(0);
    ASSERT_EQ(take(), (Frames{{212, 60}}));
    w->close();
    EXPECT_TRUE(seq.seq_running());
    EXPECT_TRUE(take().empty()) << "nothing sent at the close";
    seq.StopSequencer();
    EXPECT_FALSE(seq.seq_running());
    EXPECT_EQ(take(), (Frames{{212, 0}}));
}

TEST_F(SequencerTest, PlaybackWithoutAFileRefusesToStartWithAMessage)
{
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(2);
    w->tbRun->trigger();
    EXPECT_FALSE(seq.seq_running());
    EXPECT_TRUE(w->tbRun->isEnabled());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("no playback file is loaded")) << reports[0].toStdString();
    w->close();
}

// The window's "Open" of the playback tab answered with `path`.
void answerOpen(kv::common::Dialogs &dialogs, QStringList &asked, const QString &path)
{
    dialogs.setHandler([&asked, path](const kv::common::Dialogs::Request &r) {
        asked << r.title + "|" + r.text;
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = QStringList{path};
        return reply;
    });
}

std::vector<float> targets(const Frames &frames)
{
    std::vector<float> rpm;
    for (const auto &[key, value] : frames)
        if (key == 210 && (rpm.empty() || rpm.back() != value))
            rpm.push_back(value);
    return rpm;
}

TEST_F(SequencerTest, APausedPlaybackGoesOnWithTheRowWhereItStopped)
{
    // Rows every 0.1 s; a 5000 rpm plateau from 4.9 s to 5.9 s of the playback.
    QByteArray csv;
    for (int i = 1; i <= 100; ++i)
        csv += QByteArray::number(i / 10.0, 'f', 1) + ';' +
               (i < 50 ? "3000" : i <= 60 ? "5000" : "2000") + ";50\n";
    const QString path = writeScript(csv);
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(2);
    answerOpen(dialogs, asked, path);
    QTest::mouseClick(w->cmdOpenCSV, Qt::LeftButton);
    ASSERT_EQ(seq.playback.seq_csv_rows(), 100);
    w->tbRun->trigger();
    for (int i = 0; i < 47; ++i)
        tick();
    EXPECT_EQ(w->lblSimulationTime->text(), "4.7");
    w->tbPause->trigger();
    clock.advance(3600);
    seq.SeqTimer();
    EXPECT_EQ(targets(take()), (std::vector<float>{3000})) << "nothing sent while paused";
    w->tbRun->trigger();
    EXPECT_EQ(w->lblSimulationTime->text(), "4.7");
    tick();
    EXPECT_EQ(w->lblSimulationTime->text(), "4.8") << "the clock stood while paused";
    while (seq.seq_running())
        tick();
    EXPECT_EQ(targets(take()), (std::vector<float>{3000, 5000, 2000}));
    w->close();
}

// The window reopened on a sequence its closing halted shows it halted:
// Run resumes it where it stood (a playback's clock too), Stop ends it.
TEST_F(SequencerTest, AReopenedWindowResumesTheSequenceItsClosingHalted)
{
    QByteArray csv;
    for (int i = 1; i <= 30; ++i)
        csv += QByteArray::number(i / 10.0, 'f', 1) + ";3000;50\n";
    const QString csvPath = QString::fromStdString(home.configDir()) + "/playback.csv";
    {
        QFile f(csvPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(csv);
    }
    frmSequencer *w = seq.showWindow();
    // The script: THR=60, a second's wait, THR=70.
    seq.SeqOpenFile(writeScript("THR=60\nTIME=1\nTHR=70\n"));
    w->tabs->setCurrentIndex(1);
    w->tbRun->trigger();
    tick(0);
    ASSERT_EQ(take(), (Frames{{212, 60}}));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock.advance(5000);
    seq.SeqTimer();
    EXPECT_TRUE(take().empty()) << "halted while closed";
    w = seq.showWindow();
    EXPECT_TRUE(w->tbRun->isEnabled());
    EXPECT_TRUE(w->cmdRun->isEnabled());
    EXPECT_FALSE(w->tbPause->isEnabled());
    EXPECT_TRUE(w->tbStop->isEnabled());
    kv::test::SaveShot(*w, "sequencer-reopened-halted");
    w->tbRun->trigger();
    EXPECT_FALSE(w->tbRun->isEnabled());
    EXPECT_TRUE(w->tbPause->isEnabled());
    for (int i = 0; i < 15 && seq.seq_running(); ++i)
        tick();
    EXPECT_EQ(take(), (Frames{{212, thrCounts(178)}})) << "the script went on after its wait";
    EXPECT_FALSE(seq.seq_running());

    // The playback: its clock stands while the window is closed.
    w->tabs->setCurrentIndex(2);
    answerOpen(dialogs, asked, csvPath);
    QTest::mouseClick(w->cmdOpenCSV, Qt::LeftButton);
    ASSERT_EQ(seq.playback.seq_csv_rows(), 30);
    w->tbRun->trigger();
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(w->lblSimulationTime->text(), "1.0");
    w->close();
    clock.advance(5000);
    seq.SeqTimer();
    w = seq.showWindow();
    EXPECT_TRUE(w->tbRun->isEnabled());
    EXPECT_FALSE(w->tbPause->isEnabled());
    EXPECT_TRUE(w->tbStop->isEnabled());
    w->tbRun->trigger();
    tick();
    EXPECT_EQ(w->lblSimulationTime->text(), "1.1") << "the clock stood while closed";
    w->tbStop->trigger();
    EXPECT_FALSE(seq.seq_running());
    w->close();
}

// In "," mode every field stands in quotes, blanks after the commas as the
// separator's caption shows them; a row written otherwise is an error that
// names its line, and says so when the file fits the other separator; the
// file loaded before then plays on.
TEST_F(SequencerTest, PlaybackFilesAreReadAsTheChosenSeparatorWritesThem)
{
    const struct {
        const char *what;
        int separator; // the option chosen: 0 ";", 1 ","
        QByteArray csv;
        std::vector<float> sent; // empty: refused
        const char *says;
    } cases[] = {
        {"blanks after the commas", 1, "\"1\", \"2000\", \"10\"\n\"2\", \"3000\", \"20\"\n",
         {2000, 3000}, ""},
        {"no blanks", 1, "\"1\",\"2000\",\"10\"\n\"2\",\"3000\",\"20\"\n", {2000, 3000}, ""},
        {"semicolons", 0, "1;2000;10\n2; 3000 ;20\n", {2000, 3000}, ""},
        {"a semicolon file read with commas", 1, "1;2000;10\n2;3000;20\n", {},
         "Line 1 is written for the other separator: the file reads as Semicolon"},
        {"a comma file read with semicolons", 0, "\"1\", \"2000\", \"10\"\n", {},
         "Line 1 is written for the other separator: the file reads as Comma"},
        {"an unquoted field", 1, "\"1\",\"2000\",\"10\"\n\"2\",3000,\"20\"\n", {},
         "Line 2 cannot be read with the separator Comma"},
        {"a quoted field", 0, "1;2000;10\n2;3000;20\n3;\"4000\";30\n", {},
         "Line 3 cannot be read with the separator Semicolon"},
    };
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        w->optSepparator[std::size_t(c.separator)]->click();
        const QString path = writeScript(c.csv);
        asked.clear();
        answerOpen(dialogs, asked, path);
        QTest::mouseClick(w->cmdOpenCSV, Qt::LeftButton);
        reports.clear();
        take();
        w->tbRun->trigger();
        while (seq.seq_running())
            tick();
        if (c.sent.empty()) {
            ASSERT_EQ(asked.size(), 2) << "the file dialog, then the refusal";
            EXPECT_TRUE(asked[1].startsWith(QStringLiteral("OpenFile|") + c.says))
                << asked[1].toStdString();
            EXPECT_TRUE(reports.isEmpty()) << reports.join(" / ").toStdString();
            EXPECT_EQ(targets(take()), (std::vector<float>{2000, 3000}))
                << "the file loaded before";
        } else {
            EXPECT_EQ(asked.size(), 1) << asked.join(" / ").toStdString();
            EXPECT_EQ(targets(take()), c.sent);
        }
    }
    w->close();
}

// Reading a script stops at the line that fails: the lines before it are
// shown, none after it, and the script still refuses to start.
TEST_F(SequencerTest, ScriptReadingStopsAtTheLineThatFails)
{
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(1);
    const struct {
        const char *script;
        int kept;
        const char *says;
    } cases[] = {
        {"THR=10\nGOTO nowhere\nTHR=20\nREF=3000\n", 1, "Line 2:"},
        {"a:\nTHR=10\nA:\nTHR=30\n", 2, "Line 3:"},
        {"REL9=ON\nTHR=10\n", 0, "Line 1:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.script);
        asked.clear();
        reports.clear();
        answerOpen(dialogs, asked, writeScript(c.script));
        QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
        ASSERT_EQ(asked.size(), 2);
        EXPECT_TRUE(asked[1].startsWith(QStringLiteral("OpenFile|") + c.says)) << asked[1].toStdString();
        EXPECT_EQ(int(seq.script.lines.size()), c.kept);
        EXPECT_EQ(w->grd->rowCount(), c.kept + 1) << "the header and the lines before the error";
        QTest::keyClick(w, Qt::Key_F5);
        EXPECT_FALSE(seq.seq_running());
        ASSERT_EQ(reports.size(), 1) << "the start is refused";
        EXPECT_TRUE(reports[0].contains(c.says)) << reports[0].toStdString();
        EXPECT_TRUE(take().empty());
    }
    w->close();
}

// A set point its parameter cannot hold as written is a read error naming
// its line, never the controller's extreme; one just inside is sent as is.
TEST_F(SequencerTest, ASetPointBeyondItsParameterIsAReadError)
{
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(1);
    const struct {
        const char *command;
        int key;
        float sent; // the value sent when the line reads
        bool reads;
    } cases[] = {
        // The controller reads the speed target unsigned: no target below 0.
        {"REF=16383.5", 210, 16383.5f, true},     {"PID_REF=-16383.5", 210, 0, false},
        {"REF=0", 210, 0, true},                  {"REF=-100", 210, 0, false},
        {"REF=16384", 210, 0, false},             {"REF=-16384", 210, 0, false},
        {"REF=20000", 210, 0, false},             {"REF=-20000", 210, 0, false},
        {"REF=1E300", 210, 0, false},             {"RAMP=-16383.5", 193, -16383.5f, true},
        {"RAMP=16384", 193, 0, false},            {"THR=100", 212, 100, true},
        {"THR=100.5", 212, 0, false},             {"BRAKE=100", 194, 100, true},
        {"BRAKE=100.1", 194, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        asked.clear();
        reports.clear();
        take();
        answerOpen(dialogs, asked, writeScript(QByteArray("MODE=S\n") + c.command + "\n"));
        QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
        QTest::keyClick(w, Qt::Key_F5);
        for (int i = 0; i < 3; ++i)
            tick(0);
        const Frames sent = take();
        if (c.reads) {
            EXPECT_EQ(asked.size(), 1) << "only the file dialog";
            ASSERT_EQ(sent.size(), 2u) << show(sent);
            EXPECT_EQ(sent[1], std::make_pair(c.key, c.sent)) << show(sent);
        } else {
            ASSERT_EQ(asked.size(), 2);
            EXPECT_TRUE(asked[1].startsWith("OpenFile|Line 2:")) << asked[1].toStdString();
            EXPECT_TRUE(asked[1].contains(c.command + std::strcspn(c.command, "=") + 1))
                << asked[1].toStdString();
            EXPECT_FALSE(seq.seq_running());
            EXPECT_TRUE(sent.empty()) << show(sent);
            ASSERT_EQ(reports.size(), 1) << "the start is refused";
        }
    }
    w->close();
}

// A message quotes a short prefix of the word it names, however long the
// word: a box laid out around a megabyte of text freezes the program.
TEST_F(SequencerTest, AReadErrorQuotesOnlyTheStartOfALongWord)
{
    // Each script within the size a script may have.
    const QByteArray word = "W" + QByteArray(kSeqScriptMaxBytes / 2 - 100, '7');
    const QByteArray digits = QByteArray(kSeqScriptMaxBytes - 100, '9');
    const struct {
        const char *what;
        QByteArray script;
        QString says;
    } cases[] = {
        {"GOTO", "GOTO " + word, "Line 1: the label W777"},
        {"TIME", "TIME=" + digits, "Line 1: the number 9999"},
        {"relay", "REL" + word + "=ON", "Line 1: the relay of REL"},
        {"twice", word + ":\n" + word + ":\n", "Line 2: the label W777"},
    };
    frmSequencer *w = seq.showWindow();
    w->tabs->setCurrentIndex(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        answerOpen(dialogs, asked, writeScript(c.script));
        QTest::mouseClick(w->cmdOpen, Qt::LeftButton);
        ASSERT_EQ(asked.size(), 2);
        EXPECT_TRUE(asked[1].contains(c.says)) << asked[1].left(200).toStdString();
        EXPECT_TRUE(asked[1].contains("...")) << asked[1].left(200).toStdString();
        EXPECT_LT(asked[1].size(), 400) << asked[1].left(200).toStdString();
    }
    w->close();
}

TEST(SequencerEditor, SettingThenVisualThenEditorThenXdgOpen)
{
    struct Case {
        const char *notepad, *visual, *editor, *expected;
    };
    const Case cases[] = {
        {"/usr/bin/kate", "vim", "nano", "/usr/bin/kate"},
        {"c:\\windows\\system32\\notepad.exe", "gvim", "nano", "gvim"},
        {"", "", "nano", "nano"},
        {"  ", "", "", "xdg-open"},
    };
    for (const Case &c : cases) {
        qputenv("VISUAL", c.visual);
        qputenv("EDITOR", c.editor);
        EXPECT_EQ(SequencerEditor(QString::fromLatin1(c.notepad)), QLatin1String(c.expected));
    }
    qunsetenv("VISUAL");
    qunsetenv("EDITOR");
}

} // namespace
} // namespace kv::automation::test
