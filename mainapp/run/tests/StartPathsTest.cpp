// Every way a recording starts, on one program with a fresh store (but for a
// fixed ratio) against the bench simulator: a script from the sequencer
// window before anything else, the Start entry, the controller's start
// button, the set-up panel's Sequencer type, the step test and the automatic
// start. Each test is saved with the same set-up in its header and the same
// channel factors, and its load cell reads in N·m.
#include "BenchRun.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/run/frmMessage.h"
#include "mainapp/setup/frmTestData.h"

#include <QCheckBox>
#include <QFile>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>
#include <map>
#include <set>

namespace kv::run::test
{
namespace
{

constexpr double kHangingKg = 10;
constexpr double kLeverMm = 1000;
// The bench's load cell with 10 kg at 1 m: 98 N·m.
constexpr double kHangingNm = kHangingKg * kLeverMm / 1000 * 9.8;

// Header lines that a run's own course sets (its time, its results, the rows
// noise left and a step test measured, the controller's set points of its
// test type); every other line is set-up.
const std::set<QString> kRunLines = {"datetime",  "max_rpm",    "max_kmh",    "max_rpm_engine",
                                     "ratio2",    "timeoffset", "errors",     "noise_rows",
                                     "step_rows", "kv4_config", "test_mode",  "lenght",
                                     "comments"};

struct Recorded {
    QString path;
    std::map<QString, QString> setup;    // key -> value
    std::map<int, QStringList> channels; // code -> channel line fields but the count
    double loadCellWorst = 0;            // the largest distance from the weight's torque
};

class StartPaths : public BenchRun
{
protected:
    StartPaths()
    {
        store("step_test", "rec_time", "1"); // offers the step test
        // A fixed ratio, so that no run measures another one for the next.
        store("main", "ratio", "3");
        store("menu", "useclamp", "0");
        kv::benchsim::Config config;
        config.model = 4;
        config.staticLoadKg = kHangingKg;
        config.leverMm = kLeverMm;
        begin(config);
    }
    kv::automation::Sequencer &seq() { return *program.sequencer; }
    bool running() { return program.link.state.run.test_running; }
    // A second of recording, the Start entry's stop request, and the saved
    // file of the test it made.
    Recorded stopAndRead()
    {
        Recorded r;
        EXPECT_TRUE(running());
        if (!running())
            return r;
        runSeq(1000);
        press();
        EXPECT_TRUE(runSeq(3000, [&] { return !running(); })) << "the stop request ends it";
        const kv::analysis::TestGrid &g = w().tests;
        EXPECT_EQ(g.TextMatrix(1, 43), "") << "saved";
        r.path = g.TextMatrix(1, 34);
        QFile file(r.path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << r.path.toStdString();
        const QString header = QString::fromLatin1(file.readAll().split('#').first());
        for (const QString &line : header.split(QStringLiteral("\r\n"))) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq < 0)
                continue;
            const QString key = line.left(eq);
            const QString value = line.mid(eq + 1);
            if (key == "channel_info") {
                QStringList fields = value.split(u'|');
                const int code = fields[0].section(u' ', 1, 1).toInt(nullptr, 16);
                fields[6].clear(); // the sample count follows the run's length
                r.channels[code] = fields;
            } else if (!kRunLines.contains(key)) {
                r.setup[key] = value;
            }
        }
        kv::chart::KVView38 &chart = *app().chart;
        chart.setTestsel(0);
        const std::int16_t cell = chart.FindCh(73);
        EXPECT_GE(cell, 0) << "the load cell is recorded";
        // A row no load-cell frame reached yet holds 0.
        for (int i = 0; cell >= 0 && i < chart.count(); ++i)
            if (const float v = chart.DataMatrix(i, cell); v != 0)
                r.loadCellWorst = std::max(r.loadCellWorst, std::abs(v - kHangingNm));
        chart.setTestsel(-1);
        return r;
    }
    // Armed again after the last test (its end closed the gauges window),
    // with test type `type` chosen on the set-up panel.
    void armWithType(int type)
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        run(1000);
        if (!s.windows.gauges_open)
            press();
        ASSERT_TRUE(run(2000, [&] { return s.windows.gauges_open && sim->sim().streaming(); }));
        kv::setup::frmTestData *panel = program.testDataPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->optTestType[type]->isEnabled()) << type;
        panel->optTestType[type]->click();
        ASSERT_EQ(app().cfg.test_type_mode, type);
    }
};

