// The sequencer against the bench simulator over a pseudo-terminal, on the
// test clock: a script started by the start button with the test type
// "Sequencer" drives the bench through a recorded test; the profile from
// the sequencer window; Esc on the main window; a CSV playback from its
// playback tab; the controller's emergency message, also while the operator
// records and after a line that lost its end.
#include "BenchRun.h"
#include "KeptMaxima.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/PlaybackPicture.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/setup/frmTestData.h"

#include "ParamTable.h"
#include "WindowShot.h"

#include "chartcontrol/model/ChartTest.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>

namespace kv::run::test
{
namespace
{

using Frames = std::vector<std::pair<int, double>>;

// Fixture for the sequencer tests: it starts the bench simulator with model 4 and then changes a
// few settings. Each test reads back what reached the bench from the simulator's command log,
// using mark() and writes().
class SequencerEndToEnd : public BenchRun
{
protected:
    // The settings are written after begin(config) and hold for every test of this fixture. Tests
    // that need a live link either call arm() or wait themselves for link_state 3 and a nonzero
    // connected.
    SequencerEndToEnd()
    {
        kv::benchsim::Config config;
        config.model = 4;
        begin(config);
        kv::common::SettingsState &cfg = app().cfg;
        cfg.useclamp = 0;
        cfg.rpm_ratio = 3;
        cfg.automode = 1;
        cfg.keep_gauges = 0;
        cfg.popup_message = 0;
        cfg.show_seq_status = 0;
    }
    // Dereferences program.sequencer with no check, so every test relies on the program having
    // created a sequencer.
    kv::automation::Sequencer &seq() { return *program.sequencer; }
    // The parameter writes the simulator received from `from` on, as values.
    Frames writes(std::size_t from = 0) const
    {
        // Walks the command log from index `from`, which is normally a value taken earlier from
        // mark(), so only commands logged after that mark come back. frameOf drops everything that
        // is not a parameter write.
        Frames out;
        const auto &all = sim->sim().commands();
        for (std::size_t i = from; i < all.size(); ++i)
            if (const std::optional<Frames::value_type> frame = frameOf(all[i].command))
                out.push_back(*frame);
        return out;
    }
    // Turns a logged command into a (key, value) pair. Only ParamWrite commands whose first byte
    // lies in 193..212 count. The value is bytes 1 and 2 read low byte first, times the key's
    // scale, or times 1 when the scale is zero. For example, bytes 0x10 and 0x01 give raw = 16 +
    // 256 = 272.
    static std::optional<Frames::value_type> frameOf(const Command &c)
    {
        if (c.kind != Command::Kind::ParamWrite || c.bytes[0] < 193 || c.bytes[0] > 212)
            return std::nullopt;
        const int k = c.bytes[0];
        const int raw = c.bytes[1] + 256 * c.bytes[2];
        const double scale = kv::benchsim::ParamTable::scaleOf(k);
        // Only key::kRampRate is read as signed: a raw 65535 becomes -1 there, while any other key
        // keeps 65535.
        return Frames::value_type(k, (k == key::kRampRate ? std::int16_t(raw) : raw) *
                                         (scale ? scale : 1));
    }
    // The number of commands logged so far. Passing it to writes() later limits the result to what
    // was sent after this point.
    std::size_t mark() const { return sim->sim().commands().size(); }
    // `text` opened as the script, "Sequencer" chosen in the set-up panel.
    kv::setup::frmTestData *scriptChosen(const QByteArray &text)
    {
        // The script is opened before the test type is chosen. Returns null when the program has
        // no set-up panel, and callers assert on that.
        seq().SeqOpenFile(script(text));
        kv::setup::frmTestData *panel = program.testDataPanel();
        if (panel)
            panel->optTestType[5]->click(); // "Sequencer"
        return panel;
    }
    // The sequencer window runs its first profile, half a second in; null
    // when the window did not open.
    kv::automation::frmSequencer *runFirstProfile()
    {
        // Opens the window from the menu, picks tab 0 (the profile tab in these tests), runs it
        // and advances the sequencer clock by 500 ms so the first phase has gone out.
        w().menus.mnSequencer->trigger();
        kv::automation::frmSequencer *win = seq().window();
        if (win == nullptr)
            return nullptr;
        win->tabs->setCurrentIndex(0);
        win->tbRun->trigger();
        runSeq(500);
        return win;
    }
};

// Formats frames as "k=v " for failure messages. std::to_string prints doubles with six decimals,
// so {195, 2.55} shows as "195=2.550000 ".
std::string show(const Frames &f)
{
    std::string s;
    for (const auto &[k, v] : f)
        s += std::to_string(k) + "=" + std::to_string(v) + " ";
    return s;
}

// Sizes are compared with ASSERT, so a length mismatch returns before the loop can index past
// either vector. Keys must match exactly. Each value may differ by one step of its key's scale, or
// by 0.5 when the key has no scale.
void expectFrames(const Frames &got, const Frames &want)
{
    ASSERT_EQ(got.size(), want.size()) << show(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << show(got);
        const double scale = kv::benchsim::ParamTable::scaleOf(want[i].first);
        EXPECT_NEAR(got[i].second, want[i].second, scale ? scale : 0.5) << show(got);
    }
}

// The start button with "Sequencer" as test type runs the script, and its RECORD=ON starts a real
// recording.
TEST_F(SequencerEndToEnd, StartButtonRunsAScriptThroughARecordedTest)
{
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    kv::setup::frmTestData *panel = scriptChosen("MODE=I\n"
                                                    "REL7=ON\n"
                                                    "AUTO_STOP=ON\n"
                                                    "STOP_MODE=H\n"
                                                    "MAX_RPM=4500\n"
                                                    "RECORD=ON ; the test starts\n"
                                                    "THR=100\n"
                                                    "WAIT_CH 30 > 500 ; roller\n"
                                                    "LOOP 2\n"
                                                    "THR=90\n"
                                                    "ENDLOOP\n"
                                                    "WAIT_END_OF_TEST\n"
                                                    "THR=0\n"
                                                    "REL7 = OFF\n");
    ASSERT_NE(panel, nullptr);
    // Choosing the "Sequencer" radio button must set test_sequencer before the start button is
    // pressed.
    ASSERT_NE(s.run.test_sequencer, 0);
    // The panel's "..." opens the sequencer window.
    QTest::mouseClick(panel->cmdSequencer, Qt::LeftButton);
    ASSERT_NE(seq().window(), nullptr);
    EXPECT_TRUE(seq().window()->isVisible());
    seq().window()->close();
    // The mark is taken after the window closes and before Start, so the check below sees
    // everything Start and the script sent.
    const std::size_t from = mark();
    press();
    ASSERT_TRUE(seq().seq_running());
    EXPECT_EQ(panel->lblSequencerFile->text(), seq().seq_file_name);
    ASSERT_TRUE(runSeq(1000, [&] { return s.run.test_running; })) << "RECORD=ON starts a test";
    EXPECT_EQ(panel->lblSequencer->text(), "(6) RECORD=ON ");
    // Allows up to 30 s of simulated time for the script to reach its end, and reports the current
    // line and the roller channel if it does not.
    ASSERT_TRUE(runSeq(30000, [&] { return !seq().seq_running(); }))
        << "line " << seq().scriptRun.line() << " roller " << s.live.ch_value[0x30];
    run(500);

    // The run's own end closes the throttle before the script's THR=0.
    expectFrames(writes(from), {{205, 0},
                                {211, 128},
                                {200, 4500},
                                {212, 100},
                                {212, 90},
                                {212, 90},
                                {212, 0},
                                {212, 0},
                                {211, 0}});
    // MAX_RPM=4500 reaches the bench as 200=4500 and is also kept as the automatic rpm stop
    // setting.
    EXPECT_EQ(app().cfg.auto_rpm_stop, 4500);

    // The recording ended by its automatic stop and was saved.
    EXPECT_FALSE(s.run.test_running);
    const kv::analysis::TestGrid &g = w().tests;
    ASSERT_GE(g.Rows(), 2);
    // The new recording takes row 1 of the grid. An empty column 43 marks it as saved, and column
    // 34 holds the path of its file.
    EXPECT_EQ(g.TextMatrix(1, 1), "TEST_001");
    EXPECT_EQ(g.TextMatrix(1, 43), "") << "saved";
    EXPECT_TRUE(QFileInfo::exists(g.TextMatrix(1, 34))) << g.TextMatrix(1, 34).toStdString();
}

// RECORD=OFF while the engine still speeds up: the rows written after the
// test's last count in no maximum, before or after reopening.
TEST_F(SequencerEndToEnd, ARecordingStoppedWhileAcceleratingKeepsTheMaximaOfItsRows)
{
    // RECORD=OFF ends the recording while THR=100 still holds and the roller is above 1500.
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_NE(scriptChosen("MODE=I\n"
                           "RECORD=ON\n"
                           "THR=100\n"
                           "WAIT_CH 30 > 1500 ; roller\n"
                           "RECORD=OFF\n"
                           "THR=0\n"),
              nullptr);
    press();
    ASSERT_TRUE(runSeq(1000, [&] { return s.run.test_running; }));
    ASSERT_TRUE(runSeq(30000, [&] { return !seq().seq_running(); }))
        << "line " << seq().scriptRun.line() << " roller " << s.live.ch_value[0x30];
    // The recording stops after the script does, so this waits for test_running separately.
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    ASSERT_EQ(w().tests.TextMatrix(1, 43), "") << "saved";
    expectKeptMaximaThroughReopening(program);
}

// Same profile as runFirstProfile, but with the mark taken before Run, so the writes of the first
// phase are checked too.
TEST_F(SequencerEndToEnd, ProfileFromTheWindowAndAStopAtTheBench)
{
    arm();
    w().menus.mnSequencer->trigger(); // Ctrl+Q
    kv::automation::frmSequencer *win = seq().window();
    ASSERT_NE(win, nullptr);
    win->tabs->setCurrentIndex(0);
    const std::size_t from = mark();
    win->tbRun->trigger();
    ASSERT_TRUE(seq().seq_running());
    // 2.2 s covers the first phase (ending with 205=1) and the start of the next one (ending with
    // 205=2).
    runSeq(2200);
    expectFrames(writes(from), {{212, 100},
                                {210, 3000},
                                {199, 2000},
                                {205, 1},
                                {195, 2.55},
                                {200, 12000},
                                {193, 900},
                                {205, 2}});
    // A new mark, so the writes caused by Stop are checked apart from the profile's own.
    const std::size_t before = mark();
    win->tbStop->trigger();
    run(100);
    // Stop sends its three writes within 100 ms, before the relays are switched off.
    expectFrames(writes(before), {{210, 2000}, {205, 1}, {212, 0}});
    runSeq(2500);
    // Collects the relay byte of every 211 write since Stop. Exactly one write, carrying 0, is
    // expected, which also rules out a repeated relay command.
    std::vector<int> relays;
    for (std::size_t i = before; i < sim->sim().commands().size(); ++i) {
        const Command &c = sim->sim().commands()[i].command;
        if (c.kind == Command::Kind::ParamWrite && c.bytes[0] == 211)
            relays.push_back(c.bytes[1]);
    }
    EXPECT_EQ(relays, std::vector<int>{0}) << "every relay off at the end";
    win->close();
}

// The start button while a profile runs: arming and starting send it no
// brake mode or set point (its phase keeps the brake at full throttle), and
// the status bar says why.
TEST_F(SequencerEndToEnd, ArmingAndStartingUnderARunningProfileSendItNothing)
{
    // The link is only waited for, not armed here, so the start button's first press is what arms.
    kv::devicelink::DeviceLinkState &s = program.link.state;
    w().resize(1000, 700);
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    kv::automation::frmSequencer *win = runFirstProfile();
    ASSERT_NE(win, nullptr);
    // The profile's phase 0 leaves the simulator's mode parameter at 1, which is checked again
    // after Start.
    ASSERT_EQ(sim->sim().params().value(key::kMode), 1) << "phase 0 holds the speed";
    // Everything from here to the end of the test has to come from the profile's next phase, not
    // from arming or starting.
    const std::size_t from = mark();
    press();
    ASSERT_TRUE(s.windows.gauges_open) << "armed";
    EXPECT_TRUE(w().estado->text(QStringLiteral("comment")).startsWith("A sequence is running"))
        << w().estado->text(QStringLiteral("comment")).toStdString();
    kv::test::SaveShot(w(), "armed-under-a-profile");
    run(300); // the profile's clock stands: what goes out is the start button's
    press();
    ASSERT_TRUE(s.run.test_running);
    run(300);
    // 600 ms of plain run() after arming and starting leave the log empty.
    EXPECT_TRUE(writes(from).empty()) << show(writes(from));
    EXPECT_EQ(sim->sim().params().value(key::kMode), 1);
    EXPECT_TRUE(seq().seq_running()) << "the profile goes on";
    // Once the sequencer clock runs again, the profile's next phase arrives: the same three writes
    // that end the profile's first 2.2 s in ProfileFromTheWindowAndAStopAtTheBench.
    runSeq(2000);
    expectFrames(writes(from), {{200, 12000}, {193, 900}, {205, 2}}); // its next phase
    win->close();
}

TEST_F(SequencerEndToEnd, EscOnTheMainWindowStopsAScriptAndAProfile)
{
    arm();
    // TIME=60 holds the script on its second line, so THR=20 is never reached before Esc.
    seq().SeqOpenFile(script("THR=70\nTIME=60\nTHR=20\n"));
    w().menus.mnSequencer->trigger();
    kv::automation::frmSequencer *win = seq().window();
    ASSERT_NE(win, nullptr);

    // The script: the throttle closes at once.
    win->tabs->setCurrentIndex(1);
    std::size_t from = mark();
    win->tbRun->trigger();
    runSeq(500);
    ASSERT_TRUE(seq().seq_running());
    QTest::keyClick(&w(), Qt::Key_Escape);
    EXPECT_FALSE(seq().seq_running());
    EXPECT_EQ(w().lblPopup->text(), "Sequencer Stopped");
    runSeq(1000);
    // Only THR=70 and the closing 0 went out. The 1000 ms run after Esc adds nothing more.
    expectFrames(writes(from), {{212, 70}, {212, 0}});

    // The profile: the idle set points at once, then every relay off.
    win->tabs->setCurrentIndex(0);
    win->tbRun->trigger();
    ASSERT_TRUE(seq().seq_running());
    runSeq(2200);
    const std::size_t before = mark();
    QTest::keyClick(&w(), Qt::Key_Escape);
    EXPECT_FALSE(seq().seq_running());
    run(100);
    expectFrames(writes(before), {{210, 2000}, {205, 1}, {212, 0}});
    runSeq(2500);
    // The 2.5 s after Esc add a second 212=0 and then 211=0, the relays-off step that follows the
    // idle set points.
    expectFrames(writes(before), {{210, 2000}, {205, 1}, {212, 0}, {212, 0}, {211, 0}});
    win->close();
}

// Needs the link up but not armed. The playback is loaded through the window's own open dialog.
TEST_F(SequencerEndToEnd, APlaybackFromThePlaybackTabReachesTheBenchInOrderAndOnTime)
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    QString chosen;
    // Answers every file dialog with `chosen` and records any other dialog in `asked` as
    // "title|text".
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        kv::common::Dialogs::Reply reply;
        if (r.kind == kv::common::Dialogs::Kind::OpenFiles) {
            reply.accepted = true;
            reply.paths = QStringList{chosen};
        } else {
            asked << r.title + "|" + r.text;
        }
        return reply;
    });
    w().menus.mnSequencer->trigger();
    kv::automation::frmSequencer *win = seq().window();
    ASSERT_NE(win, nullptr);
    win->tabs->setCurrentIndex(2);
    QLabel *time = win->lblSimulationTime;
    QWidget *cursor = win->picSimulation->picSimul;

    // One row has no period: the load fails and leaves nothing to play.
    chosen = script("1;2000;10\n", "one.csv");
    QTest::mouseClick(win->cmdOpenCSV, Qt::LeftButton);
    EXPECT_TRUE(asked.contains("OpenFile|Division by zero")) << asked.join('\n').toStdString();
    EXPECT_EQ(win->lblTotalSim->text(), "0.0");
    EXPECT_EQ(seq().playback.seq_csv_rows(), 0);

    // Times 0, 0.1, 0.3 and 0.6 s after the first row: 4 rows in 0.6 s.
    chosen = script("1;2000;10\n1.1;2500;20\n1.3;3000;30\n1.6;3500;40\n", "run.csv");
    QTest::mouseClick(win->cmdOpenCSV, Qt::LeftButton);
    EXPECT_EQ(win->txtFileCSV->text(), chosen);
    // The total is the last time minus the first one, 1.6 - 1.0 = 0.6 s. The frequency is 4 rows /
    // 0.6 s ≈ 6.667.
    EXPECT_EQ(win->lblTotalSim->text(), "0.6");
    EXPECT_NEAR(kv::common::readSingle(win->txtOriginalFreq->text()), 4 / 0.6, 1e-3);
    if (!qEnvironmentVariableIsEmpty("KV_WINDOW_SHOTS"))
        win->grab().save(qEnvironmentVariable("KV_WINDOW_SHOTS") + "/playback-tab.png");

    const std::size_t from = mark();
    win->tbRun->trigger();
    // While the playback runs, the tab widget is disabled and the cursor line is shown over the
    // drawing.
    ASSERT_TRUE(seq().seq_running());
    EXPECT_FALSE(win->tabs->isEnabled());
    ASSERT_TRUE(cursor->isVisible());
    const int startX = cursor->x();
    runSeq(200);
    // The time label follows the sequencer clock: 200 ms read as "0.2".
    EXPECT_EQ(time->text(), "0.2");
    EXPECT_GT(cursor->x(), startX) << "the cursor moves over the drawing";
    EXPECT_LT(cursor->x(), win->picSimulation->width());
    ASSERT_TRUE(runSeq(2000, [&] { return !seq().seq_running(); }));
    run(100);
    // At the end the label returns to "0.0", the cursor hides and the tabs are enabled again.
    EXPECT_EQ(time->text(), "0.0");
    EXPECT_FALSE(cursor->isVisible());
    EXPECT_TRUE(win->tabs->isEnabled());

    // Each value's first arrival at the bench, relative to 205 = 1.
    using Arrival = std::pair<std::int64_t, std::pair<int, int>>;
    // Arrival times are measured from the first parameter write after the mark. Repeats of the
    // same key and rounded value are skipped, except for key 205, which is kept every time so its
    // start and end writes both appear.
    std::vector<Arrival> arrivals;
    const auto &all = sim->sim().commands();
    std::int64_t start = -1;
    for (std::size_t i = from; i < all.size(); ++i) {
        const std::optional<Frames::value_type> frame = frameOf(all[i].command);
        if (!frame)
            continue;
        if (start < 0)
            start = all[i].timeMs;
        // Values are rounded to whole numbers before comparing, so scaled values that differ only
        // in their last bits count as the same value.
        const std::pair<int, int> value(frame->first, int(std::lround(frame->second)));
        const bool seen = std::any_of(arrivals.begin(), arrivals.end(),
                                      [&](const Arrival &a) { return a.second == value; });
        if (!seen || value.first == 205)
            arrivals.emplace_back(all[i].timeMs - start, value);
    }
    const std::vector<Arrival> want{
        {0, {205, 1}},    {0, {210, 2000}},   {0, {212, 10}},    {20, {210, 2500}},
        {20, {212, 20}},  {120, {210, 3000}}, {120, {212, 30}},  {320, {210, 3500}},
        {320, {212, 40}}, {620, {205, 0}},    {620, {212, 0}}};
    // The exact comparison also checks order and that 205=1 and 205=0 each appear only once.
    EXPECT_EQ(arrivals, want);

    // The frequency goes back with the window's settings.
    win->close();
    // Closing the window stores the frequency under kv1_38/sequencer/OriginalFreq.
    EXPECT_NEAR(kv::common::readSingle(app().store.read("kv1_38", "sequencer", "OriginalFreq")),
                4 / 0.6, 1e-3);
}

