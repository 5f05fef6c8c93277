// obdbridge38 as a host uses it: loaded by file name, its functions bound by
// name, driving an emulated adapter on a pseudo-terminal or a TCP port.
#include "ElmEmulator.h"
#include "LoadedLibrary.h"
#include "ScopedEnv.h"
#include "TempHome.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>

namespace
{

using kv::test::ElmEmulator;
using kv::test::ScopedEnv;
using Fault = ElmEmulator::Fault;
using Clock = std::chrono::steady_clock;

// Binds each of the fourteen exports by name to a function pointer with the signature the header
// declares, as a host loading the library would.
struct ObdApi {
    explicit ObdApi(const kv::test::LoadedLibrary &lib)
        : Open(lib.bind<std::int16_t(std::int16_t, std::int32_t, std::int16_t)>(
              "OBDII_Open_Connection")),
          Close(lib.bind<void()>("OBDII_Close_Connection")),
          AvailablePids(lib.bind<std::uint32_t(std::int16_t)>("OBDII_Get_Available_PIDs")),
          IsAvailable(lib.bind<std::int16_t(std::int16_t)>("OBDII_Is_PID_Available")),
          State(lib.bind<std::int16_t()>("OBDII_Get_State")),
          StateText(lib.bind<std::int16_t(char *)>("OBDII_Get_State_txt")),
          PidName(lib.bind<std::int32_t(std::int16_t, char *, char *)>("OBDII_Get_PID_Name")),
          Query(lib.bind<std::int16_t(std::int16_t)>("OBDII_Get_PID_Query")),
          SetQuery(lib.bind<void(std::int16_t, std::int16_t)>("OBDII_Set_PID_Query")),
          Value(
              lib.bind<float(std::int16_t, std::int16_t *, std::int32_t *)>("OBDII_Get_PID_Value")),
          Address(lib.bind<std::uint32_t *(std::int16_t)>("OBDII_Get_PID_Address")),
          SetLog(lib.bind<std::int32_t(const char *)>("OBDII_Set_Log_File")),
          Protocol(lib.bind<void(char *)>("OBDII_Get_Protocol")),
          CycleTime(lib.bind<std::int32_t()>("OBDII_Get_Cycle_Time"))
    {
    }

    std::int16_t (*Open)(std::int16_t, std::int32_t, std::int16_t);
    void (*Close)();
    std::uint32_t (*AvailablePids)(std::int16_t);
    std::int16_t (*IsAvailable)(std::int16_t);
    std::int16_t (*State)();
    std::int16_t (*StateText)(char *);
    std::int32_t (*PidName)(std::int16_t, char *, char *);
    std::int16_t (*Query)(std::int16_t);
    void (*SetQuery)(std::int16_t, std::int16_t);
    float (*Value)(std::int16_t, std::int16_t *, std::int32_t *);
    std::uint32_t *(*Address)(std::int16_t);
    std::int32_t (*SetLog)(const char *);
    void (*Protocol)(char *);
    std::int32_t (*CycleTime)();
};

using kv::test::waitUntil;

class ObdApiTest : public kv::test::TempHomeTest
{
protected:
    // The library is loaded once for the whole suite, so whatever it keeps between calls carries
    // over from test to test; SetUp undoes what it can.
    static void SetUpTestSuite() { lib = new kv::test::LoadedLibrary("libobdbridge38.so"); }
    static void TearDownTestSuite()
    {
        delete lib;
        lib = nullptr;
    }

    void SetUp() override
    {
        ASSERT_TRUE(lib->isLoaded()) << lib->error();
        api = std::make_unique<ObdApi>(*lib);
        // Values outlive connections: take what an earlier test left fresh.
        for (std::int16_t slot = 0; slot < 48; ++slot) {
            // Every slot is set back to PID 0, which stores no values, so no polling is left from
            // an earlier test.
            api->SetQuery(slot, 0);
            std::int16_t fresh = 0;
            // A null time tag is accepted; the call's only use here is to clear the fresh bit.
            api->Value(slot, &fresh, nullptr);
        }
    }
    void TearDown() override
    {
        // Each test ends closed, so the next one starts from state 0.
        if (api)
            api->Close();
    }

