// The adapter dialogue against the simulation, in simulated time.
#include "ElmSession.h"
#include "FakeFtdiDevice.h"
#include "SimulatedPacer.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

using namespace kv::obd;
using kv::obd::test::SimulatedPacer;

// Each test gets fresh fakes, so no adapter state, log or bitmap carries over from one test to the
// next.
class ObdSessionTest : public kv::test::TempHomeTest
{
protected:
    // The FTDI port wraps the fake device, and the transport is built with the simulated pacer, so
    // sessions run in simulated milliseconds. The pacer's 120000 ms limit ends a session that
    // nothing else stops.
    ObdSessionTest() : ftdi("PELVARSTONIX OBDII", device), transport(ftdi, pacer) {}

    SessionParts parts()
    {
        // Tests that need a different pacer build SessionParts by hand, keeping this field order.
        return SessionParts{shared, log, transport, simulation, pacer, resetMode, pollPosition};
    }

    std::string logText() const
    {
        // The whole log as written so far is read back. If the file is missing, the stream fails
        // and the text comes back empty.
        std::ifstream in(logPath);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    kv::test::FakeFtdiDevice device;
    kv::ftdi::FtdiPort ftdi;
    SimulatedPacer pacer{120'000};
    ObdTransport transport;
    ObdShared shared;
    ObdLog log;
    ObdSimulation simulation;
    // 0 means no reset is asked for. The reset test sets kResetMode and expects the session to put
    // it back to 0.
    std::atomic<int> resetMode{0};
    int pollPosition = 0;
    // home comes from TempHomeTest, so the log is written under that fixture's state directory.
    std::string logPath = home.stateDir() + "/OBDII.log";
};

TEST_F(ObdSessionTest, SimulatedConnectionRunsTheWholeDialogue)
{
    // Slots 0 and 1 ask for PIDs 0x0C and 0x0D. Their fresh values are collected below as rpm and
    // speed.
    shared.setQuery(0, 0x0C);
    shared.setQuery(1, 0x0D);
    ASSERT_TRUE(log.open(logPath));
    std::int64_t readyAt = -1;
    std::uint32_t bitmaps[4] = {};
    bool known[4] = {};
    std::string protocol;
    std::vector<float> rpm, speed;
    // This runs after every simulated wait. On the first wait in the ready state it copies the
    // four bitmaps, their known flags and the protocol text. On every ready wait it takes any
    // fresh values from slots 0 and 1.
    pacer.onWait = [&](std::int64_t now) {
        if (shared.state() != kStateReady)
            return;
        if (readyAt < 0) {
            readyAt = now;
            for (int i = 0; i < 4; ++i) {
                bitmaps[i] = shared.bitmap(i);
                known[i] = shared.bitmapKnown(i);
            }
            protocol = shared.protocol();
        }
        bool fresh = false;
        const float r = shared.takeValue(0, fresh);
        if (fresh)
            rpm.push_back(r);
        const float s = shared.takeValue(1, fresh);
        if (fresh)
            speed.push_back(s);
    };
    // runWorker returns only when the session stops, and here the pacer's 120000 ms limit is what
    // stops it.
    ElmSession(parts()).runWorker(1000, 0);

    ASSERT_GT(readyAt, 3000); // the unanswered first request costs three seconds
    EXPECT_EQ(bitmaps[0], 0x983B8011u);
    EXPECT_EQ(bitmaps[1], 0x80000001u);
    EXPECT_EQ(bitmaps[2], 0u);
    EXPECT_TRUE(known[2]);
    EXPECT_FALSE(known[3]); // block 2 does not announce block 3
    // The protocol is kept as the answer text after the echoed command line, with its newline and
    // prompt.
    EXPECT_EQ(protocol, "AUTO, SAE J1850 VPW\n>");
    ASSERT_GT(rpm.size(), 10u);
    ASSERT_GT(speed.size(), 10u);
    // Engine speed must stay within the simulation's ramp of 1000 to 4500.
    for (float r : rpm) {
        EXPECT_GE(r, 1000.0f);
        EXPECT_LE(r, 4500.0f);
    }
    EXPECT_GT(shared.cycleTime(), 0);

    // After the session: closed, bitmaps forgotten, log closed.
    EXPECT_EQ(shared.state(), kStateClosed);
    // Bitmaps are cleared at close, so the next session has to ask for them again.
    EXPECT_FALSE(shared.bitmapKnown(0));
    const std::string text = logText();
    EXPECT_NE(text.find("OPEN SIMUL\n"), std::string::npos);
    // ATI is logged twice because the simulation leaves the first request unanswered.
    EXPECT_NE(text.find("S: ATI\rS: ATI\rS: ATE0\r"), std::string::npos);
    // 0100 appears twice, matching the simulation's alternating SEARCHING answer. The 0120 and
    // 0140 blocks follow, then ATDP.
    EXPECT_NE(text.find("S: 0100\rS: 0100\rS: 0120\rS: 0140\rS: ATDP\r"), std::string::npos);
    // Value requests go out in slot order, 0x0C before 0x0D.
    EXPECT_NE(text.find("S: 010C1\rS: 010D1\r"), std::string::npos);
    // substr from size minus 11 needs a log of at least 11 characters.
    EXPECT_EQ(text.substr(text.size() - 11), "CLOSE COMM\n");
}

TEST_F(ObdSessionTest, ResetModeSendsAtzOnceAndWaitsASecond)
{
    resetMode = kResetMode;
    ASSERT_TRUE(log.open(logPath));
    // The session is stopped on reaching echo-off, so only the reset part of the dialogue gets
    // logged.
    pacer.stopWhen = [&] { return shared.state() == kStateEchoOff; };
    ElmSession(parts()).runWorker(1000, 0);
    const std::string text = logText();
    // First ATZ unanswered (the simulation's first request), then answered.
    EXPECT_NE(text.find("S: ATZ\rS: ATZ\rS: ATE0\r"), std::string::npos) << text;
    // With a reset requested, ATZ takes the place of the ATI step.
    EXPECT_EQ(text.find("ATI"), std::string::npos);
    // The session clears the reset request once it has sent it, so a later session starts without
    // a reset.
    EXPECT_EQ(resetMode.load(), 0);
}

TEST_F(ObdSessionTest, StopDuringStartUpEndsAtOnce)
{
    // A limit of 0 reports a stop from the start, yet each wait still advances the clock.
    SimulatedPacer stopped{0};
    ElmSession(SessionParts{shared, log, transport, simulation, stopped, resetMode, pollPosition})
        .runWorker(1000, 0);
    EXPECT_EQ(shared.state(), kStateClosed);
    // The session waits 100 simulated ms in total before acting on the stop.
    EXPECT_EQ(stopped.waited(), 100);
}

TEST_F(ObdSessionTest, AMissingFtdiDeviceGivesUsbError)
{
    // With no FTDI device attached, link 1002 ends in the USB error state rather than closed.
    ElmSession(parts()).runWorker(1002, 38400);
    EXPECT_EQ(shared.state(), kStateUsbError);
    device.attach("USB Serial Converter");
    // The 200 ms limit keeps the second session short.
    SimulatedPacer shortRun{200};
    ElmSession(SessionParts{shared, log, transport, simulation, shortRun, resetMode, pollPosition})
        .runWorker(1002, 9600);
    EXPECT_EQ(device.baud(), 38400u); // slower rates are raised to 38400
}

TEST_F(ObdSessionTest, ASecondLogFileReplacesTheFirstAndClosesIt)
{
    const std::string first = home.stateDir() + "/first.log";
    ASSERT_TRUE(log.open(first));
    ASSERT_TRUE(log.open(logPath)); // the first file is closed, not leaked
    log.write("S: ATI\r");
    log.close();
    std::ifstream in(first);
    std::stringstream ss;
    ss << in.rdbuf();
    // Nothing written after the switch reaches the first file.
    EXPECT_EQ(ss.str().find("ATI"), std::string::npos);
    EXPECT_NE(logText().find("S: ATI\rCLOSE COMM\n"), std::string::npos);
    // A log file starts with a newline written when it is opened.
    EXPECT_EQ(logText().substr(0, 1), "\n");
    log.write("after close");
    // Writes after close are dropped, not appended.
    EXPECT_EQ(logText().find("after close"), std::string::npos);
}

TEST_F(ObdSessionTest, AValueGoesOnlyIntoASlotStillAskingForItsPid)
{
    shared.setQuery(3, 0x0C);
    // storeValue returns true when some slot is asking for that PID.
    EXPECT_TRUE(shared.storeValue(0x0C, 1726.0f));
    shared.setQuery(3, 0x0D); // the slot now asks for another PID
    // The newer value is refused, so the slot keeps 1726 rather than 1800.
    EXPECT_FALSE(shared.storeValue(0x0C, 1800.0f));
    bool fresh = false;
    EXPECT_NEAR(shared.takeValue(3, fresh), 1726.0f, 0.001f);
    EXPECT_TRUE(fresh);
    EXPECT_FALSE(shared.storeValue(0x11, 50.0f)); // no slot at all
    // PID 0 is refused as well.
    EXPECT_FALSE(shared.storeValue(0, 1.0f));
}

} // namespace
