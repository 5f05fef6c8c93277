// The controller's own traffic, and noise on its line, read through the
// whole program against the bench simulator: a channel switched on from the
// on-line channels window or the channel settings window, a text line that
// lost its end, the controller's messages during a recording, a lone frame
// start during a recording, frames of a key nobody knows, failing parameter
// items close together, and a parameter frame holding a value above its
// key's maximum.
#include "BenchRun.h"
#include "KeptMaxima.h"
#include "LineErrorsTold.h"
#include "ShownWindow.h"
#include "WindowShot.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/channels/frmChannelConf.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/controllerwin/frmOnLine.h"
#include "mainapp/postrun/frmRatio.h"

#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <random>

namespace kv::run::test
{
namespace
{

constexpr std::uint8_t kAnalog6 = 'O';
constexpr std::uint8_t kLambda = 'K';

class ControllerTraffic : public BenchRun
{
protected:
    // Connected to a controller of `model` and `firmware`; the analog inputs
    // in `off` are switched off, so its list lacks them. With `counting` its
    // analog inputs send the count of their values.
    void start(int model, int firmware, const std::string &off = {}, bool counting = false)
    {
        kv::benchsim::Config config;
        config.model = model;
        config.firmware = firmware;
        config.switches.countingInputs = counting;
        begin(config);
        for (const char key : off)
            switchAnalog(std::uint8_t(key), false);
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            told << r.text;
            return kv::common::Dialogs::Reply{};
        });
        app().cfg.popup_message = 0;
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    }
    // Connected to a model-5 controller and recording a test.
    void record()
    {
        ASSERT_NO_FATAL_FAILURE(start(5, 5));
        arm();
        press();
        ASSERT_TRUE(program.link.state.run.test_running);
    }
    // The recording stopped: it holds no span written over, and its end
    // names no error.
    void expectStoppedClean()
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        press();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        EXPECT_EQ(program.link.decoder.shared.noise_first_ms, -1);
        EXPECT_FALSE(std::any_of(told.begin(), told.end(), kv::run::test::namesLineErrors))
        << allTold().toStdString();
        kv::chart::KVView38 &chart = *app().chart;
        chart.setTestsel(0);
        EXPECT_TRUE(chart.model().ResolveTest().writtenRows.spans().empty());
        chart.setTestsel(-1);
    }
    bool toldAbout(const QString &part) const
    {
        return std::any_of(told.begin(), told.end(),
                           [&](const QString &t) { return t.contains(part); });
    }
    QString allTold() const { return told.join('\n'); }
    // The controller's own set-up of an analog input ("F").
    void switchAnalog(std::uint8_t key, bool on)
    {
        const std::uint8_t f = on ? 1 : 0;
        const std::uint8_t frame[] = {'F', key, 1, f, std::uint8_t('F' ^ key ^ 1 ^ f)};
        sim->sim().receive(frame, sizeof frame);
    }
    // The controller's start button; true once `until` holds.
    bool pressButton(const std::function<bool()> &until)
    {
        clock.advance(600);
        sim->sim().pressStartButton();
        return run(1000, until);
    }
    // The letters the simulator received, each once per command.
    std::string letters() const
    {
        std::string out;
        for (const auto &c : sim->sim().commands())
            if (c.command.kind == Command::Kind::Letter)
                out += char(c.command.bytes[0]);
            else if (c.command.kind == Command::Kind::AnalogSetup)
                out += 'F';
        return out;
    }

    // The on-line channels window, open, and its line of analog input 6.
    kv::controllerwin::frmOnLine *openOnLine(int &line)
    {
        kv::chart::KVView38 &chart = *app().chart;
        const std::int16_t row = chart.FindGch(kAnalog6);
        if (row >= 0)
            chart.setGch(row, kv::chart::chavailable, 2);
        w().menus.mnOnline->trigger();
        auto *online = kv::test::ShownWindow<kv::controllerwin::frmOnLine>();
        line = -1;
        if (online == nullptr)
            return nullptr;
        online->CargarCanales();
        for (int r = 0; r < online->grd->rowCount(); ++r)
            if (online->grd->item(r, 0)->text() == "4F")
                line = r;
        return online;
    }
    // The on-line window switches analog input 6 on, as a click on its mark.
    void switchOnFromOnLine()
    {
        int line = -1;
        kv::controllerwin::frmOnLine *online = openOnLine(line);
        ASSERT_NE(online, nullptr);
        ASSERT_GE(line, 0);
        ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
        sim->sim().clearReceived();
        QTest::mouseClick(online->grd->viewport(), Qt::LeftButton, {},
                          online->grd->visualItemRect(online->grd->item(line, 1)).center());
        listed(kAnalog6);
        EXPECT_EQ(letters(), "FC");
        online->close();
    }
    // The channel settings window sets the range of the lambda probe's
    // input, which sends its set-up at the row's 50 Hz.
    void switchOnFromChannelSettings()
    {
        const std::int16_t row = app().chart->FindGch(kLambda);
        ASSERT_GE(row, 0);
        // The voltage column shown, as an operator widens it.
        store("frmChannelConf", "grd1_colwidth11", "600");
        bool done = false;
        kv::common::test::answerNextModal([&](QWidget *modal) {
            auto *conf = dynamic_cast<kv::channels::frmChannelConf *>(modal);
            if (conf == nullptr) {
                modal->close();
                return;
            }
            // The list the window asked for on opening has come.
            run(200);
            conf->chkVerTodo->setChecked(true);
            conf->grd1->setCurrentCell(row, 11);
            QTest::mouseClick(conf->grd1->viewport(), Qt::LeftButton, {},
                              conf->grd1->visualRect(conf->grd1->model()->index(row, 11)).center());
            const int at = conf->cmbVolt->findText("2.5");
            sim->sim().clearReceived();
            if (conf->cmbVolt->isVisible() && at >= 0)
                conf->cmbVolt->activated(at);
            listed(kLambda);
            EXPECT_EQ(letters(), "FC");
            run(200);
            kv::test::SaveShot(*conf, "channel_settings_channel_switched_on");
            done = true;
            conf->close();
        });
        w().menus.mnConfigurarCanales->trigger();
        ASSERT_TRUE(done);
    }
    // Until the controller's list names `key`.
    void listed(std::uint8_t key)
    {
        const kv::devicelink::DeviceLinkState &s = program.link.state;
        EXPECT_TRUE(run(1000, [&] { return s.identity.device_channels.contains(QChar(key)); }))
            << letters() << " " << s.identity.device_channels.toStdString();
    }
    // Armed, a test recorded for 2 s and stopped; the values input `key`
    // had sent when the test started.
    long recordTwoSeconds(std::uint8_t key)
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        press();
        EXPECT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
        run(1500);
        const long before = sim->sim().analogSent(char(key));
        press();
        EXPECT_TRUE(s.run.test_running);
        run(2000);
        press();
        EXPECT_TRUE(run(3000, [&] { return !s.run.test_running; }));
        return before;
    }

    // Input `key` just switched on at `hz`: the test recorded next holds it
    // at that rate, its samples those the controller sent (as the channel
    // reads them), each in its place: the second before the start holds the
    // last values sent before it, the start's sample is the first sent
    // after it, and none is stale, zero or lost.
    void expectRecordedValueForValue(std::uint8_t key, int hz)
    {
        ASSERT_EQ(sim->sim().analogSetup(char(key)).freqTens * 10, hz);
        const long before = recordTwoSeconds(key);
        kv::chart::KVView38 &chart = *app().chart;
        const std::int16_t live = chart.FindGch(key);
        ASSERT_GE(live, 0);
        const float factor = chart.gch(live, kv::chart::chfactor).toFloat();
        chart.setTestsel(0);
        const std::int16_t ch = chart.FindCh(key);
        ASSERT_GE(ch, 0) << "the channel is recorded";
        const kv::chart::ChannelRecord &record = *chart.model().ResolveTest().channelAt(ch);
        const int rows = w().tests.TextMatrix(1, 31).toInt();
        EXPECT_EQ(record.freq(), hz);
        EXPECT_EQ(record.count(), rows * hz / 50);
        const int pre = 50 * hz / 50;
        std::vector<float> recorded, sent;
        for (int k = 0; k < record.count(); ++k) {
            recorded.push_back(record.RawAt(k));
            sent.push_back(float(before + 1 + (k - pre)) * factor);
        }
        chart.setTestsel(-1);
        for (float &v : sent)
            v = chart.Evaluate(live, v);
        EXPECT_EQ(recorded, sent);
    }

    QStringList told;
};