    bool waitForState(int state, int timeoutMs = 6000)
    {
        // Polls the state until it equals the one asked for or the time-out passes.
        return waitUntil([&] { return api->State() == state; }, timeoutMs);
    }

    // The next value of the slot marked fresh, or NaN after the time-out.
    float nextFresh(int slot, int timeoutMs = 6000)
    {
        float v = std::numeric_limits<float>::quiet_NaN();
        waitUntil(
            [&] {
                std::int16_t fresh = 0;
                const float got = api->Value(static_cast<std::int16_t>(slot), &fresh, nullptr);
                // A value read without the fresh flag is not taken, so a stale value left in the
                // slot never passes.
                if (fresh)
                    v = got;
                return fresh != 0;
            },
            timeoutMs);
        return v;
    }

    std::string readFile(const std::string &path) const
    {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    static kv::test::LoadedLibrary *lib;
    std::unique_ptr<ObdApi> api;
};

kv::test::LoadedLibrary *ObdApiTest::lib = nullptr;

TEST_F(ObdApiTest, ExportsExactlyItsInterface)
{
    // Sorted, the exported symbols must match the fourteen functions exactly, with none added.
    auto names = lib->exportedNames();
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected{
        "OBDII_Close_Connection", "OBDII_Get_Available_PIDs", "OBDII_Get_Cycle_Time",
        "OBDII_Get_PID_Address",  "OBDII_Get_PID_Name",       "OBDII_Get_PID_Query",
        "OBDII_Get_PID_Value",    "OBDII_Get_Protocol",       "OBDII_Get_State",
        "OBDII_Get_State_txt",    "OBDII_Is_PID_Available",   "OBDII_Open_Connection",
        "OBDII_Set_Log_File",     "OBDII_Set_PID_Query"};
    EXPECT_EQ(names, expected);
}

TEST_F(ObdApiTest, BadNumbersGiveNeutralResultsAndChangeNothing)
{
    // Block starts, the battery number, out-of-range numbers and, with no connection, even PID 5
    // all give -1.
    for (int pid : {-1, 0, 32, 64, 96, 128, 129, 5})
        EXPECT_EQ(api->IsAvailable(static_cast<std::int16_t>(pid)), -1) << pid;
    api->SetQuery(47, 7);
    // 129 is above the battery's 128 and slots 48 and -1 lie outside 0..47, so each of these calls
    // is ignored and slot 47 keeps 7.
    api->SetQuery(47, 129);
    api->SetQuery(48, 5);
    api->SetQuery(-1, 5);
    EXPECT_EQ(api->Query(47), 7);
    EXPECT_EQ(api->Query(48), 0);
    EXPECT_EQ(api->Query(-1), 0);
    std::int16_t fresh = 7;
    std::int32_t tag = 9;
    // An out-of-range slot returns 0 and leaves fresh and the time tag as they were.
    EXPECT_EQ(api->Value(48, &fresh, &tag), 0.0f);
    EXPECT_EQ(api->Value(-1, &fresh, &tag), 0.0f);
    EXPECT_EQ(fresh, 7);
    EXPECT_EQ(tag, 9);
    // Slot 48 has no address, while slot 0 has one even with no connection.
    EXPECT_EQ(api->Address(48), nullptr);
    ASSERT_NE(api->Address(0), nullptr);
    EXPECT_EQ(api->AvailablePids(4), 0u);
    EXPECT_EQ(api->AvailablePids(-1), 0u);
    char text[32] = "untouched";
    // A null buffer still returns the state, 0 while closed.
    EXPECT_EQ(api->StateText(nullptr), 0);
    EXPECT_EQ(api->StateText(text), 0);
    EXPECT_STREQ(text, "CLOSED");
}

TEST_F(ObdApiTest, PidNamesAndUnitsAreLatin1)
{
    char name[40] = {};
    char unit[8] = "keep";
    // The result is the name's length: "Engine Temp. " is 13 characters, and the degree sign and C
    // make 15.
    EXPECT_EQ(api->PidName(5, name, unit), 15);
    EXPECT_STREQ(name, "Engine Temp. \272C");
    EXPECT_STREQ(unit, "\272C");
    std::strcpy(unit, "keep");
    // The battery has a name of 7 characters but no unit, so the unit buffer keeps its text.
    EXPECT_EQ(api->PidName(128, name, unit), 7);
    EXPECT_STREQ(name, "Battery");
    EXPECT_STREQ(unit, "keep");
    std::strcpy(name, "keep");
    EXPECT_EQ(api->PidName(129, name, unit), 0);
    EXPECT_EQ(api->PidName(-1, name, unit), 0);
    EXPECT_STREQ(name, "keep");
    // A null name buffer returns 0, yet the unit is still written.
    EXPECT_EQ(api->PidName(0x0C, nullptr, unit), 0);
    EXPECT_STREQ(unit, "RPM");
}

TEST_F(ObdApiTest, SessionOverASerialPortReadsAndScalesThePolledPids)
{
    ElmEmulator elm(ElmEmulator::Link::Pty);
    // Port 7 is pointed at the emulator's pseudo-terminal through the environment.
    ScopedEnv ports("KORVALINT_PORTS", "7=" + elm.devicePath());
    elm.setBitmap(0, 0xBE3EB812u); // bit 0 clear: no further blocks
    elm.setPid(0x0C, "1AF8");
    elm.setPid(0x05, "7B");
    elm.setVoltage("12.6V");
    api->SetQuery(0, 0x0C);
    api->SetQuery(1, 0x05);
    // Slots 0 to 2 poll engine RPM, engine temperature and the battery voltage.
    api->SetQuery(2, 128);
    const std::string logPath = home.stateDir() + "/OBDII.log";
    ASSERT_NE(api->SetLog(logPath.c_str()), 0);

    // Open returns 0 at once; success shows only as the state reaching 12, Ready.
    EXPECT_EQ(api->Open(7, 10, 0), 0);
    ASSERT_TRUE(waitForState(12)) << api->State();
    const auto requests = elm.requests();
    // Without the reset mode the dialogue begins with ATI, not ATZ, and reads the voltage before
    // the bitmap and the protocol.
    const std::vector<std::string> startUp{"ATI",  "ATE0", "ATL0", "ATST0a",
                                           "ATS0", "ATRV", "0100", "ATDP"};
    ASSERT_GE(requests.size(), startUp.size());
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 8), startUp);
    EXPECT_EQ(elm.lineBaud(), 38400); // the host's 10 becomes 38400

