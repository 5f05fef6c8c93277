// The device link against the bench simulator over a pseudo-terminal, the
// chart control's serial link in between, for every model and firmware
// level the simulator offers.
#include "DeviceLinkFixture.h"

#include "BenchSimHarness.h"

#include "mainapp/common/Units.h"

#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <chrono>
#include <thread>

namespace kv::devicelink::test
{
namespace
{

struct Level {
    int model;
    int firmware;
};

const Level kLevels[] = {{1, 1}, {3, 3}, {4, 4}, {4, 5}, {5, 5}};

class LinkEndToEnd : public DeviceLinkTest, public ::testing::WithParamInterface<Level>
{
protected:
    void SetUp() override
    {
        kv::benchsim::Config config;
        config.model = GetParam().model;
        config.firmware = GetParam().firmware;
        config.switches.idleChatter = false;
        kv::benchsim::normalize(config);
        sim = kv::test::BenchSimHarness::onPty(11, config);
        ASSERT_TRUE(sim);
        app.cfg.device_model = 1;
        app.cfg.firmware_ver = 0;
        app.cfg.device_clock = 0;
        app.cfg.roller_teeth = static_cast<std::int16_t>(sim->sim().teeth());
        app.cfg.prescaler = sim->sim().prescaler();
        kv::common::UpdateRpmConstant(app);
        link.hooks.LinkByte = [this](std::uint8_t, std::int64_t) { ++received; };
        ASSERT_EQ(chart.PortOpen(11), 1);
        link.state.link.port_open = true;
    }

    void command(const char *letter) { chart.PortOutput(QString::fromLatin1(letter), 1); }

    // Lets `ms` of controller time pass, draining the link after every
    // 20 ms until it has been quiet for a moment.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            clock.advance(20);
            sim->step(20);
            drain();
        }
    }
    // Decodes what arrives, as the device link's Oncom does, until every
    // byte the simulator sent has been decoded (at most 5 s on a busy machine).
    void drain()
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(5);
        while (decoded < sim->sentBytes() && steady_clock::now() < deadline) {
            for (int b = chart.PortInput(); b >= 0; b = chart.PortInput()) {
                link.decoder.feed(static_cast<std::uint8_t>(b), kv::platform::nowMs());
                ++decoded;
            }
            std::this_thread::sleep_for(microseconds(200));
        }
    }

    std::unique_ptr<kv::test::BenchSimHarness> sim;
    long received = 0;
    std::uint64_t decoded = 0;
};

TEST_P(LinkEndToEnd, HandshakeStreamAndParameterWrite)
{
    for (const char *letter : {"S", "C", "V", "&"}) {
        command(letter);
        run(40);
    }
    EXPECT_EQ(app.cfg.device_model, GetParam().model);
    EXPECT_EQ(app.cfg.firmware_ver, GetParam().firmware);
    EXPECT_EQ(link.decoder.shared.count_k, 0);
    EXPECT_TRUE(app.cfg.enabled_channels.contains('A'));
    if (GetParam().model >= 4) {
        EXPECT_EQ(link.ReadParam(kv::chart::CTRL_TEETH), sim->sim().teeth())
            << "the first frame is adopted";
    }

    command("R");
    sim->sim().startInertialRun(7000);
    // Firmware 1 sends the turn period in 16 bits of the 921600 Hz clock,
    // which reads as standstill below about 844 rpm.
    for (int t = 0; t < 5000 && sim->sim().model().rollerRpm() < 1000; t += 100)
        run(100);
    run(100);
    EXPECT_GT(link.state.live.ch_value[48], 100);
    EXPECT_NEAR(link.state.live.ch_value[48], sim->sim().model().rollerRpm(),
                sim->sim().model().rollerRpm() * 0.05);
    EXPECT_GT(link.state.live.ch_value[49], 1000);

    link.SendParamValue(kv::chart::CTRL_PID_REF, 3000);
    run(40);
    if (GetParam().firmware >= 3) {
        EXPECT_DOUBLE_EQ(sim->sim().params().value(kv::chart::CTRL_PID_REF), 3000);
    }
    const std::string got = sim->receivedText();
    for (const char *letter : {"S", "C", "V", "&", "R"})
        EXPECT_NE(got.find(letter), std::string::npos) << letter;
}

INSTANTIATE_TEST_SUITE_P(Levels, LinkEndToEnd, ::testing::ValuesIn(kLevels), [](const auto &info) {
    return "model" + std::to_string(info.param.model) + "_fw" + std::to_string(info.param.firmware);
});

} // namespace
} // namespace kv::devicelink::test
