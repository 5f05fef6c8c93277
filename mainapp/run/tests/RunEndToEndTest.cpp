// Whole runs against the bench simulator over a pseudo-terminal, on the
// test clock: the program connects, the Start entry arms and starts, the
// controller streams, and the run ends by itself or by a stop press.
#include "BenchRun.h"
#include "WindowShot.h"
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/Units.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/devicelink/LinkMachine.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmGauge.h"
#include "mainapp/postrun/frmExport.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/setup/frmTestData.h"

#include "BenchSimHarness.h"
#include "Legibility.h"
#include "TestFileHeader.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPushButton>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <chrono>
#include <thread>

namespace kv::run::test
{
namespace
{

// Runs on a pinned set-up: model 4, a fixed ratio, the automatic stop.
class RunEndToEnd : public BenchRun
{
protected:
    RunEndToEnd() { beginAutoStop(); }
};

TEST_F(RunEndToEnd, InertialRunStopsByItselfIntoTheTestItStarted)
{
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    // A test loaded before the run, which the operator selects meanwhile.
    kv::chart::KVView38 &chart = *app().chart;
    chart.AddTest(1000);
    w().tests.insertTestRow();
    w().tests.setTextMatrix(1, 1, "OLD");
    w().tests.setTextMatrix(1, 43, "");
    const int logNumber = app().usage.number_of_tests;

    press();
    ASSERT_TRUE(s.run.test_running);
    run(200);
    sim->sim().startInertialRun(8500);
    run(500);
    chart.setTestsel(1); // the old test, shown
    w().tests.setRow(2);
    ASSERT_TRUE(run(20000, [&] { return !s.run.test_running; }))
        << "automatic stop; auto_value " << s.live.auto_value << " roller " << s.live.roller_rpm
        << " rows " << s.rows.sample_pos << " link " << s.link.link_state << " armed "
        << s.run.stop_armed << " ratio " << app().cfg.rpm_ratio;

    const kv::analysis::TestGrid &g = w().tests;
    ASSERT_EQ(g.Rows(), 3);
    const int length = g.TextMatrix(1, 31).toInt(); // the live ring goes on meanwhile
    EXPECT_GT(length, 250);
    EXPECT_EQ(g.TextMatrix(1, 1), "TEST_001");
    EXPECT_EQ(g.TextMatrix(2, 1), "OLD");
    EXPECT_EQ(g.TextMatrix(1, 32), kv::common::FormatNum((length - 50) / 50.0, 1));
    EXPECT_NEAR(kv::common::readNumber(g.TextMatrix(1, 13)), 3.0, 0.05) << "ratio";
    EXPECT_TRUE(g.TextMatrix(1, 38).startsWith("K:0 D+:")) << g.TextMatrix(1, 38).toStdString();
    EXPECT_TRUE(usageLog().contains(QStringLiteral("#%1 Start_test: TEST_001").arg(logNumber)))
        << usageLog().toStdString();

    // Every sample went into the test the run created.
    chart.setTestsel(1);
    float oldTop = 0;
    for (int i = 0; i < 1000; ++i)
        oldTop = std::max(oldTop, chart.DataMatrix(i, 0));
    EXPECT_EQ(oldTop, 0) << "the selected old test got no samples";
    chart.setTestsel(0);
    float top = 0;
    for (int i = 50; i < length; ++i)
        top = std::max(top, chart.DataMatrix(i, 0));
    EXPECT_NEAR(top, 8500 / 3.0, 8500 / 3.0 * 0.05) << "roller rpm at the top of the run";

    // The computed power against the bench's own curve while the throttle
    // is wide open (engine 3000 to 8000 rpm): within 10 %, which covers the
    // program's 1 % slip allowance and its smoothing of the acceleration.
    const std::int16_t powerCh = chart.FindCh(kv::chart::CH_POWER);
    ASSERT_GE(powerCh, 0);
    const kv::benchsim::BenchModel &bench = sim->sim().model();
    int compared = 0;
    for (int i = 50; i < length; ++i) {
        const double engine = chart.DataMatrix(i, 0) * 3.0;
        if (engine < 3000 || engine > 8000 || chart.DataMatrix(i + 1, 0) <= chart.DataMatrix(i, 0))
            continue;
        const double expected = bench.expectedPowerW(engine);
        EXPECT_NEAR(chart.DataMatrix(i, powerCh), expected, expected * 0.10) << "at " << engine;
        ++compared;
    }
    EXPECT_GT(compared, 50);

    // Saved at the end (automatic saving is on), it opens again with the same curve.
    EXPECT_EQ(g.TextMatrix(1, 43), "") << "saved";
    const QString path = g.TextMatrix(1, 34);
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // Its header holds the maxima the grid shows.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.readAll().split('#').first();
    EXPECT_GT(kv::common::readNumber(g.TextMatrix(1, 11)), 0);
    EXPECT_TRUE(header.contains("\r\nmax_rpm=" + g.TextMatrix(1, 11).toLatin1() + "\r\n"))
        << header.toStdString();
    std::vector<float> recorded;
    for (int i = 0; i < length; ++i)
        recorded.push_back(chart.DataMatrix(i, powerCh));
    w().hooks.OpenFileList({path});
    ASSERT_EQ(chart.testcount(), 3);
    chart.setTestsel(0);
    EXPECT_EQ(chart.Test(kv::chart::TD_Channels).toInt(), [&] {
        chart.setTestsel(1);
        const int n = chart.Test(kv::chart::TD_Channels).toInt();
        chart.setTestsel(0);
        return n;
    }());
    const std::int16_t reopenedPower = chart.FindCh(kv::chart::CH_POWER);
    ASSERT_GE(reopenedPower, 0);
    for (int i = 0; i < length; ++i)
        ASSERT_NEAR(chart.DataMatrix(i, reopenedPower), recorded[size_t(i)],
                    std::abs(recorded[size_t(i)]) * 0.001 + 0.01)
            << "sample " << i;

    run(1500);
    EXPECT_EQ(paramWrites(key::kThrottle).size(), 1u) << "throttle closed at the end";
    EXPECT_FALSE(sim->sim().streaming()) << "no live window left: the controller stops";
}

// Started again while the roller coasts down from a run: armed anew with
// the gauges closed and started as soon as the bench streams, or with the
// gauges kept and started 2 s after the run's end (the ring gone round).
// The test holds 50 rows before its start, of the coasting roller in every
// channel the bench sends (no zero, none newer than the row after it); its
// run time counts from row 50 and its file says 50.
TEST_F(RunEndToEnd, AStartSoonAfterArmingHoldsFiftyRowsOfTheCoastingRoller)
{
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "gauges kept" : "armed anew");
        app().cfg.keep_gauges = kept ? 1 : 0;
        kv::devicelink::DeviceLinkState &s = program.link.state;
        if (!s.windows.gauges_open)
            arm();
        press();
        ASSERT_TRUE(s.run.test_running);
        run(200);
        sim->sim().startInertialRun(8500);
        ASSERT_TRUE(run(20000, [&] { return !s.run.test_running; })) << "automatic stop";
        if (kept) {
            run(2000);
        } else {
            ASSERT_TRUE(run(8000, [&] { return !s.windows.gauges_open; })) << "the end disarms";
            press();
            ASSERT_TRUE(run(2000, [&] { return s.link.link_state == 4; }));
        }
        ASSERT_TRUE(s.windows.gauges_open);
        ASSERT_GT(sim->sim().model().rollerRpm(), 500) << "still coasting";
        press();
        ASSERT_TRUE(s.run.test_running);
        kv::chart::KVView38 &chart = *app().chart;
        chart.setTestsel(0);
        EXPECT_EQ(chart.Test(kv::chart::TD_PreCount).toInt(), 50);
        EXPECT_EQ(s.run.start_row, 50);
        run(1000);
        press();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));

        const kv::analysis::TestGrid &g = w().tests;
        const int length = g.TextMatrix(1, 31).toInt();
        EXPECT_EQ(g.TextMatrix(1, 32), kv::common::FormatNum((length - 50) / 50.0, 1));
        chart.setTestsel(0);
        const auto row = [&](int i, int ch) { return chart.DataMatrix(i, std::int16_t(ch)); };
        for (int ch = 0; ch < chart.Test(kv::chart::TD_Channels).toInt(); ++ch) {
            const int key = chart.Info(std::int16_t(ch), kv::chart::chkey).toInt();
            if (key == kv::chart::CH_POWER || key == kv::chart::CH_TORQUE)
                continue;
            const bool sent = row(50, ch) != 0 && row(51, ch) != 0;
            for (int i = 0; i < 50; ++i) {
                if (sent) {
                    EXPECT_NE(row(i, ch), 0) << "key " << key << ", row " << i;
                }
                // Coasting down: a row is never below the row after it.
                if (key == kv::chart::CH_ROLLER || key == kv::chart::CH_ENGINE) {
                    EXPECT_GE(row(i, ch), row(i + 1, ch) - 1) << "key " << key << ", row " << i;
                }
            }
        }
        EXPECT_GT(row(0, 0), 300);
        ASSERT_EQ(g.TextMatrix(1, 43), "") << "saved";
        EXPECT_EQ(kv::test::TestFileHeaderValue(g.TextMatrix(1, 34), "pre_count"), "50");
    }
}

