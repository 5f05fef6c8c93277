// The sequencer against the bench simulator over a pseudo-terminal, on the
// test clock: a script started by the start button with the test type
// "Sequencer" drives the bench through a recorded test; the profile from
// the sequencer window; the controller's emergency message.
#include "BenchRun.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/testdata/frmTestData.h"

#include "ParamTable.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace kv::run::test
{
namespace
{

using Frames = std::vector<std::pair<int, double>>;

class SequencerEndToEnd : public BenchRun
{
protected:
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
    kv::automation::Sequencer &seq() { return *program.sequencer; }
    // Controller time with the sequencer's timer ticking on the clock.
    bool runSeq(int ms, const std::function<bool()> &until = {})
    {
        for (int t = 0; t < ms; t += kTickMs) {
            if (until && until())
                return true;
            run(kTickMs);
            seq().SeqTimer();
        }
        return !until || until();
    }
    // The parameter writes the simulator received from `from` on, as values.
    Frames writes(std::size_t from = 0) const
    {
        Frames out;
        const auto &all = sim->sim().commands();
        for (std::size_t i = from; i < all.size(); ++i) {
            const Command &c = all[i].command;
            if (c.kind != Command::Kind::ParamWrite || c.bytes[0] < 193 || c.bytes[0] > 212)
                continue;
            const int k = c.bytes[0];
            const int raw = c.bytes[1] + 256 * c.bytes[2];
            const double scale = kv::benchsim::ParamTable::scaleOf(k);
            out.emplace_back(k, (k == key::kRampRate ? std::int16_t(raw) : raw) * (scale ? scale : 1));
        }
        return out;
    }
    std::size_t mark() const { return sim->sim().commands().size(); }
    QString script(const QByteArray &text)
    {
        const QString path = QString::fromStdString(home.configDir()) + "/bench.seq";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
};

std::string show(const Frames &f)
{
    std::string s;
    for (const auto &[k, v] : f)
        s += std::to_string(k) + "=" + std::to_string(v) + " ";
    return s;
}

void expectFrames(const Frames &got, const Frames &want)
{
    ASSERT_EQ(got.size(), want.size()) << show(got);
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].first, want[i].first) << show(got);
        const double scale = kv::benchsim::ParamTable::scaleOf(want[i].first);
        EXPECT_NEAR(got[i].second, want[i].second, scale ? scale : 0.5) << show(got);
    }
}

TEST_F(SequencerEndToEnd, StartButtonRunsAScriptThroughARecordedTest)
{
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    seq().SeqOpenFile(script("MODE=I\n"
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
                             "REL7 = OFF\n"));
    kv::testdata::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    panel->optTestType[5]->click(); // "Sequencer"
    ASSERT_NE(s.run.test_sequencer, 0);
    // The panel's "..." opens the sequencer window.
    QTest::mouseClick(panel->cmdSequencer, Qt::LeftButton);
    ASSERT_NE(seq().window(), nullptr);
    EXPECT_TRUE(seq().window()->isVisible());
    seq().window()->close();
    const std::size_t from = mark();
    press();
    ASSERT_TRUE(seq().seq_running());
    EXPECT_EQ(panel->lblSequencerFile->text(), seq().seq_file_name);
    ASSERT_TRUE(runSeq(1000, [&] { return s.run.test_running; })) << "RECORD=ON starts a test";
    EXPECT_EQ(panel->lblSequencer->text(), "(6) RECORD=ON ");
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
    EXPECT_EQ(app().cfg.auto_rpm_stop, 4500);

    // The recording ended by its automatic stop and was saved.
    EXPECT_FALSE(s.run.test_running);
    const kv::analysis::TestGrid &g = w().tests;
    ASSERT_GE(g.Rows(), 2);
    EXPECT_EQ(g.TextMatrix(1, 1), "TEST_001");
    EXPECT_EQ(g.TextMatrix(1, 43), "") << "saved";
    EXPECT_TRUE(QFileInfo::exists(g.TextMatrix(1, 34))) << g.TextMatrix(1, 34).toStdString();
}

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
    runSeq(2200);
    expectFrames(writes(from), {{212, 100},
                                {210, 3000},
                                {199, 2000},
                                {205, 1},
                                {195, 2.55},
                                {200, 12000},
                                {193, 900},
                                {205, 2}});
    const std::size_t before = mark();
    win->tbStop->trigger();
    run(100);
    expectFrames(writes(before), {{210, 2000}, {205, 1}, {212, 0}});
    runSeq(2500);
    std::vector<int> relays;
    for (std::size_t i = before; i < sim->sim().commands().size(); ++i) {
        const Command &c = sim->sim().commands()[i].command;
        if (c.kind == Command::Kind::ParamWrite && c.bytes[0] == 211)
            relays.push_back(c.bytes[1]);
    }
    EXPECT_EQ(relays, std::vector<int>{0}) << "every relay off at the end";
    win->close();
}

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
    ASSERT_TRUE(seq().StartSequencer(1));
    runSeq(500);
    sim->sim().sendMessage(kv::benchsim::BenchSim::Message::Panic);
    runSeq(200);
    EXPECT_FALSE(seq().seq_running());
    expectFrames(writes(from), {{212, 70}, {212, 0}});
    EXPECT_EQ(w().lblPopup->text(), "Emergency Stop Activated\r\nSequencer Stopped");
    runSeq(1000);
    expectFrames(writes(from), {{212, 70}, {212, 0}});
}

} // namespace
} // namespace kv::run::test