// The on-line channels window switches on a channel the controller's list
// does not hold: the program asks for the list again, takes the channel
// from the answer on, and every press of the controller's button is taken
// (arm, start, stop) with no error told.
TEST_F(ControllerTraffic, AChannelSwitchedOnFromTheOnLineWindowIsTakenAndNoPressIsLost)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 4, {char(kAnalog6)}));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_FALSE(s.identity.device_channels.contains(QChar(kAnalog6)));
    int line = -1;
    kv::controllerwin::frmOnLine *online = openOnLine(line);
    ASSERT_NE(online, nullptr);
    ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
    ASSERT_GE(line, 0);
    sim->sim().clearReceived();
    QTest::mouseClick(online->grd->viewport(), Qt::LeftButton, {},
                      online->grd->visualItemRect(online->grd->item(line, 1)).center());
    ASSERT_TRUE(run(1000, [&] { return s.identity.device_channels.contains(QChar(kAnalog6)); }))
        << letters();
    EXPECT_EQ(letters(), "FC");
    run(200);
    EXPECT_GT(s.live.ch_value[kAnalog6], 0) << "taken from the answer on";
    online->Timer1_Timer();
    EXPECT_TRUE(online->marked(line));
    kv::test::SaveShot(*online, "online_channel_switched_on");

    ASSERT_TRUE(pressButton([&] { return s.windows.gauges_open; })) << "the arm press";
    run(1500);
    ASSERT_TRUE(pressButton([&] { return s.run.test_running; })) << "the start press";
    run(2000);
    ASSERT_TRUE(pressButton([&] { return !s.run.test_running; })) << "the stop press";
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    EXPECT_EQ(s.rows.count_dminus, 0);
    EXPECT_FALSE(std::any_of(told.begin(), told.end(), kv::run::test::namesLineErrors))
        << allTold().toStdString();
    const int length = w().tests.TextMatrix(1, 31).toInt() - app().cfg.post_count;
    EXPECT_NEAR((length - 50) * 20, 2000, 100) << "the rows between the presses";
    online->close();
}