// Armed anew with the gauges closed and started 0.7 s later, the roller
// coasting: the ring holds fewer than 50 rows. In the saved file opened
// again and in the raw export, every channel the bench sends holds its
// values in the 50 rows before the start, none of them 0.
TEST_F(RunEndToEnd, AQuickStartHoldsNoZeroBeforeItsStart)
{
    const QString folder = testFolder();
    const QString raw = folder + "raw.csv";
    QString opened;
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        kv::common::Dialogs::Reply reply;
        reply.button = QMessageBox::Yes;
        using Kind = kv::common::Dialogs::Kind;
        if (r.kind == Kind::SaveFile || r.kind == Kind::OpenFile || r.kind == Kind::OpenFiles) {
            reply.accepted = true;
            reply.paths = {r.kind == Kind::SaveFile ? raw : opened};
        }
        return reply;
    });
    kv::devicelink::DeviceLinkState &s = program.link.state;
    arm();
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    ASSERT_TRUE(run(8000, [&] { return !s.windows.gauges_open; })) << "the end disarms";
    press();
    ASSERT_TRUE(run(2000, [&] { return s.link.link_state == 4; }));
    run(700);
    ASSERT_GT(sim->sim().model().rollerRpm(), 500) << "still coasting";
    press();
    ASSERT_TRUE(s.run.test_running);
    run(1000);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    kv::analysis::TestGrid &g = w().tests;
    ASSERT_EQ(g.TextMatrix(1, 43), "") << "saved";
    opened = g.TextMatrix(1, 34);
    ASSERT_TRUE(QFileInfo::exists(opened));

    kv::chart::KVView38 &chart = *app().chart;
    // Every channel but power and torque, by column: its 100 first rows.
    using Rows = QMap<QString, QList<double>>;
    const auto fromChart = [&] {
        Rows rows;
        chart.setTestsel(0);
        for (int ch = 0; ch < chart.Test(kv::chart::TD_Channels).toInt(); ++ch) {
            const int key = chart.Info(std::int16_t(ch), kv::chart::chkey).toInt();
            if (key == kv::chart::CH_POWER || key == kv::chart::CH_TORQUE)
                continue;
            QList<double> &column = rows[chart.Info(std::int16_t(ch), kv::chart::chname).toString()];
            for (int i = 0; i < 100; ++i)
                column << chart.DataMatrix(i, std::int16_t(ch));
        }
        return rows;
    };
    const auto expectNoZero = [](const Rows &rows, const char *where) {
        SCOPED_TRACE(where);
        ASSERT_FALSE(rows.isEmpty());
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            const QList<double> &v = it.value();
            ASSERT_GE(v.size(), 52) << it.key().toStdString();
            if (v[50] == 0 || v[51] == 0)
                continue; // a channel the bench does not send
            for (int i = 0; i < 50; ++i)
                EXPECT_NE(v[i], 0) << it.key().toStdString() << ", row " << i;
        }
    };

    const QStringList lines = exportedRawLines(raw);
    ASSERT_FALSE(lines.isEmpty());
    // The title row follows the header's last blank line.
    const qsizetype title = lines.lastIndexOf(QString()) + 2;
    ASSERT_GT(lines.size(), title + 100);
    const QStringList names = lines[title - 1].split(';');
    const Rows inMemory = fromChart();
    Rows inExport;
    for (int i = 0; i < 100; ++i) {
        const QStringList fields = lines[title + i].split(';');
        for (int c = 1; c < names.size() && c < fields.size(); ++c)
            if (inMemory.contains(names[c]))
                inExport[names[c]] << QLocale::system().toDouble(fields[c]);
    }
    ASSERT_EQ(inExport.size(), inMemory.size())
        << lines[title - 1].toStdString() << "\n" << QStringList(inMemory.keys()).join('|').toStdString();
    expectNoZero(inExport, "raw export");

    for (int n = chart.testcount(); n > 0; --n) // the run before it too
        w().menus.mnQuitar->trigger();
    ASSERT_EQ(chart.testcount(), 0);
    w().menus.mnAbrir->trigger();
    ASSERT_EQ(g.TextMatrix(1, 34), opened);
    EXPECT_EQ(kv::test::TestFileHeaderValue(opened, "pre_count"), "50");
    expectNoZero(fromChart(), "saved file opened again");
}

