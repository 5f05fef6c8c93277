// The device link against the bench simulator over a pseudo-terminal, the
// chart control's serial link in between, for every model and firmware
// level the simulator offers.
#include "DeviceLinkFixture.h"

#include "SimulatedController.h"

#include "chartcontrol/link/LinkTypes.h"

namespace kv::devicelink::test
{
namespace
{

// One model and firmware pair for the simulator to play.
struct Level {
    int model;
    int firmware;
};

// Five levels. Model 4 appears at firmware 4 and 5, and each of the other models at one level.
const Level kLevels[] = {{1, 1}, {3, 3}, {4, 4}, {4, 5}, {5, 5}};

class LinkEndToEnd : public DeviceLinkTest, public ::testing::WithParamInterface<Level>
{
protected:
    // Every byte the link delivers is counted before the simulated controller is connected for
    // this level.
    void SetUp() override
    {
        link.hooks.LinkByte = [this](std::uint8_t, std::int64_t) { ++received; };
        ASSERT_TRUE(controller.connect(11, GetParam().model, GetParam().firmware));
    }

    void command(const char *letter) { controller.command(letter); }
    void run(int ms) { controller.run(ms); }

    // The controller is built on the fixture's app, chart, link and clock, so simulated time and
    // link state are the same objects the tests check.
    SimulatedController controller{app, chart, link, clock};
    kv::benchsim::BenchSim &sim() { return controller.sim(); }
    long received = 0;
};

TEST_P(LinkEndToEnd, HandshakeStreamAndParameterWrite)
{
    // The handshake commands are sent in order, each given 40 ms of simulated time. Afterwards the
    // model and firmware must match the level and count_k must be 0.
    for (const char *letter : {"S", "C", "V", "&"}) {
        command(letter);
        run(40);
    }
    EXPECT_EQ(app.cfg.device_model, GetParam().model);
    EXPECT_EQ(app.cfg.firmware_ver, GetParam().firmware);
    EXPECT_EQ(link.decoder.shared.count_k, 0);
    EXPECT_TRUE(app.cfg.enabled_channels.contains('A'));
    if (GetParam().model >= 4) {
        EXPECT_EQ(link.ReadParam(kv::chart::CTRL_TEETH), sim().teeth())
            << "the first frame is adopted";
    }

    command("R");
    // The inertial run is started right after the "R" command, and simulated time then advances in
    // 100 ms steps.
    sim().startInertialRun(7000);
    // Firmware 1 sends the turn period in 16 bits of the 921600 Hz clock,
    // which reads as standstill below about 844 rpm.
    for (int t = 0; t < 5000 && sim().model().rollerRpm() < 1000; t += 100)
        run(100);
    // One more 100 ms step after the speed passes 1000 rpm lets a fresh reading reach the link.
    run(100);
    // Channel 48 must follow the simulator's roller speed within 5%, for example within 50 rpm of
    // 1000.
    EXPECT_GT(link.state.live.ch_value[48], 100);
    EXPECT_NEAR(link.state.live.ch_value[48], sim().model().rollerRpm(),
                sim().model().rollerRpm() * 0.05);
    EXPECT_GT(link.state.live.ch_value[49], 1000);

    // Lower firmware levels are not checked for the written value, only for the command letters
    // received below.
    link.SendParamValue(kv::chart::CTRL_PID_REF, 3000);
    run(40);
    if (GetParam().firmware >= 3) {
        EXPECT_DOUBLE_EQ(sim().params().value(kv::chart::CTRL_PID_REF), 3000);
    }
    const std::string got = controller.harness().receivedText();
    for (const char *letter : {"S", "C", "V", "&", "R"})
        EXPECT_NE(got.find(letter), std::string::npos) << letter;
}

// Test names read like "model4_fw5", one per level.
INSTANTIATE_TEST_SUITE_P(Levels, LinkEndToEnd, ::testing::ValuesIn(kLevels), [](const auto &info) {
    return "model" + std::to_string(info.param.model) + "_fw" + std::to_string(info.param.firmware);
});

} // namespace
} // namespace kv::devicelink::test