// The sequencer window closed and opened again from the menu shows where
// the sequence stands: the file, and the playback's position or
// the script's current line, as they were when it closed.
TEST_F(SequencerEndToEnd, AReopenedWindowShowsWhereTheSequenceStands)
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    QString chosen;
    // Every dialog is accepted with `chosen`, whatever it asks.
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &) {
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = QStringList{chosen};
        return reply;
    });
    // Closes the window, lets 100 ms pass, reopens it from the menu and saves a shot of it.
    // Returns null if the window did not open.
    const auto reopen = [&](const QString &shot) {
        seq().window()->close();
        run(100);
        w().menus.mnSequencer->trigger();
        kv::automation::frmSequencer *win = seq().window();
        if (win)
            kv::test::SaveShot(*win, shot);
        return win;
    };

    // A playback of 20 s, paused at 3.1 s.
    QByteArray rows;
    // 200 rows whose times run 0.0, 0.1, … 19.9 s. For example, row 31 is written as
    // "3.1;2000;10".
    for (int i = 0; i < 200; ++i)
        rows += QByteArray::number(i / 10.0, 'f', 1) + ";2000;10\n";
    chosen = script(rows, "long.csv");
    w().menus.mnSequencer->trigger();
    kv::automation::frmSequencer *win = seq().window();
    ASSERT_NE(win, nullptr);
    win->tabs->setCurrentIndex(2);
    QTest::mouseClick(win->cmdOpenCSV, Qt::LeftButton);
    const QString total = win->lblTotalSim->text();
    ASSERT_NE(total, "0.0");
    win->tbRun->trigger();
    // The label must reach "3.1" exactly, so the playback is paused at that position.
    ASSERT_TRUE(runSeq(5000, [&] { return win->lblSimulationTime->text() == "3.1"; }));
    QTest::mouseClick(win->cmdPause, Qt::LeftButton);
    // The cursor position is taken right after the pause. The 500 ms that follow must not move it,
    // because the reopened window has to show the same x.
    const int cursorX = win->picSimulation->picSimul->x();
    run(500);
    win = reopen("sequencer-reopened-playback");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->tabs->currentIndex(), 2);
    EXPECT_EQ(win->txtFileCSV->text(), chosen);
    EXPECT_EQ(win->lblSimulationTime->text() + " / " + win->lblTotalSim->text(), "3.1 / " + total);
    EXPECT_TRUE(win->picSimulation->picSimul->isVisibleTo(win)) << "the cursor line";
    EXPECT_EQ(win->picSimulation->picSimul->x(), cursorX);
    // Both Run and Stop are enabled because the playback is paused, not ended. Stop then ends it
    // before the script part.
    EXPECT_TRUE(win->cmdRun->isEnabled() && win->cmdStop->isEnabled()) << "it waits for Run";
    QTest::mouseClick(win->cmdStop, Qt::LeftButton);
    ASSERT_TRUE(run(1000, [&] { return !seq().seq_running(); }));

    // A script waiting on its second line.
    chosen = script("THR=10\nTIME=60\nTHR=0\n", "wait.seq");
    win->tabs->setCurrentIndex(1);
    QTest::mouseClick(win->cmdOpen, Qt::LeftButton);
    win->tbRun->trigger();
    // markedLine() is 2 while TIME=60, the script's second line, waits.
    ASSERT_TRUE(runSeq(2000, [&] { return seq().markedLine() == 2; }));
    win = reopen("sequencer-reopened-script");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->tabs->currentIndex(), 1);
    EXPECT_EQ(win->txtFile->text(), chosen);
    // The grid row index equals the script line number: row 2 holds "TIME=60" and is the only row
    // marked.
    EXPECT_EQ(win->grd->currentRow(), 2);
    ASSERT_NE(win->grd->item(2, 1), nullptr);
    EXPECT_EQ(win->grd->item(2, 1)->text(), "TIME=60");
    EXPECT_NE(win->grd->item(2, 1)->background().style(), Qt::NoBrush) << "marked";
    EXPECT_EQ(win->grd->item(1, 1)->background().style(), Qt::NoBrush);
    QTest::mouseClick(win->cmdStop, Qt::LeftButton);
    ASSERT_TRUE(run(1000, [&] { return !seq().seq_running(); }));
}