// The gauges' power and torque boxes read the recording as it goes, as the
// chart draws it, whatever test the screen shows meanwhile.
TEST_F(RunEndToEnd, LivePowerAndTorqueFollowTheRecording)
{
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    kv::chart::KVView38 &chart = *app().chart;
    press();
    ASSERT_TRUE(s.run.test_running);
    run(200);
    sim->sim().startInertialRun(8500);
    ASSERT_TRUE(run(10000, [&] { return s.live.roller_rpm * 3 >= 6000; }));
    chart.setTestsel(-1); // the screen shows the live test meanwhile
    run(100);
    kv::gaugewin::frmGauge *panel = program.gauges->panel();
    ASSERT_NE(panel, nullptr);
    panel->UpdateGauges(true);
    const auto shown = [&](const char *key) {
        for (kv::gauges::number *n : panel->number)
            if (n->Key() == QLatin1String(key))
                return n->value();
        ADD_FAILURE() << "no box " << key;
        return 0.0f;
    };
    const kv::benchsim::BenchModel &bench = sim->sim().model();
    const double engine = s.live.roller_rpm * 3;
    // CV and kg·m at the engine on a fresh store, ratio 3.
    const double power = bench.expectedPowerW(engine) / 736;
    const double torque = bench.fullTorqueNm(engine) / 9.8;
    EXPECT_NEAR(shown("2"), power, power * 0.1) << "at " << engine << " rpm";
    EXPECT_NEAR(shown("3"), torque, torque * 0.1) << "at " << engine << " rpm";
    ASSERT_TRUE(run(20000, [&] { return !s.run.test_running; }));
}