    // 0x1AF8 is 6904, and × 0.25 gives 1726 rpm; 0x7B is 123, and - 40 gives 83.
    EXPECT_NEAR(nextFresh(0), 1726.0f, 0.001f);
    EXPECT_NEAR(nextFresh(1), 83.0f, 0.001f);
    EXPECT_NEAR(nextFresh(2), 12.6f, 0.001f);
    std::int16_t fresh = 1;
    api->Value(0, &fresh, nullptr);
    api->Value(0, &fresh, nullptr);
    EXPECT_EQ(fresh, 0); // read twice in a row: the second is not fresh
    // Bit 0 is masked on both sides because it holds the fresh flag.
    EXPECT_EQ(*api->Address(0) & ~1u, std::bit_cast<std::uint32_t>(1726.0f) & ~1u);

    EXPECT_EQ(api->AvailablePids(0), 0xBE3EB812u);
    // IsAvailable gives the lowest slot polling the PID, and 48 for one that is supported but
    // polled by no slot.
    EXPECT_EQ(api->IsAvailable(0x0C), 0);
    EXPECT_EQ(api->IsAvailable(0x05), 1);
    EXPECT_EQ(api->IsAvailable(0x0D), 48); // supported, not polled
    // 0x21 lies in block 1, which was never asked for since bit 0 of block 0 is clear.
    EXPECT_EQ(api->IsAvailable(0x21), -1); // block 1 never read
    char protocol[100] = {};
    api->Protocol(protocol);
    // rfind with position 0 tests that the text starts with the expected protocol.
    EXPECT_EQ(std::string(protocol).rfind("AUTO, ISO 15765-4 (CAN 11/500)", 0), 0u) << protocol;
    EXPECT_TRUE(waitUntil([&] { return api->CycleTime() > 0; }, 2000));
    char text[32] = {};
    EXPECT_EQ(api->StateText(text), 12);
    EXPECT_STREQ(text, "Ready");

