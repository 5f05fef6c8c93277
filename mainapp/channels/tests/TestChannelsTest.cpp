// Copying table rows into tests, the calculated channels of new tests, the
// device's special channels, and the small test-list operations.
#include "ChannelFixture.h"

#include <map>

namespace kv::channels::test
{
namespace
{

using TestChannelsTest = ChannelTest;

// CopiarCanalTest takes the name, uppb, freq, filter and colour from the table row holding the
// code and writes them into the current test's channel of that code, calling ClearLiveValues on
// each call.
TEST_F(TestChannelsTest, CopiarCanalTestCopiesTheRowOfTheCode)
{
    load(kSmallTable);
    int cleared = 0;
    table.hooks.ClearLiveValues = [&] { ++cleared; };
    // Row 4 of the small table is code 74; these values are what the copy has to carry over.
    chart.setGch(4, chuppb, 3.0f);
    chart.setGch(4, chfreq, 300);
    chart.setGch(4, chfilter, 9);
    addTest({48, 74});
    const std::int16_t idx = chart.FindCh(74);
    chart.setInfo(idx, chdecs, 5);
    table.CopiarCanalTest(74);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(chart.Info(idx, chname).toString(), "Lambda");
    EXPECT_EQ(chart.Info(idx, chuppb).toFloat(), 3.0f);
    EXPECT_EQ(chart.Info(idx, chfreq).toInt(), 300);
    EXPECT_EQ(chart.Info(idx, chfilter).toInt(), 9);
    EXPECT_EQ(chart.Info(idx, chdecs).toInt(), 5); // not a copied item
    // The colour comes from TestChannelColor for arguments 0 and 4, not from anything set in the
    // test.
    EXPECT_EQ(chart.Info(idx, chcolor).toInt(), kv::common::TestChannelColor(app, 0, 4));
    // Codes without a row or without a channel change nothing.
    table.CopiarCanalTest(200);
    table.CopiarCanalTest(49);
    // Code 200 has no table row and code 49 is not in the test, so the test still has its two
    // channels, yet ClearLiveValues still ran, taking the count from 1 to 3.
    EXPECT_EQ(chart.Test(TD_Channels).toInt(), 2);
    EXPECT_EQ(cleared, 3);
}

// Called twice on a test of 48, 49 and 50, the calculated channels 51 and 116 are appended exactly
// once, so the second call must find them already present.
TEST_F(TestChannelsTest, AddCalculatedChannelsCompletesANewTestOnce)
{
    load(kSmallTable);
    addTest({48, 49, 50});
    table.AddCalculatedChannels();
    table.AddCalculatedChannels();
    std::vector<int> codes;
    for (std::int16_t i = 0; i < chart.Test(TD_Channels).toInt(); ++i)
        codes.push_back(chart.Info(i, chkey).toInt());
    EXPECT_EQ(codes, (std::vector<int>{48, 49, 50, 51, 116})); // 117 ("T") is not flagged
    EXPECT_EQ(chart.Info(chart.FindCh(116), chformula).toString(), "C2*2");
}

// Settings key valueN fills loss point N-1 from "rpm,value"; for example value10 = "10000,10.5,9"
// gives index 9 a value of 10.5, and the missing value11 and value13 to value15 leave zeros.
TEST_F(TestChannelsTest, StaticLossesAreReadForAllFifteenPoints)
{
    load(kSmallTable);
    for (int i = 1; i <= 10; ++i)
        app.store.write(kAppSettings, "losses", "value" + QString::number(i),
                        QString::number(i * 1000) + "," + QString::number(i) + ".5,9");
    app.store.write(kAppSettings, "losses", "value12", "7000,3");
    addTest({48});
    // The losses are read only when the chart asks for static losses.
    chart.setAddStaticLosses(1);
    table.AddCalculatedChannels();
    EXPECT_EQ(chart.LossesRpmArray(0), 1000.0f);
    EXPECT_EQ(chart.LossesValueArray(9), 10.5f);
    EXPECT_EQ(chart.LossesRpmArray(10), 0.0f);
    EXPECT_EQ(chart.LossesRpmArray(11), 7000.0f);
    EXPECT_EQ(chart.LossesValueArray(11), 3.0f);
    EXPECT_EQ(chart.LossesValueArray(14), 0.0f);
}

TEST_F(TestChannelsTest, UpdateSpecialChannelsMarksRowsAndAddsTheCalculatedEngine)
{
    load({"30|Roller|rpm|1|1|1|0||0|1|0|", "31|Engine|rpm|1|1|1|0||0|1|0|",
          "32|Power|HP|1|1|1|0||0|1|0|", "33|Torque|Nm|1|1|1|0||0|1|0|",
          "35|Calc|rpm|1|1|1|0||0|1|0|", "3C|Target|rpm|1|1|1|0||13|1|0|",
          "3D|Brake|%|1|1|1|0||13|1|0|", "74|Calc|u|1|1|1|0|t|0|1|0|C0"});
    // Each case gives the channel string before and after, and the index the call must report.
    const struct {
        QString in, out;
        std::int16_t calc;
    } cases[] = {{"0134", "0134", -1},
                 {"0134ABC", "01345ABC", -1},
                 {"015<", "015<", 0},
                 {"0<", "05<", -1},
                 {"", "", -1}};
    for (const auto &c : cases) {
        QString channels = c.in;
        // Starts at 7 so every case proves the call overwrites it.
        std::int16_t calc = 7;
        table.UpdateSpecialChannels(channels, calc);
        EXPECT_EQ(channels, c.out) << c.in.toStdString();
        EXPECT_EQ(calc, c.calc) << c.in.toStdString();
    }
    // Keys "30" to "3D" and "74" were read as hex, so the map holds 48 to 61 and 116: 49 and 61
    // end at 0, the others at 2.
    std::map<int, int> available;
    for (int r = 0; r < app.channels.ch_count; ++r)
        available[item(r, chkey).toInt()] = item(r, chavailable).toInt();
    EXPECT_EQ(available,
              (std::map<int, int>{
                  {48, 2}, {49, 0}, {50, 2}, {51, 2}, {53, 2}, {60, 2}, {61, 0}, {116, 2}}));
}

// Every test is marked modified by its grid row (test index plus one) and receives the chart's
// FilterA as TD_HFfilter and its LowPass2.
TEST_F(TestChannelsTest, MarcarTestsModificadosGivesEveryTestTheFilters)
{
    load(kSmallTable);
    addTest({48});
    addTest({48});
    chart.setFilterA(12);
    chart.setLowPass2(3);
    std::vector<int> marked;
    table.hooks.MarcarModificado = [&](int row) { marked.push_back(row); };
    table.MarcarTestsModificados();
    EXPECT_EQ(marked, (std::vector<int>{1, 2}));
    for (std::int16_t t : {0, 1}) {
        chart.setTestsel(t);
        EXPECT_EQ(chart.Test(TD_HFfilter).toInt(), 12);
        EXPECT_EQ(chart.Test(TD_LowPass2).toInt(), 3);
    }
    EXPECT_EQ(chart.testsel(), 1);
}

} // namespace
} // namespace kv::channels::test