TEST_F(StartPaths, EveryStartGivesTheTestTheSameSetUpAndChannelFactors)
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    std::map<QString, Recorded> got;

    // A script from Options › Sequencer Window before the set-up panel ever opened.
    seq().SeqOpenFile(script("RECORD=ON\n"));
    w().menus.mnSequencer->trigger();
    kv::automation::frmSequencer *win = seq().window();
    ASSERT_NE(win, nullptr);
    win->tabs->setCurrentIndex(1);
    win->tbRun->trigger();
    ASSERT_TRUE(runSeq(3000, [&] { return running(); })) << "RECORD=ON";
    got["script"] = stopAndRead();
    runSeq(500);
    win->close();
    run(1000);

    // The Start entry: it arms, then starts.
    press();
    ASSERT_TRUE(s.windows.gauges_open);
    ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
    run(1500);
    press();
    got["start entry"] = stopAndRead();

    // The controller's start button.
    run(1000);
    for (int i = 0; i < 2 && !running(); ++i) {
        clock.advance(600);
        sim->sim().pressStartButton();
        run(1000, [&] { return s.windows.gauges_open && running(); });
    }
    got["controller button"] = stopAndRead();

    // The set-up panel's type "Sequencer": the start button runs the script.
    ASSERT_NO_FATAL_FAILURE(armWithType(5));
    press();
    ASSERT_TRUE(runSeq(3000, [&] { return running(); })) << "RECORD=ON";
    got["panel sequencer"] = stopAndRead();

    // The step test.
    ASSERT_NO_FATAL_FAILURE(armWithType(6));
    press();
    got["step test"] = stopAndRead();

    // The automatic start: the engine accelerates through the start value.
    run(5000);
    ASSERT_NO_FATAL_FAILURE(armWithType(0));
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    if (!panel->chkInicioAuto->isChecked())
        panel->chkInicioAuto->click();
    app().cfg.auto_rpm_start = 3000;
    press();
    ASSERT_NE(program.run->messageWindow(), nullptr);
    run(1000);
    sim->sim().startInertialRun(5000);
    ASSERT_TRUE(run(5000, [&] { return running(); })) << "the automatic start";
    got["automatic start"] = stopAndRead();

    ASSERT_EQ(got.size(), 6u);
    const Recorded &first = got["script"];
    ASSERT_FALSE(first.setup.empty());
    for (const auto &[path, r] : got) {
        SCOPED_TRACE(path.toStdString());
        for (auto [key, value] : first.setup) {
            if (path == "step test" && key == "inertia")
                value = "0"; // its power comes from the load cell
            const auto it = r.setup.find(key);
            EXPECT_TRUE(it != r.setup.end() && it->second == value)
                << key.toStdString() << ": " << value.toStdString() << " vs "
                << (it == r.setup.end() ? "none" : it->second.toStdString());
        }
        EXPECT_EQ(r.setup.size(), first.setup.size());
        for (const auto &[code, fields] : first.channels) {
            const auto it = r.channels.find(code);
            EXPECT_TRUE(it != r.channels.end() && it->second == fields)
                << "channel " << code << ": " << fields.join('|').toStdString() << " vs "
                << (it == r.channels.end() ? "none" : it->second.join('|').toStdString());
        }
        // Load factor of the load cell: the calibration in force, 5000 / 65536.
        ASSERT_TRUE(r.channels.count(73));
        EXPECT_NEAR(kv::common::readNumber(r.channels.at(73)[4]), 5000 / 65536.0, 1e-6);
        EXPECT_LT(r.loadCellWorst, 1.5) << "N·m, not raw counts";
    }
}

} // namespace
} // namespace kv::run::test