// An analog input off at the controller is switched on from the channel
// settings window (the lambda probe's, 50 Hz) or from the on-line window
// (analog 6, 10 Hz on firmware 4); the controller's analog inputs send the
// count of their values.
TEST_F(ControllerTraffic, AChannelSwitchedOnFromTheChannelSettingsWindowIsRecordedValueForValue)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 4, {char(kLambda)}, true));
    run(1000);
    ASSERT_NO_FATAL_FAILURE(switchOnFromChannelSettings());
    expectRecordedValueForValue(kLambda, 50);
}

TEST_F(ControllerTraffic, AChannelSwitchedOnFromTheOnLineWindowIsRecordedAtItsRateValueForValue)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 4, {char(kAnalog6)}, true));
    run(1000);
    ASSERT_NO_FATAL_FAILURE(switchOnFromOnLine());
    expectRecordedValueForValue(kAnalog6, 10);
}

// At a connect after a loss the program still holds the list of before,
// which lacks a channel the controller now streams: until "C" is answered
// its frames are taken for nothing, and refuse nothing.
TEST_F(ControllerTraffic, AChannelMissingFromTheListKeptAcrossALossRefusesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 4, {char(kAnalog6)}));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press(); // armed: the controller streams
    ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
    ASSERT_FALSE(s.identity.device_channels.contains(QChar(kAnalog6)));
    // The link is lost; meanwhile analog 6 is switched on at the controller.
    sim->sim().faults().setSilent(true);
    ASSERT_TRUE(run(4000, [&] { return s.link.connected == 0; }));
    switchAnalog(kAnalog6, true);
    sim->sim().faults().setSilent(false);
    ASSERT_TRUE(run(8000, [&] { return s.link.connected != 0; }));
    EXPECT_EQ(program.link.decoder.shared.noise_first_ms, -1);
    ASSERT_TRUE(run(2000, [&] { return s.identity.device_channels.contains(QChar(kAnalog6)); }));
    EXPECT_EQ(program.link.decoder.shared.noise_first_ms, -1);
}