    api->Close();
    EXPECT_EQ(api->State(), 0);
    EXPECT_EQ(api->IsAvailable(0x0C), -1); // bitmaps belong to the connection
    const std::string log = readFile(logPath);
    EXPECT_EQ(log.substr(0, 1), "\n");
    // The heading is a newline and the 24-character time, so its two newlines sit at offset 25.
    EXPECT_EQ(log.substr(25, 2), "\n\n");
    EXPECT_NE(log.find("OPEN COMM 7. Result: 1\n"), std::string::npos);
    EXPECT_NE(log.find("S: ATI\rR: ATI\rELM327 v1.5\r\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("S: 010C1\rR: 410C1AF8\r\r\n"), std::string::npos);
    // The last 11 characters are the closing line written when the session ended.
    EXPECT_EQ(log.substr(log.size() - 11), "CLOSE COMM\n");

    // A new connection with the reset mode starts with ATZ.
    const std::size_t before = elm.requests().size();
    api->Open(7, 38400, 10);
    ASSERT_TRUE(waitForState(12)) << api->State();
    // The first request after the count taken before is the new session's first.
    EXPECT_EQ(elm.requests().at(before), "ATZ");
}

// A command that expects any answer, as the protocol and the battery
// voltage do, is asked again when the adapter says it was stopped.
TEST_F(ObdApiTest, AStoppedAnswerIsNeverTakenAsTheProtocolOrTheVoltage)
{
    ElmEmulator elm(ElmEmulator::Link::Tcp);
    ScopedEnv wifi("KORVALINT_OBD_WIFI", "127.0.0.1:" + std::to_string(elm.tcpPort()));
    // Each of the two commands is answered STOPPED once, so each is sent exactly twice.
    elm.inject("ATDP", Fault::Stopped);
    elm.inject("ATRV", Fault::Stopped);
    api->Open(1001, 38400, 0);
    ASSERT_TRUE(waitForState(12)) << api->State();
    char protocol[100] = {};
    api->Protocol(protocol);
    EXPECT_EQ(std::string(protocol).rfind("AUTO, ISO 15765-4 (CAN 11/500)", 0), 0u) << protocol;
    EXPECT_EQ(elm.count("ATDP"), 2);
    EXPECT_EQ(elm.count("ATRV"), 2);
}

TEST_F(ObdApiTest, FaultsOfTheAdapterAreRetriedAndOnlyPromptedAnswersCount)
{
    ElmEmulator elm(ElmEmulator::Link::Tcp);
    ScopedEnv wifi("KORVALINT_OBD_WIFI", "127.0.0.1:" + std::to_string(elm.tcpPort()));
    elm.setBitmap(0, 0x00180000u); // PIDs 0x0C and 0x0D
    // 0x0FA0 is 4000, which scales to 1000 rpm.
    elm.setPid(0x0C, "0FA0");
    api->SetQuery(0, 0x0C);
    api->Open(1001, 38400, 0);
    ASSERT_TRUE(waitForState(12)) << api->State();
    EXPECT_NEAR(nextFresh(0), 1000.0f, 0.001f);

    struct Case {
        Fault fault;
        const char *data; // the answer the vehicle gives after the fault
        float value;
    };
    // The data scale to the listed values: 0x1194 is 4500 and gives 1125, 0x12C0 is 4800 and gives
    // 1200, 0x1388 is 5000 and gives 1250, 0x1450 is 5200 and gives 1300, and 0x1518 is 5400 and
    // gives 1350.
    const Case cases[] = {
        {Fault::NoData, "1194", 1125.0f},    {Fault::CanError, "12C0", 1200.0f},
        {Fault::Searching, "1388", 1250.0f}, {Fault::Garbage, "1450", 1300.0f},
        {Fault::NoPrompt, "1518", 1350.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        // The faulty answer would read 3000 rpm if it were taken.
        elm.inject("010C1", c.fault, 1, "2EE0");
        elm.setPid(0x0C, c.data);
        const int sent = elm.count("010C1");
        // Waiting for two more requests makes sure the faulty answer was given and the request was
        // sent again.
        ASSERT_TRUE(elm.waitForCount("010C1", sent + 2, 6000));
        float v = 0.0f;
        ASSERT_TRUE(waitUntil(
            [&] {
                // Short 100 ms reads inside the 6 s wait; every fresh value on the way is checked
                // against 3000.
                v = nextFresh(0, 100);
                EXPECT_NE(v, 3000.0f);
                return std::abs(v - c.value) < 0.01f;
            },
            6000));
        EXPECT_EQ(api->State(), 12); // a vehicle error that passed is not kept
    }

    // Eight NO DATA in a row spend the tries: the session ends.
    const int sent = elm.count("010C1");
    elm.inject("010C1", Fault::NoData, 8);
    // The session closes itself, so the state falls back to 0 within 4 s.
    ASSERT_TRUE(waitForState(0, 4000)) << api->State();
    // One request may have been answered before the fault was set.
    EXPECT_GE(elm.count("010C1"), sent + 8);
    EXPECT_LE(elm.count("010C1"), sent + 9);

    // Open again; a close while the adapter keeps silent returns at once.
    api->Open(1001, 38400, 0);
    ASSERT_TRUE(waitForState(12)) << api->State();
    // The emulator saw a second TCP connection, so the new session opened the link again.
    EXPECT_EQ(elm.connections(), 2);
    elm.inject("010C1", Fault::Silence, 100);
    const int now = elm.count("010C1");
    // Waits until a request the adapter will not answer has been sent, so the worker is waiting on
    // a read when Close is called.
    ASSERT_TRUE(elm.waitForCount("010C1", now + 1, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto t0 = Clock::now();
    api->Close();
    // Real time on a busy machine: only the close's 3 s wait for the worker fails.
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(3000));
    EXPECT_EQ(api->State(), 0);
}

TEST_F(ObdApiTest, ALostAdapterEndsTheSessionAndTheHostReconnects)
{
    ElmEmulator elm(ElmEmulator::Link::Tcp);
    ScopedEnv wifi("KORVALINT_OBD_WIFI", "127.0.0.1:" + std::to_string(elm.tcpPort()));
    elm.setPid(0x0C, "0FA0");
    api->SetQuery(0, 0x0C);
    api->Open(1001, 38400, 0);
    ASSERT_TRUE(waitForState(12)) << api->State();
    elm.inject("010C1", Fault::Disconnect);
    // Eight tries on the dead link, then the session ends.
    ASSERT_TRUE(waitForState(0, 8000)) << api->State();
    api->Open(1001, 38400, 0);
    ASSERT_TRUE(waitForState(12)) << api->State();
    // Reconnecting opened a new TCP connection, and polling resumes on the same slot.
    EXPECT_EQ(elm.connections(), 2);
    EXPECT_NEAR(nextFresh(0), 1000.0f, 0.001f);
}

TEST_F(ObdApiTest, OpeningWhileConnectedStopsTheOldWorkerFirst)
{
    ElmEmulator elm(ElmEmulator::Link::Tcp);
    ScopedEnv wifi("KORVALINT_OBD_WIFI", "127.0.0.1:" + std::to_string(elm.tcpPort()));
    api->Open(1001, 38400, 0);
    ASSERT_TRUE(waitForState(12)) << api->State();
    api->Open(1001, 38400, 0);
    // Open returns only after the old worker was joined and a new one started, so the state is
    // already below Ready.
    EXPECT_LT(api->State(), 12); // the new worker starts from the beginning
    ASSERT_TRUE(waitForState(12)) << api->State();
    EXPECT_EQ(elm.connections(), 2);
    // ATI is sent twice, once by each session.
    EXPECT_EQ(elm.count("ATI"), 2);
}

TEST_F(ObdApiTest, AFailedOpenLeavesTheConnectionClosed)
{
    ScopedEnv ports("KORVALINT_PORTS", "7=/nonexistent/tty");
    const std::string logPath = home.stateDir() + "/OBDII.log";
    ASSERT_NE(api->SetLog(logPath.c_str()), 0);
    api->Open(7, 38400, 0);
    // Waits until the failed session has closed the log.
    ASSERT_TRUE(
        waitUntil([&] { return readFile(logPath).find("CLOSE COMM") != std::string::npos; }, 2000));
    EXPECT_NE(readFile(logPath).find("OPEN COMM 7. Result: 0\n"), std::string::npos);
    EXPECT_EQ(api->State(), 0);
    // A log in a folder that does not exist cannot be opened, so SetLog returns 0.
    EXPECT_EQ(api->SetLog("/nonexistent/folder/OBDII.log"), 0);
}

} // namespace
