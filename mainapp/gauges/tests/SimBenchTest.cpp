// The gauges window and the alarms against the bench simulator: the panel
// fills from the controller's stream, and the alarm relay reaches the
// controller as a parameter frame.
#include "GaugesFixture.h"

#include "BenchSimHarness.h"

#include "mainapp/common/Units.h"

#include <chrono>
#include <thread>

namespace kv::gaugewin::test
{
namespace
{

class SimBenchTest : public GaugesTest
{
protected:
    void SetUp() override
    {
        kv::benchsim::Config config;
        config.model = 5;
        config.firmware = 5;
        config.switches.idleChatter = false;
        kv::benchsim::normalize(config);
        sim = kv::test::BenchSimHarness::onPty(12, config);
        ASSERT_TRUE(sim);
        app.cfg.device_model = 1;
        app.cfg.firmware_ver = 0;
        app.cfg.device_clock = 0;
        app.cfg.roller_teeth = static_cast<std::int16_t>(sim->sim().teeth());
        app.cfg.prescaler = sim->sim().prescaler();
        kv::common::UpdateRpmConstant(app);
        ASSERT_EQ(chart.PortOpen(12), 1);
        link.state.link.port_open = true;
        for (const char *letter : {"S", "C", "V", "&"}) {
            chart.PortOutput(QString::fromLatin1(letter), 1);
            run(40);
        }
        ASSERT_EQ(app.cfg.firmware_ver, 5);
    }

    // `ms` of controller time, the link drained after every 20 ms.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            clock.advance(20);
            sim->step(20);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(15);
            while (std::chrono::steady_clock::now() < until) {
                link.Oncom();
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        }
    }

    std::unique_ptr<kv::test::BenchSimHarness> sim;
};

TEST_F(SimBenchTest, PanelFillsFromTheStreamAndTheAlarmRelayReachesTheController)
{
    // The link state machine streams for the open gauges window.
    gw.env.hooks.SetLinkState = [this] {
        chart.PortOutput(QString::fromLatin1(link.state.windows.gauges_open ? "R" : "S"), 1);
    };
    link.state.link.link_state = 3;
    gw.ShowGaugesWindow();
    sim->sim().startInertialRun(7000);
    for (int t = 0; t < 6000 && sim->sim().model().engineRpm() < 3000; t += 100)
        run(100);
    run(100);
    panel().UpdateGauges(true);
    const double engine = sim->sim().model().engineRpm();
    EXPECT_GT(engine, 2500);
    EXPECT_TRUE(panel().gauge[1]->Enabled());
    EXPECT_NEAR(panel().gauge[1]->value(), engine, engine * 0.1);
    EXPECT_TRUE(panel().gauge[0]->Enabled());
    EXPECT_GT(panel().gauge[0]->value(), 0);
    snapshot(gw.frame(), "simulated");

    store("alarms", "alarm_enabled", "1");
    store("alarms", "alarm1",
          "1,Engine RPM,Higher,0,0-Message Only,Higher,2000,3-Fan 1 Relay ON,,");
    gw.env.alarms.LoadAlarms(app.store);
    link.state.link.link_state = 4;
    gw.CheckAlarms();
    run(60);
    EXPECT_DOUBLE_EQ(sim->sim().params().value(211), 32) << "relay bit 5 on";

    gw.CloseGaugesWindow();
    run(60);
    link.state.live.ch_value[49] = 0;
    gw.CheckAlarms();
    run(60);
    EXPECT_DOUBLE_EQ(sim->sim().params().value(211), 0) << "off again below the limit";
    const std::string got = sim->receivedText();
    EXPECT_NE(got.find('R'), std::string::npos);
}

} // namespace
} // namespace kv::gaugewin::test