// Noise took the place of the CR ending the controller's "%X-" line; the
// controller's button is pressed 0.1 s later: the press arms the run.
TEST_F(ControllerTraffic, APressAfterATextLineThatLostItsEndIsTaken)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 5));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_FALSE(s.windows.gauges_open);
    // Right after a line of the controller's idle chatter.
    const std::uint64_t before = sim->sentBytes();
    ASSERT_TRUE(run(1000, [&] { return sim->sentBytes() > before; }));
    sim->inject({'%', 'X', '-', '5', '3', 'Q'});
    run(100);
    sim->sim().pressStartButton();
    EXPECT_TRUE(run(200, [&] { return s.windows.gauges_open; }));
    EXPECT_EQ(program.link.decoder.shared.noise_first_ms, -1);
}

// The operator asks for the ratio tool at the controller 3 s into a
// recording of an inertial run, ended by the controller's button or by the
// program's run command: the recording is whole (its rows and maxima
// those of a clean twin, recorded first), the ratio in force stays, nothing
// is sent for it, no tool opens, and the status bar names the request.
TEST_F(ControllerTraffic, TheRatioRequestDuringARecordingLeavesTheRecordingWhole)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 5));
    pinAutomaticStop();
    kv::chart::KVView38 &chart = *app().chart;
    kv::devicelink::DeviceLinkState &s = program.link.state;
    struct Kept {
        int rows = 0;
        float roller = 0;
        float engine = 0;
    };
    // Armed from rest, an inertial run recorded and ended.
    const auto recordRun = [&](bool ratio, bool byButton) {
        app().cfg.automatic_stop = 0;
        sim->sim().endInertialRun();
        sim->sim().model().setRollerRpm(0);
        run(2000);
        arm();
        press();
        EXPECT_TRUE(s.run.test_running);
        run(200);
        sim->sim().startInertialRun(8500);
        run(2800);
        if (ratio) {
            sim->sim().sendMessage(kv::benchsim::BenchSim::Message::Ratio);
            run(100);
            EXPECT_TRUE(w().estado->text(QStringLiteral("comment")).contains("ratio tool"))
                << w().estado->text(QStringLiteral("comment")).toStdString();
            EXPECT_EQ(kv::test::ShownWindow<kv::postrun::frmRatio>(), nullptr);
            EXPECT_TRUE(s.run.test_running);
            kv::test::SaveShot(w(), "ratio_request_during_a_recording");
        } else {
            run(100);
        }
        run(1000);
        if (byButton) {
            clock.advance(600);
            sim->sim().pressStartButton();
        } else {
            press();
        }
        EXPECT_TRUE(run(20000, [&] { return !s.run.test_running; }));
        sim->sim().endInertialRun();
        const int test = chart.testcount() - 1;
        Kept kept;
        chart.setTestsel(std::int16_t(test));
        kept.rows = chart.Info(chart.FindCh(kv::chart::CH_ROLLER), kv::chart::chcount).toInt();
        kept.roller = keptMaximum(chart, test, kv::chart::CH_ROLLER);
        kept.engine = keptMaximum(chart, test, kv::chart::CH_ENGINE);
        chart.setTestsel(-1);
        return kept;
    };
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "ended by the controller's button" : "ended by the program's");
        const Kept twin = recordRun(false, byButton);
        const float ratio = app().cfg.rpm_ratio;
        const std::size_t ratioWrites = paramWrites(kv::chart::CTRL_RATIO).size();
        const std::size_t tests = chart.testcount();
        const Kept asked = recordRun(true, byButton);
        EXPECT_EQ(std::size_t(chart.testcount()), tests + 1);
        EXPECT_NEAR(asked.rows, twin.rows, 1);
        EXPECT_NEAR(asked.roller, twin.roller, twin.roller * 0.005);
        EXPECT_NEAR(asked.engine, twin.engine, twin.engine * 0.005);
        EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, ratio);
        EXPECT_EQ(paramWrites(kv::chart::CTRL_RATIO).size(), ratioWrites) << "no ratio sent";
        EXPECT_EQ(kv::test::ShownWindow<kv::postrun::frmRatio>(), nullptr);
        EXPECT_EQ(program.link.decoder.shared.noise_first_ms, -1);
    }
    w().menus.mnRatio->trigger();
    auto *tool = kv::test::ShownWindow<kv::postrun::frmRatio>();
    ASSERT_NE(tool, nullptr) << "the operator opens the tool after the test";
    tool->close();
}