TEST_F(RunEndToEnd, AClampRunShowsItsMeasuredRatioInItsRowWhileItRecords)
{
    app().cfg.useclamp = 1;
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    // The set-up panel has measured nothing yet: the clamp's ratio is 0
    // when the run starts and is measured during it.
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    panel->tmrWeather->stop();
    kv::common::SetRpmRatio(app(), 0);
    panel->txtRatio->setText(QStringLiteral("0"));
    ASSERT_EQ(app().cfg.rpm_ratio, 0);
    press();
    ASSERT_TRUE(s.run.test_running);
    run(200);
    const kv::analysis::TestGrid &g = w().tests;
    ASSERT_EQ(kv::common::readNumber(g.TextMatrix(1, 13)), 0);
    sim->sim().startInertialRun(8500);
    ASSERT_TRUE(run(5000,
                    [&] {
                        return !g.TextMatrix(1, 13).trimmed().isEmpty() &&
                               kv::common::readNumber(g.TextMatrix(1, 13)) != 0;
                    }))
        << "no ratio after " << s.rows.sample_pos << " rows";
    EXPECT_TRUE(s.run.test_running);
    EXPECT_NEAR(kv::common::readNumber(g.TextMatrix(1, 13)), 3.0, 0.1);
}

TEST_F(RunEndToEnd, TheSetUpPanelOfAnArmedBenchIsLegibleOnEveryTab)
{
    arm();
    kv::gaugewin::MDIgauge *frame = program.gauges->frame();
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(panel, nullptr);
    panel->optWeather[2]->click(); // no station: it says so
    for (int tab = 0; tab < panel->stab->count(); ++tab) {
        panel->stab->setCurrentIndex(tab);
        processEventsOnTestClock();
        QStringList illegible;
        for (const kv::test::LegibilityFinding &found : kv::test::CheckTexts(panel))
            illegible << found.describe();
        EXPECT_TRUE(illegible.isEmpty()) << "tab " << tab << ":\n"
                                         << illegible.join(u'\n').toStdString();
        EXPECT_TRUE(frame->rect().contains(panel->geometry())) << "tab " << tab;
    }
    EXPECT_EQ(panel->cmbCorrection->placeholderText(), app().cfg.correction_norm);
}