// Opening the sequencer window turns the controller's streaming on and closing it turns streaming
// off, each within 2 s.
TEST_F(SequencerEndToEnd, TheOpenWindowKeepsTheControllerStreaming)
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    ASSERT_FALSE(sim->sim().streaming());
    w().menus.mnSequencer->trigger(); // Ctrl+Q
    ASSERT_NE(seq().window(), nullptr);
    EXPECT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
    seq().window()->close();
    EXPECT_TRUE(run(2000, [&] { return !sim->sim().streaming(); }));
}

TEST_F(SequencerEndToEnd, PanicFromTheBenchStopsTheScript)
{
    arm();
    seq().SeqOpenFile(script("THR=70\nTIME=60\nTHR=20\n"));
    const std::size_t from = mark();
    // Started directly with StartSequencer(1), with no window open.
    ASSERT_TRUE(seq().StartSequencer(1));
    runSeq(500);
    sim->sim().sendMessage(kv::benchsim::BenchSim::Message::Panic);
    runSeq(200);
    EXPECT_FALSE(seq().seq_running());
    // The panic closes the throttle once. The second check, 1 s later, shows that neither THR=20
    // nor anything else follows.
    expectFrames(writes(from), {{212, 70}, {212, 0}});
    EXPECT_EQ(w().lblPopup->text(), "Emergency Stop Activated\r\nSequencer Stopped");
    runSeq(1000);
    expectFrames(writes(from), {{212, 70}, {212, 0}});
}