// "Update Channels" of the on-line channels window, opened before the
// start, while a test records: the controller's answer is its list, shown
// in the window, and no span.
TEST_F(ControllerTraffic, UpdateChannelsDuringARecordingTakesTheList)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 5));
    arm();
    w().menus.mnOnline->trigger();
    auto *online = kv::test::ShownWindow<kv::controllerwin::frmOnLine>();
    ASSERT_NE(online, nullptr);
    const int shown = online->grd->rowCount();
    ASSERT_GT(shown, 0);
    press();
    ASSERT_TRUE(program.link.state.run.test_running);
    run(1000);
    sim->sim().clearReceived();
    online->cmdChannels->click();
    EXPECT_EQ(online->grd->rowCount(), 0) << "until the answer comes";
    run(500);
    const std::string sent = letters();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 'C'), 1) << sent;
    EXPECT_EQ(online->grd->rowCount(), shown) << "the list taken";
    EXPECT_EQ(program.link.decoder.shared.noise_first_ms, -1);
    EXPECT_EQ(program.link.state.link.chlist_asked, 0);
    kv::test::SaveShot(*online, "online_update_channels_during_a_recording");
    online->close();
    run(1000);
    expectStoppedClean();
}

// A lone frame start during a recording: the test ends with its errors
// line in its own form, and the message names what happened.
TEST_F(ControllerTraffic, ALoneFrameStartDuringARecordingIsNamedAtItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(record());
    kv::devicelink::DeviceLinkState &s = program.link.state;
    run(1000);
    sim->inject({254});
    run(2000);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    const kv::analysis::TestGrid &g = w().tests;
    const QString errors = g.TextMatrix(1, 38);
    EXPECT_TRUE(QRegularExpression("^K:0 D\\+:[0-9]+ D-:0$").match(errors).hasMatch())
        << errors.toStdString();
    const QString message = kv::run::test::lineErrorsTold(errors) + g.TextMatrix(1, 1) + ", at 1.";
    const QString counts = errors == "K:0 D+:0 D-:0" ? QString() : " (" + errors + ")";
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [&](const QString &t) {
                                return t.startsWith(message) &&
                                       t.endsWith(" s of it" + counts +
                                                  ": a parameter frame that never ended; no "
                                                  "row was refused or written over.");
                            }))
        << allTold().toStdString();
}

// A burst of frames of a key in neither the controller's list nor the
// channel table ('R', their values' high byte 255) during a recording: its
// bytes are noise, no parameter frame failed its end, so K stays 0.
TEST_F(ControllerTraffic, FramesOfAKeyNobodyKnowsCountNoParameterFrame)
{
    ASSERT_NO_FATAL_FAILURE(record());
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_LT(app().chart->FindGch('R'), 0);
    run(1000);
    std::vector<std::uint8_t> burst;
    for (int i = 0; i < 161; ++i)
        burst.insert(burst.end(), {'R', 0x10, 0xFF});
    sim->inject(burst);
    run(2000);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    const QString errors = w().tests.TextMatrix(1, 38);
    EXPECT_TRUE(errors.startsWith("K:0 ")) << errors.toStdString();
    EXPECT_TRUE(toldAbout(kv::run::test::lineErrorsTold(errors) + w().tests.TextMatrix(1, 1)))
        << allTold().toStdString();
}