TEST_F(RunEndToEnd, RampRunPutsTheBrakeInRampModeAndStopsOnAPress)
{
    app().cfg.test_type_mode = 2;
    app().cfg.automatic_stop = 0;
    app().cfg.auto_rpm_stop = 100000; // the automatic stop never fires
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press();
    ASSERT_TRUE(s.run.test_running);
    run(100);
    const std::vector<Command> modes = paramWrites(key::kMode);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back().bytes[1] + 256 * modes.back().bytes[2], 2);
    EXPECT_EQ(sim->sim().params().value(key::kMode), 2);
    run(1000);
    EXPECT_TRUE(s.run.test_running);
    press();
    ASSERT_TRUE(run(2000, [&] { return !s.run.test_running; }));
    EXPECT_FALSE(w().tests.TextMatrix(1, 31).isEmpty());
}

// A new user's settings (none stored) on the simulator of each model: the
// program's roller speed is the bench's, idling and under full throttle.
class FreshStore : public BenchRun, public ::testing::WithParamInterface<int>
{
};

TEST_P(FreshStore, RollerSpeedIsTheBenchsOnEveryModel)
{
    kv::benchsim::Config config;
    config.model = GetParam();
    begin(config);
    arm();
    const kv::devicelink::LiveValues &live = program.link.state.live;
    const kv::benchsim::BenchModel &bench = sim->sim().model();
    EXPECT_EQ(app().cfg.device_model, GetParam());
    EXPECT_EQ(app().cfg.prescaler, sim->sim().prescaler());
    // The first model's turn period reads from 844 rpm up: idling shows 0.
    if (GetParam() > 1) {
        EXPECT_NEAR(live.roller_rpm, bench.rollerRpm(), bench.rollerRpm() * 0.03) << "idling";
    }
    sim->sim().startInertialRun(8000);
    for (const int ms : {2000, 1000, 1000}) {
        run(ms);
        ASSERT_GT(bench.rollerRpm(), 900);
        EXPECT_NEAR(live.roller_rpm, bench.rollerRpm(), bench.rollerRpm() * 0.03)
            << "accelerating, " << ms;
    }
}

INSTANTIATE_TEST_SUITE_P(Models, FreshStore, ::testing::Values(1, 3, 4, 5),
                         [](const auto &info) { return "KV" + std::to_string(info.param); });