// The controller's emergency stop while the operator records under a
// running profile: the profile stops at once (its throttle closed on the
// wire, the bench at rest ten seconds later), and the recording holds no
// span written over: its maxima are those of its measured rows.
TEST_F(SequencerEndToEnd, PanicDuringARecordingUnderARunningProfileStopsIt)
{
    // The operator's recording starts while the first profile runs, and 2.5 s later the profile is
    // still holding the throttle.
    kv::devicelink::DeviceLinkState &s = program.link.state;
    arm();
    kv::automation::frmSequencer *win = runFirstProfile();
    ASSERT_NE(win, nullptr);
    press();
    ASSERT_TRUE(s.run.test_running);
    runSeq(2500);
    ASSERT_TRUE(seq().seq_running());
    ASSERT_GT(sim->sim().params().value(key::kThrottle), 0) << "the profile holds the throttle";
    const std::size_t from = mark();
    sim->sim().sendMessage(kv::benchsim::BenchSim::Message::Panic);
    runSeq(100);
    EXPECT_FALSE(seq().seq_running());
    EXPECT_EQ(w().lblPopup->text(), "Emergency Stop Activated\r\nSequencer Stopped");
    // The same three writes as Stop and Esc send when they end a profile.
    expectFrames(writes(from), {{210, 2000}, {205, 1}, {212, 0}});
    runSeq(10000);
    // The simulator's throttle parameter must be 0 after ten seconds.
    EXPECT_EQ(sim->sim().params().value(key::kThrottle), 0);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    // A noise_first_ms of -1 means no noise span was opened during the recording.
    EXPECT_EQ(program.link.decoder.shared.noise_first_ms, -1);
    const QString errors = w().tests.TextMatrix(1, 38);
    // Column 38 of the recording's row has to be empty or show zero counts.
    EXPECT_TRUE(errors.isEmpty() || errors == "K:0 D+:0 D-:0") << errors.toStdString();
    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    // Test 0 has no spans written over, so its maxima come only from measured rows.
    EXPECT_TRUE(chart.model().ResolveTest().writtenRows.spans().empty());
    chart.setTestsel(-1);
    expectKeptMaxima(chart, w().tests, 0);
    win->close();
}