// Two bursts of noise, the second right after the first one's second
// ended, leave rows written over in one span: the end of the test names
// each span the test keeps once, as its file holds them.
TEST_F(ControllerTraffic, BurstsOfNoiseInOneSpanAreNamedOnce)
{
    ASSERT_NO_FATAL_FAILURE(record());
    kv::devicelink::DeviceLinkState &s = program.link.state;
    std::mt19937 random(7);
    const auto noise = [&](int ms) {
        for (int t = 0; t < ms; t += kTickMs) {
            std::vector<std::uint8_t> bytes(230);
            for (std::uint8_t &b : bytes)
                b = std::uint8_t(random());
            sim->inject(bytes);
            run(kTickMs);
        }
    };
    run(1000);
    noise(200);
    ASSERT_TRUE(run(3000, [&] { return !s.bridge.open; }));
    noise(200);
    run(3000);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const std::vector<kv::chart::RowSpan> kept = chart.model().ResolveTest().writtenRows.spans();
    chart.setTestsel(-1);
    ASSERT_FALSE(kept.empty());
    const QString name = w().tests.TextMatrix(1, 1);
    const QStringList about =
        told.filter(kv::run::test::lineErrorsTold(w().tests.TextMatrix(1, 38)) + name);
    ASSERT_EQ(about.size(), 1) << allTold().toStdString();
    static const QRegularExpression span(QStringLiteral("from ([0-9.,]+) s to ([0-9.,]+) s"));
    QStringList named;
    for (auto m = span.globalMatch(about[0]); m.hasNext();)
        named << m.next().captured(0);
    QStringList held;
    const double rowMs = program.link.rowStepSeconds() * 1000;
    for (const kv::chart::RowSpan &r : kept) {
        const auto second = [&](int row) {
            return kv::common::FormatNum((row - s.run.start_row) * rowMs / 1000, 2);
        };
        held << "from " + second(r.first) + " s to " + second(r.last) + " s";
    }
    EXPECT_EQ(named, held) << about[0].toStdString();
}

// Parameter items failing their check close together are noise: twelve
// noise bytes in one record, or three items a millisecond apart, never
// name the controller as one of another check rule, and its next report
// is taken.
TEST_F(ControllerTraffic, FailingItemsCloseTogetherNeverNameTheController)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 5));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    arm();
    sim->inject({206, 3, 0, 0, 207, 5, 0, 0, 208, 7, 0, 0});
    run(2000);
    for (int i = 0; i < 3; ++i) {
        sim->inject({206, 3, 0, 0});
        sim->pump();
        clock.advance(1);
    }
    run(2000);
    EXPECT_FALSE(toldAbout("sends parameter reports whose check byte")) << allTold().toStdString();
    // The controller's own report of a value is taken.
    ASSERT_TRUE(sim->sim().consoleChange(kv::chart::CTRL_BRAKE_OFFSET, 12));
    run(500);
    EXPECT_NEAR(program.link.ReadParam(kv::chart::CTRL_BRAKE_OFFSET), 12, 0.1);
    EXPECT_TRUE(s.windows.gauges_open);
}

// A parameter frame whose check passes but which holds a value above its
// key's maximum is asked again once; the controller's answer within the
// keys is taken. Holding the same value again, it is taken too: the
// program answers with its own value, asks no more, and no frame is bad.
TEST_F(ControllerTraffic, AFrameHoldingAValueAboveItsKeysMaximumIsAskedAgainOnce)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 5));
    const auto frameWithTeeth = [&](int teeth) {
        kv::benchsim::ParamTable table = sim->sim().params();
        table.setRaw(kv::chart::CTRL_TEETH, std::uint16_t(teeth));
        return table.frame();
    };
    const auto enquiries = [&] {
        const std::string l = letters();
        return std::count(l.begin(), l.end(), '&');
    };
    run(1000);
    const float teeth = program.link.ReadParam(kv::chart::CTRL_TEETH);
    ASSERT_GT(teeth, 0);
    ASSERT_LE(teeth, 255);

    // Once: the next frame, the controller's own, is within the keys.
    sim->sim().clearReceived();
    sim->inject(frameWithTeeth(300));
    run(1000);
    EXPECT_EQ(enquiries(), 1);
    EXPECT_FLOAT_EQ(program.link.ReadParam(kv::chart::CTRL_TEETH), teeth);

    // Twice: the controller holds 300 itself.
    sim->sim().params().setRaw(kv::chart::CTRL_TEETH, 300);
    sim->sim().clearReceived();
    sim->inject(frameWithTeeth(300));
    run(2000);
    EXPECT_EQ(enquiries(), 1) << "asked again once, then taken";
    EXPECT_EQ(sim->sim().params().raw(kv::chart::CTRL_TEETH), int(teeth)) << "answered";
    EXPECT_EQ(program.link.decoder.shared.count_k, 0);
    QFile log(program.app.config_log.path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_FALSE(log.readAll().contains("Frame BAD!"));
}

} // namespace
} // namespace kv::run::test
