// klinebridge as a host uses it: loaded by file name, bound by name.
#include "LoadedLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace
{

class KLineApiTest : public ::testing::Test
{
protected:
    // Loads the built library by file name and binds each export by name, as a host would; each
    // test checks the load before calling through the pointers.
    KLineApiTest()
        : lib("libklinebridge.so"),
          Open(lib.bind<std::int16_t(std::int16_t, std::int16_t)>("KLD_Open_Connection")),
          Close(lib.bind<std::int16_t()>("KLD_Close_Connection")),
          Value(lib.bind<float(std::int16_t)>("KLD_Get_CH_Value")),
          Name(lib.bind<std::int16_t(std::int16_t, char *, char *)>("KLD_Get_CH_Name")),
          Status(lib.bind<std::int32_t(char *)>("KLD_Get_Status")),
          Count(lib.bind<std::int16_t()>("KLD_Get_Nr_Channels"))
    {
    }

    kv::test::LoadedLibrary lib;
    std::int16_t (*Open)(std::int16_t, std::int16_t);
    std::int16_t (*Close)();
    float (*Value)(std::int16_t);
    std::int16_t (*Name)(std::int16_t, char *, char *);
    std::int32_t (*Status)(char *);
    std::int16_t (*Count)();
};

// Fails whenever an export is added, renamed or dropped.
TEST_F(KLineApiTest, ExportsExactlyItsInterface)
{
    ASSERT_TRUE(lib.isLoaded()) << lib.error();
    auto names = lib.exportedNames();
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected{
        "KLD_Close_Connection", "KLD_Get_CH_Name",     "KLD_Get_CH_Value", "KLD_Get_Nr_Channels",
        "KLD_Get_Status",       "KLD_Open_Connection", "KLD_Send_Command"};
    EXPECT_EQ(names, expected);
}

TEST_F(KLineApiTest, SimulatedUnitThroughTheExports)
{
    ASSERT_TRUE(lib.isLoaded()) << lib.error();
    // A link never opened reports 0, so the first open returns 0.
    EXPECT_EQ(Open(1000, 0), 0);
    EXPECT_EQ(Count(), 35);
    std::set<float> speeds;
    for (int i = 0; i < 10; ++i) {
        const float rpm = Value(1);
        EXPECT_GE(rpm, 3000.0f);
        EXPECT_LE(rpm, 4000.0f);
        speeds.insert(rpm);
    }
    // More than one distinct value shows that each read generates new values.
    EXPECT_GT(speeds.size(), 1u);
    EXPECT_EQ(Value(35), 0.0f);
    EXPECT_EQ(Value(-1), 0.0f);
    EXPECT_EQ(Status(nullptr), 2);
    char text[32] = {};
    EXPECT_EQ(Status(text), 2);
    EXPECT_STREQ(text, "CONNECTED");

    char name[32] = {};
    char unit[8] = {};
    EXPECT_EQ(Name(1, name, unit), 10);
    EXPECT_STREQ(name, "Engine RPM");
    EXPECT_STREQ(unit, "rpm");
    // A null name still fills the unit and returns 0.
    EXPECT_EQ(Name(2, nullptr, unit), 0);
    EXPECT_STREQ(unit, "\272C");
    EXPECT_EQ(Name(35, name, unit), 0);

    // The change of type stops the type 0 worker and starts one for type 1 on the same port.
    Open(1000, 1);
    EXPECT_EQ(Count(), 17);
    EXPECT_EQ(Name(16, name, unit), 13);
    EXPECT_STREQ(name, "Driving Table");
    // Type 5 starts no worker; its empty table makes the count 0 and every value 0.
    Open(1000, 5);
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Value(1), 0.0f);

    EXPECT_EQ(Close(), 1);
    const auto t0 = std::chrono::steady_clock::now();
    // port_ is already 0, so this close returns without joining.
    EXPECT_EQ(Close(), 1);
    // Real time on a busy machine: only the 1.5 s wait of closing an open link fails.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(1500));
}

} // namespace