// Noise took the CR of a line of the controller's while a script runs;
// its emergency stop comes 0.1 or 0.3 s later, nothing between: the "%"
// begins the message, and the script stops.
TEST_F(SequencerEndToEnd, PanicAfterALineThatLostItsEndStopsTheScript)
{
    // Only the link is needed: the script is started directly, without arming.
    ASSERT_TRUE(run(8000, [&] {
        return program.link.state.link.link_state == 3 && program.link.state.link.connected != 0;
    }));
    seq().SeqOpenFile(script("THR=70\nTIME=60\nTHR=20\n"));
    // Two passes, with 100 ms and 300 ms between the broken line and the emergency message. The
    // same opened script is started again on each pass.
    for (const int ms : {100, 300}) {
        SCOPED_TRACE(ms);
        ASSERT_TRUE(seq().StartSequencer(1));
        runSeq(500);
        ASSERT_TRUE(seq().seq_running());
        sim->sim().faults().setSilent(true);
        // A controller line that has no CR at its end.
        sim->inject({'%', 'X', '-', '5', '3', 'Q'});
        runSeq(ms);
        // The unfinished line alone leaves the script running.
        ASSERT_TRUE(seq().seq_running());
        const std::size_t from = mark();
        // The emergency line arrives right after the broken fragment. It starts with "%", so the
        // stop has to be recognised from there.
        sim->inject({'%', 'P', 'A', 'N', 'I', 'C', '\r'});
        runSeq(100);
        sim->sim().faults().setSilent(false);
        EXPECT_FALSE(seq().seq_running());
        // Only the closing throttle write follows the emergency message.
        expectFrames(writes(from), {{212, 0}});
        EXPECT_EQ(program.link.decoder.shared.noise_first_ms, -1);
        // Lets the stop settle before the next pass starts the script again.
        runSeq(1000);
    }
}

} // namespace
} // namespace kv::run::test
