// The controller's own traffic, and noise on its line, read through the
// whole program against the bench simulator: a channel switched on from the
// on-line channels window, a text line that lost its end, a lone frame
// start during a recording, failing parameter items close together, and a
// parameter frame holding a value above its key's maximum.
#include "BenchRun.h"
#include "ShownWindow.h"
#include "WindowShot.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/controllerwin/frmOnLine.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace kv::run::test
{
namespace
{

constexpr std::uint8_t kAnalog6 = 'O';

class ControllerTraffic : public BenchRun
{
protected:
    // Connected to a controller of `model` and `firmware`; with `analog6Off`
    // its analog input 6 is switched off, so its list lacks it.
    void start(int model, int firmware, bool analog6Off = false)
    {
        kv::benchsim::Config config;
        config.model = model;
        config.firmware = firmware;
        begin(config);
        if (analog6Off)
            switchAnalog6(false);
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            told << r.text;
            return kv::common::Dialogs::Reply{};
        });
        app().cfg.popup_message = 0;
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    }
    bool toldAbout(const QString &part) const
    {
        return std::any_of(told.begin(), told.end(),
                           [&](const QString &t) { return t.contains(part); });
    }
    QString allTold() const { return told.join('\n'); }
    // The controller's own set-up of analog input 6 ("F").
    void switchAnalog6(bool on)
    {
        const std::uint8_t f = on ? 1 : 0;
        const std::uint8_t frame[] = {'F', kAnalog6, 1, f, std::uint8_t('F' ^ kAnalog6 ^ 1 ^ f)};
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

    QStringList told;
};

// The on-line channels window switches on a channel the controller's list
// does not hold: the program asks for the list again, takes the channel
// from the answer on, and every press of the controller's button is taken
// (arm, start, stop) with no error told.
TEST_F(ControllerTraffic, AChannelSwitchedOnFromTheOnLineWindowIsTakenAndNoPressIsLost)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 4, true));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_FALSE(s.identity.device_channels.contains(QChar(kAnalog6)));
    kv::chart::KVView38 &chart = *app().chart;
    const std::int16_t row = chart.FindGch(kAnalog6);
    ASSERT_GE(row, 0);
    chart.setGch(row, kv::chart::chavailable, 2);

    w().menus.mnOnline->trigger();
    kv::controllerwin::frmOnLine *online = kv::test::ShownWindow<kv::controllerwin::frmOnLine>();
    ASSERT_NE(online, nullptr);
    online->CargarCanales();
    ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
    int line = -1;
    for (int r = 0; r < online->grd->rowCount(); ++r)
        if (online->grd->item(r, 0)->text() == "4F")
            line = r;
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
    EXPECT_FALSE(toldAbout("The link counted errors")) << allTold().toStdString();
    const int length = w().tests.TextMatrix(1, 31).toInt() - app().cfg.post_count;
    EXPECT_NEAR((length - 50) * 20, 2000, 100) << "the rows between the presses";
    online->close();
}

// At a connect after a loss the program still holds the list of before,
// which lacks a channel the controller now streams: until "C" is answered
// its frames are taken for nothing, and refuse nothing.
TEST_F(ControllerTraffic, AChannelMissingFromTheListKeptAcrossALossRefusesNothing)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 4, true));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press(); // armed: the controller streams
    ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
    ASSERT_FALSE(s.identity.device_channels.contains(QChar(kAnalog6)));
    // The link is lost; meanwhile analog 6 is switched on at the controller.
    sim->sim().faults().setSilent(true);
    ASSERT_TRUE(run(4000, [&] { return s.link.connected == 0; }));
    switchAnalog6(true);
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

// A lone frame start during a recording: the test ends with its errors
// line in its own form, and the message names what happened.
TEST_F(ControllerTraffic, ALoneFrameStartDuringARecordingIsNamedAtItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(start(5, 5));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    arm();
    press();
    ASSERT_TRUE(s.run.test_running);
    run(1000);
    sim->inject({254});
    run(2000);
    press();
    ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    const kv::analysis::TestGrid &g = w().tests;
    const QString errors = g.TextMatrix(1, 38);
    EXPECT_TRUE(QRegularExpression("^K:0 D\\+:[0-9]+ D-:0$").match(errors).hasMatch())
        << errors.toStdString();
    const QString message = "The link counted errors during test " + g.TextMatrix(1, 1) +
                            ", at 1.";
    EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                            [&](const QString &t) {
                                return t.startsWith(message) &&
                                       t.endsWith(" s of it (" + errors +
                                                  "): a parameter frame that never ended; no "
                                                  "row was refused or written over.");
                            }))
        << allTold().toStdString();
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
