/*
 * These tests check the simulated adapter's answers and timing. Each request is answered into a
 * caller's buffer while the simulated pacer counts the time spent. The first request is never
 * answered, so most tests spend one ATI first. The tests then cover canned adapter replies, a
 * STOPPED answer on each twentieth answered request, SEARCHING alternating for 0100, the engine
 * speed ramp, and noisy values that stay within range.
 */
#include "ObdSimulation.h"
#include "ElmAnswer.h"
#include "SimulatedPacer.h"

#include <gtest/gtest.h>

namespace
{

using namespace kv::obd;
using kv::obd::test::SimulatedPacer;

class ObdSimulationTest : public ::testing::Test
{
protected:
    // The answer to a request, starting from an empty buffer.
    std::string ask(const std::string &request)
    {
        // The buffer starts empty, so an unanswered request shows up as an empty string.
        std::string answer;
        sim.answer(request, answer, pacer);
        return answer;
    }

    ObdSimulation sim;
    SimulatedPacer pacer;
};

TEST_F(ObdSimulationTest, TheFirstRequestGetsNoAnswerAfterAboutThreeSeconds)
{
    EXPECT_EQ(ask("ATZ\r"), "");
    // The silent first request takes 3150 ms against 150 ms for an answered one, so the silence
    // costs 3000 ms of waiting.
    EXPECT_EQ(pacer.waited(), 3150);
    pacer.resetWaited();
    EXPECT_EQ(ask("ATZ\r"), "ATZ\n\r\rELM327 v1.5\n>");
    EXPECT_EQ(pacer.waited(), 150);
}

TEST_F(ObdSimulationTest, CannedAdapterAnswers)
{
    // This spends the unanswered first request.
    ask("ATI\r");
    EXPECT_EQ(ask("ATI\r"), "ATI\nELM327 v1.5\n>");
    EXPECT_EQ(ask("ATE0\r"), "ATE0\nOK\n>");
    EXPECT_EQ(ask("ATST0a\r"), "ATST0a\nOK\n>");
    EXPECT_EQ(ask("ATRV\r"), "ATRV\n14.3V\n>");
    EXPECT_EQ(ask("ATDP\r"), "ATDP\nAUTO, SAE J1850 VPW\n>");
    // Unknown commands leave the previous answer in the buffer.
    std::string buffer = "OK\n>";
    // ATS0 is not a canned command, so the buffer keeps its old content.
    sim.answer("ATS0\r", buffer, pacer);
    EXPECT_EQ(buffer, "OK\n>");
}

TEST_F(ObdSimulationTest, EveryTwentiethRequestIsStopped)
{
    ask("ATI\r");
    // The count restarts after each STOPPED, so both rounds are stopped on their twentieth
    // request.
    for (int round = 0; round < 2; ++round) {
        for (int i = 1; i < 20; ++i)
            EXPECT_NE(ask("0111\r"), "STOPPED\n>") << round << " " << i;
        EXPECT_EQ(ask("0111\r"), "STOPPED\n>");
    }
}

// A request it does not answer is never the stopped one: its retries read
// the answer before, and the dialogue goes on.
TEST_F(ObdSimulationTest, ARequestItDoesNotAnswerIsNeverStopped)
{
    ask("ATI\r");
    for (int i = 1; i < 20; ++i)
        EXPECT_NE(ask("0111\r"), "STOPPED\n>") << i;
    std::string buffer = "ATST0a\nOK\n>";
    // Unanswered retries do not count toward the twenty, so the next answered request is still the
    // twentieth.
    for (int retry = 0; retry < 8; ++retry) {
        sim.answer("ATS0\r", buffer, pacer);
        EXPECT_EQ(buffer, "ATST0a\nOK\n>") << retry;
    }
    EXPECT_EQ(ask("0111\r"), "STOPPED\n>");
}

TEST_F(ObdSimulationTest, PidZeroAlternatesSearchingAndTheBitmap)
{
    ask("ATI\r");
    // The searching answer has no prompt, and every other 0100 gets it, so the third 0100 searches
    // again.
    EXPECT_EQ(ask("0100\r"), "SEARCHING....\n");
    EXPECT_EQ(ask("0100\r"), "4100983B8011\n\r>");
    EXPECT_EQ(ask("0100\r"), "SEARCHING....\n");
    EXPECT_EQ(ask("0120\r"), "412080000001\n\r>");
    EXPECT_EQ(ask("0140\r"), "414000000000\n\r>");
    EXPECT_EQ(ask("0133\r"), "413300\n>");
}

TEST_F(ObdSimulationTest, EngineSpeedRampsAndVehicleSpeedFollows)
{
    ask("ATI\r");
    int expectedRamp = 3640;
    int requests = 0;
    while (requests < 400) {
        const std::string rpm = ask("010C1\r");
        const std::string speed = ask("010D1\r");
        requests += 2;
        // rfind at position 0 tests whether the answer starts with STOPPED.
        if (rpm.rfind("STOPPED", 0) == 0 || speed.rfind("STOPPED", 0) == 0) {
            // A stopped request does not move the ramp; start the pair again.
            expectedRamp = sim.engineRamp();
            continue;
        }
        EXPECT_FLOAT_EQ(parsePidAnswer(rpm).value, static_cast<float>(expectedRamp)) << rpm;
        // Each answered request moves the ramp by 20, wrapping past 4500 to 1000, and speed
        // reports the moved ramp divided by 20. For example, rpm reads 3640, then the ramp moves
        // to 3660 and speed reads 183, and the next pair starts at 3680.
        int next = expectedRamp + 20 > 4500 ? 1000 : expectedRamp + 20;
        EXPECT_FLOAT_EQ(parsePidAnswer(speed).value, static_cast<float>(next / 20)) << speed;
        expectedRamp = next + 20 > 4500 ? 1000 : next + 20;
        EXPECT_EQ(sim.engineRamp(), expectedRamp);
    }
}

TEST_F(ObdSimulationTest, NoisyValuesStayInTheirRanges)
{
    ask("ATI\r");
    for (int i = 0; i < 100; ++i) {
        const std::string load = ask("01041\r");
        if (load.rfind("STOPPED", 0) == 0)
            continue;
        const float v = parsePidAnswer(load).value;
        // Load stays between raw bytes 80 and 83 scaled by 100/255, which is about 31.4 to 32.5.
        EXPECT_GE(v, 80 * 100.0f / 255.0f);
        EXPECT_LE(v, 83 * 100.0f / 255.0f);
        const std::string air = ask("010F1\r");
        if (air.rfind("STOPPED", 0) != 0) {
            EXPECT_GE(parsePidAnswer(air).value, 25.0f);
            EXPECT_LE(parsePidAnswer(air).value, 28.0f);
        }
    }
}

} // namespace
