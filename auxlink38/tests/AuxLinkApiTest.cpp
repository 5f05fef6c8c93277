// auxlink38 as the program uses it: loaded by file name from beside the
// program, its six functions bound by name.
#include "LoadedLibrary.h"
#include "PtyPair.h"
#include "ScopedEnv.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace
{

// Function pointers bound by name from the loaded library, one for each export, with the
// signatures the header declares.
struct AuxApi {
    explicit AuxApi(const kv::test::LoadedLibrary &lib)
        : Open(lib.bind<std::int16_t(std::int16_t, std::int16_t)>("COMM_Open_Connection")),
          Close(lib.bind<std::int16_t(std::int16_t)>("COMM_Close_Connection")),
          IsConnected(lib.bind<std::int16_t(std::int16_t)>("COMM_Is_Connected")),
          Value(lib.bind<float(std::int16_t, std::int16_t)>("COMM_Get_CH_Value")),
          Status(lib.bind<std::int16_t(std::int16_t, char *)>("COMM_Get_Status")),
          Command(lib.bind<std::int16_t(std::int16_t, std::int16_t)>("COMM_Send_Command"))
    {
    }
    std::int16_t (*Open)(std::int16_t, std::int16_t);
    std::int16_t (*Close)(std::int16_t);
    std::int16_t (*IsConnected)(std::int16_t);
    float (*Value)(std::int16_t, std::int16_t);
    std::int16_t (*Status)(std::int16_t, char *);
    std::int16_t (*Command)(std::int16_t, std::int16_t);

    // Status blank-fills the 50 bytes without a terminator, so the text is cut after the last
    // non-space. An all-blank buffer gives npos, and npos + 1 wraps to 0, which yields an empty
    // string.
    std::string statusText(std::int16_t connection) const
    {
        char buffer[50];
        Status(connection, buffer);
        std::string text(buffer, sizeof buffer);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

class AuxLinkApi : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.isLoaded()) << lib.error();
        // Every connection is closed first, so no link opened in an earlier test carries over into
        // this one.
        for (std::int16_t c = 0; c < 5; ++c)
            api.Close(c);
    }

    kv::test::TempHome home;
    // lib is declared before api, so it is loaded before AuxApi binds from it.
    kv::test::LoadedLibrary lib{"libauxlink38.so"};
    AuxApi api{lib};
};

TEST_F(AuxLinkApi, ExportsExactlyTheSixCalls)
{
    // nm -D --defined-only: the six calls and nothing else.
    std::vector<std::string> names = lib.exportedNames();
    // The list is sorted so that the comparison does not depend on the order the names are listed
    // in.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {"COMM_Close_Connection", "COMM_Get_CH_Value",
                                               "COMM_Get_Status",       "COMM_Is_Connected",
                                               "COMM_Open_Connection",  "COMM_Send_Command"};
    EXPECT_EQ(names, expected);
}

TEST_F(AuxLinkApi, SimulationGivesFixedReadings)
{
    EXPECT_EQ(api.Open(3, 1000), 1);
    EXPECT_EQ(api.IsConnected(3), 1);
    EXPECT_FLOAT_EQ(api.Value(3, 0), 0.512f);
    EXPECT_FLOAT_EQ(api.Value(3, 4), 1.021f);
    EXPECT_EQ(api.statusText(3), "Stopped");
    api.Command(3, 1);
    EXPECT_EQ(api.statusText(3), "Running");
    api.Command(3, 2);
    EXPECT_EQ(api.statusText(3), "Zeroed");
    EXPECT_FLOAT_EQ(api.Value(3, 0), 0.512f); // the same at every call
}

TEST_F(AuxLinkApi, EachInfraredSensorReadsThroughConnectionZeroWhileItsOwnLinkIsOpen)
{
    EXPECT_EQ(api.Open(0, 1000), 1);
    EXPECT_EQ(api.Open(2, 1000), 1);
    EXPECT_FLOAT_EQ(api.Value(0, 0), 85.5f);
    // Channel 1 belongs to link 1, which was never opened, so it reads 0 even though connection 0
    // is simulated.
    EXPECT_FLOAT_EQ(api.Value(0, 1), 0.0f); // sensor 2 has no link
    EXPECT_FLOAT_EQ(api.Value(0, 2), 101.5f);
    EXPECT_EQ(api.IsConnected(1), 0);
}

TEST_F(AuxLinkApi, ARealPortOpensWithoutDataAndANewPortReplacesIt)
{
    kv::test::PtyPair pty;
    // Port 7 is mapped to the pseudo-terminal's slave through KORVALINT_PORTS, so a real device
    // can open.
    kv::test::ScopedEnv ports("KORVALINT_PORTS", "7=" + pty.slavePath());
    // A real port opens with status 2 because nothing reads data from it.
    EXPECT_EQ(api.Open(4, 7), 2);
    EXPECT_EQ(api.IsConnected(4), 2);
    EXPECT_EQ(api.statusText(4), "No data");
    EXPECT_FLOAT_EQ(api.Value(4, 2), 0.0f);
    // Port 0 closes the serial port and answers 0.
    EXPECT_EQ(api.Open(4, 0), 0);
    EXPECT_EQ(api.IsConnected(4), 0);
    EXPECT_EQ(api.Open(4, 1000), 1);
    EXPECT_FLOAT_EQ(api.Value(4, 2), 230.4f);
}

TEST_F(AuxLinkApi, AbsentPortsAndBadArgumentsAnswerNotConnected)
{
    kv::test::ScopedEnv ports("KORVALINT_PORTS", "9=/dev/no-such-port");
    // The path does not exist, so the serial open fails and the link stays off.
    EXPECT_EQ(api.Open(3, 9), 0);
    // A negative port is treated as 0.
    EXPECT_EQ(api.Open(3, -4), 0);
    // Connection 7 lies beyond the five links.
    EXPECT_EQ(api.Open(7, 1000), 0);
    EXPECT_EQ(api.IsConnected(-1), 0);
    // Link 3 was left at port 0 by the call above, so the value is 0 before the channel is even
    // checked.
    EXPECT_FLOAT_EQ(api.Value(3, 99), 0.0f);
    EXPECT_EQ(api.Status(3, nullptr), 0);
}

} // namespace