// The program as a new user gets it: no settings, the simulator's default
// model, the driver at its console as when the program starts it.
// Start arms, Start records (the driver runs the engine), Start ends.
TEST_F(BenchRun, FirstRunOnTheBundledBenchShowsItsSpeedAndPower)
{
    begin({});
    playDriver();
    w().resize(1000, 700);
    w().show();
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const kv::benchsim::BenchModel &bench = sim->sim().model();
    press();
    ASSERT_TRUE(s.run.test_running);
    ASSERT_TRUE(run(3000, [&] { return sim->sim().inertialRunActive(); }))
        << "the driver opens the throttle";
    double benchTop = 0;
    bool recShown = false;
    ASSERT_TRUE(run(15000, [&] {
        benchTop = std::max(benchTop, bench.rollerRpm());
        recShown = recShown || (w().picREC->isVisible() && w().lblREC->isVisible());
        return !sim->sim().inertialRunActive();
    })) << "and shuts it at the limiter";
    EXPECT_TRUE(recShown) << "\"REC\" in the red band";
    run(500);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    EXPECT_TRUE(w().lblPopup->isVisible()) << "the result popup";
    EXPECT_TRUE(w().lblPopup->text().startsWith("TEST_001\n "))
        << w().lblPopup->text().toStdString();
    // It reads over the chart: drawn on a ground of its own.
    QWidget *client = w().centralWidget();
    const QRect popup = w().lblPopup->geometry();
    EXPECT_EQ(client->childAt(popup.center()), w().lblPopup);
    const QImage drawn = client->grab().toImage();
    EXPECT_NE(drawn.pixelColor(popup.center().x(), popup.bottom() - 2),
              drawn.pixelColor(popup.left() - 4, popup.bottom() - 2))
        << "the popup's ground is not the chart's";
    run(2000);
    EXPECT_TRUE(w().lblPopup->isVisible()) << "for 10 run timer ticks";

    kv::chart::KVView38 &chart = *app().chart;
    const kv::analysis::TestGrid &g = w().tests;
    const int length = g.TextMatrix(1, 31).toInt();
    ASSERT_GT(length, 250);
    chart.setTestsel(0);
    const std::int16_t powerCh = chart.FindCh(kv::chart::CH_POWER);
    ASSERT_GE(powerCh, 0);
    float top = 0, peak = 0;
    for (int i = 0; i < length; ++i) {
        top = std::max(top, chart.DataMatrix(i, 0));
        peak = std::max(peak, chart.DataMatrix(i, powerCh));
    }
    // At 6000 engine rpm on the run-up the stored power (no correction, no
    // losses on a fresh store) is the bench's own times the computation's
    // 1.01 on the angular speed and the newer algorithm's 1.0201 on torque.
    int at6000 = 0;
    for (int i = 50; i + 1 < length; ++i) {
        const double engine = chart.DataMatrix(i, 0) * 3.0;
        if (engine < 5950 || engine > 6050 || chart.DataMatrix(i + 1, 0) <= chart.DataMatrix(i, 0))
            continue;
        const double expected = bench.expectedPowerW(engine) * 1.01 * 1.0201;
        EXPECT_NEAR(chart.DataMatrix(i, powerCh), expected, expected * 0.01) << "at " << engine;
        ++at6000;
    }
    EXPECT_GT(at6000, 0);
    EXPECT_EQ(chart.AddLosses(), 0);
    chart.setTestsel(-1);
    EXPECT_NEAR(top, benchTop, benchTop * 0.03) << "roller rpm at the top of the run";

    // The engine's own peak power, on its curve up to the limiter's reach.
    double benchPeak = 0;
    for (double rpm = 1000; rpm <= benchTop * 3; rpm += 10)
        benchPeak = std::max(benchPeak, bench.expectedPowerW(rpm));
    EXPECT_NEAR(peak, benchPeak, benchPeak * 0.10) << "peak power, W";
    // The grid shows it in the program's unit, CV on a fresh store.
    const double shown = kv::common::readNumber(g.TextMatrix(1, 3));
    EXPECT_NEAR(shown, benchPeak / 736, benchPeak / 736 * 0.10) << g.TextMatrix(1, 3).toStdString();
}

// A run recorded on the bench, then the Test menu's edits on it.
TEST_F(RunEndToEnd, TheEditsWorkOnARecordedRun)
{
    arm();
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    kv::chart::KVView38 &chart = *app().chart;
    kv::analysis::TestGrid &g = w().tests;
    program.dialogs.setHandler([](const kv::common::Dialogs::Request &) {
        kv::common::Dialogs::Reply reply;
        reply.button = QMessageBox::Yes;
        reply.accepted = true;
        reply.paths = {QStringLiteral("0")};
        return reply;
    });
    chart.setTestsel(0);
    chart.setTestSelCUR(0);
    const int length = chart.count();
    // A spike for the spike filter to take out (one that changes nothing
    // marks nothing).
    const std::int16_t engine = chart.FindCh(kv::chart::CH_ENGINE);
    ASSERT_GE(engine, 0);
    chart.setDataMatrix(length / 2, engine, 4 * chart.DataMatrix(length / 2, engine) + 1000);
    for (QAction *entry : {w().menus.mnFiltrar, w().menus.mnRecalcular, w().menus.mnSlip}) {
        SCOPED_TRACE(entry->objectName().toStdString());
        g.setTextMatrix(1, 43, "");
        entry->trigger();
        EXPECT_EQ(g.TextMatrix(1, 43), "*");
        chart.setTestsel(0);
        EXPECT_EQ(chart.count(), length);
    }
    const int slip = chart.FindCh(122);
    ASSERT_GE(slip, 0);
    // The engine was recomputed from the roller at the test's ratio: the
    // slip after its minimum is shifted away reads 0 at its smallest.
    float smallest = 1e9f;
    for (int i = 51; i < length - 1; ++i)
        if (chart.DataMatrix(i, 0) > 1)
            smallest = std::min(smallest, chart.DataMatrix(i, std::int16_t(slip)));
    EXPECT_NEAR(smallest, 0, 1e-3);
}

