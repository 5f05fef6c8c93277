// The gauges window and the alarms against the bench simulator: the panel
// fills from the controller's stream, and the alarm relay reaches the
// controller as a parameter frame.
#include "GaugesFixture.h"

#include "mainapp/devicelink/tests/SimulatedController.h"

namespace kv::gaugewin::test
{
namespace
{

// Connects the simulated controller, then sends S, C, V and & with 40 ms of simulated time after
// each, and requires firmware version 5 before any test starts.
class SimBenchTest : public GaugesTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(controller.connect(12, 5, 5));
        for (const char *letter : {"S", "C", "V", "&"}) {
            controller.command(letter);
            run(40);
        }
        ASSERT_EQ(app.cfg.firmware_ver, 5);
    }

    // Advances the simulated controller by `ms` milliseconds.
    void run(int ms) { controller.run(ms); }

    kv::devicelink::test::SimulatedController controller{app, chart, link, clock};
};

TEST_F(SimBenchTest, PanelFillsFromTheStreamAndTheAlarmRelayReachesTheController)
{
    // The link state machine streams for the open gauges window.
    gw.env.hooks.SetLinkState = [this] {
        chart.PortOutput(QString::fromLatin1(link.state.windows.gauges_open ? "R" : "S"), 1);
    };
    link.state.link.link_state = 3;
    gw.ShowGaugesWindow();
    controller.sim().startInertialRun(7000);
    // The inertial run goes on until the engine passes 3000 rpm or 6000 ms have gone by, then one
    // more 100 ms step follows.
    for (int t = 0; t < 6000 && controller.sim().model().engineRpm() < 3000; t += 100)
        run(100);
    run(100);
    panel().UpdateGauges(true);
    const double engine = controller.sim().model().engineRpm();
    EXPECT_GT(engine, 2500);
    EXPECT_TRUE(panel().gauge[1]->Enabled());
    // The dial must be within 10% of the simulated engine rpm.
    EXPECT_NEAR(panel().gauge[1]->value(), engine, engine * 0.1);
    EXPECT_TRUE(panel().gauge[0]->Enabled());
    EXPECT_GT(panel().gauge[0]->value(), 0);
    snapshot(gw.frame(), "simulated");

    store("alarms", "alarm_enabled", "1");
    // An alarm on Engine RPM above 2000 switches the fan relay; checked with link_state 4, relay
    // bit 5 reaches parameter 211 and ShowMask as mask 32.
    store("alarms", "alarm1",
          "1,Engine RPM,Higher,0,0-Message Only,Higher,2000,3-Fan 1 Relay ON,,");
    gw.env.alarms.LoadAlarms(app.store);
    link.state.link.link_state = 4;
    std::int16_t shown = -1;
    relays.ShowMask = [&shown](std::int16_t mask, std::int16_t) { shown = mask; };
    gw.CheckAlarms();
    run(60);
    EXPECT_DOUBLE_EQ(controller.sim().params().value(211), 32) << "relay bit 5 on";
    EXPECT_EQ(shown, 32) << "the relay buttons show it";

    gw.CloseGaugesWindow();
    run(60);
    // Once the window has closed, engine channel 49 at 0 is below the limit, so the next check
    // clears the relay.
    link.state.live.ch_value[49] = 0;
    gw.CheckAlarms();
    run(60);
    EXPECT_DOUBLE_EQ(controller.sim().params().value(211), 0) << "off again below the limit";
    const std::string got = controller.harness().receivedText();
    EXPECT_NE(got.find('R'), std::string::npos);
}

} // namespace
} // namespace kv::gaugewin::test