// The frame holds both panels whole and lies on the screen.
void expectWholeGaugesWindow(const kv::gaugewin::MDIgauge *frame)
{
    ASSERT_NE(frame, nullptr);
    const QSize needed = frame->neededSize();
    EXPECT_GE(frame->width(), needed.width());
    EXPECT_GE(frame->height(), needed.height());
    // On the screen: whole where the screen is large enough.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(frame->geometry().topLeft()));
    if (needed.width() <= screen.width() && needed.height() <= screen.height()) {
        EXPECT_TRUE(screen.contains(frame->geometry())) << frame->x() << "," << frame->y();
    }
    const kv::gaugewin::frmGauge *panel = frame->gaugePanel;
    EXPECT_TRUE(frame->rect().contains(panel->geometry()));
    EXPECT_TRUE(panel->rect().contains(panel->gauge[0]->geometry())) << "the roller dial shows";
    if (frame->frmTestData) {
        EXPECT_TRUE(frame->rect().contains(frame->frmTestData->geometry()));
        EXPECT_GE(frame->frmTestData->y(), panel->geometry().bottom());
    }
}

// The thermometers of the running layout, which its first opening stores
// with the other boxes, show their readings on a whole scale.
TEST_F(RunEndToEnd, TheRunningLayoutsThermometersShowTheirReadingsOnAWholeScale)
{
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press();
    ASSERT_TRUE(s.run.test_running);
    run(600);
    kv::gaugewin::frmGauge *panel = program.gauges->panel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->mode, QStringLiteral("running"));
    panel->UpdateGauges(true);
    ASSERT_EQ(panel->termo.size(), 2);
    for (kv::gauges::termo *t : panel->termo) {
        SCOPED_TRACE(t->Key().toStdString());
        EXPECT_TRUE(t->isVisible());
        EXPECT_GT(t->value(), 50) << "a thermocouple's reading";
        EXPECT_EQ(t->Min(), 0);
        EXPECT_EQ(t->Max(), 1000);
    }
    // Wide enough to show the thermometers beside the dials.
    kv::gaugewin::MDIgauge *frame = program.gauges->frame();
    frame->resize(kv::common::toPixels(10500), frame->height());
    kv::test::SaveShot(*frame, QStringLiteral("run-running-layout"));
    press();
    ASSERT_TRUE(run(2000, [&] { return !s.run.test_running; }));
}

TEST_F(RunEndToEnd, GaugesWindowKeepsItsSizeOverRunsAndARestart)
{
    app().cfg.automatic_stop = 0;
    app().cfg.auto_rpm_stop = 100000;
    arm();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    for (int runs = 0; runs < 2; ++runs) {
        SCOPED_TRACE(runs);
        expectWholeGaugesWindow(program.gauges->frame());
        press();
        ASSERT_TRUE(s.run.test_running);
        expectWholeGaugesWindow(program.gauges->frame());
        run(1000);
        press();
        ASSERT_TRUE(run(2000, [&] { return !s.run.test_running; }));
        press(); // armed again: the gauges window opens from its stored placement
        ASSERT_TRUE(s.windows.gauges_open);
        run(1500);
    }
    EXPECT_TRUE(w().close());
    app().chart->PortClose();

    // A new start reads what the first one stored.
    kv::mainwindow::Program again;
    again.dialogs.setHandler(
        [](const kv::common::Dialogs::Request &) { return kv::common::Dialogs::Reply{}; });
    again.window->Form_Load({});
    expectWholeGaugesWindow(again.gauges->ShowGaugesWindow());
    EXPECT_TRUE(again.window->close());
    again.app.chart->PortClose();
}

} // namespace
} // namespace kv::run::test
