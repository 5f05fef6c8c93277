// The channel table and presets shipped beside the program.
#include "ChannelFixture.h"

#include <set>

namespace kv::channels::test
{
namespace
{

using ShippedTableTest = ChannelTest;

// Loads the real table files and checks them against the code ranges and presets the program
// relies on, so an edited shipped table that drops or duplicates a code fails here.
TEST_F(ShippedTableTest, LoadsWithoutWarningAndCoversEveryCode)
{
    table.dataFolder.clear(); // the files beside the program
    table.LoadChannels();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    std::set<int> codes;
    for (int r = 0; r < app.channels.ch_count; ++r) {
        const int code = item(r, chkey).toInt();
        // std::set::insert reports false in .second on a repeat, so each code may occupy only one
        // row.
        EXPECT_TRUE(codes.insert(code).second) << "code twice: " << code;
        // Looking a code up must land on the very row it was read from, so code lookup and row
        // order agree.
        EXPECT_EQ(chart.FindGch(static_cast<std::int16_t>(code)), r);
        // Codes 116 to 143, apart from 121 and 122, must each carry a formula.
        if (code != 121 && code != 122 && code >= 116 && code < 144) {
            EXPECT_NE(item(r, chformula).toString(), "") << code;
        }
    }
    std::set<int> named{48, 49, 50, 51, 52, 53, 60, 61, 116, 121, 122};
    for (int c = 65; c <= 81; ++c)
        named.insert(c);
    for (int c = 144; c <= 191; ++c)
        named.insert(c);
    for (int c : {192, 193, 194, 195, 196, 200, 201, 202, 203, 204, 208, 209, 210, 212, 213, 214})
        named.insert(c);
    for (int c : named)
        EXPECT_TRUE(codes.count(c)) << "missing code " << c;
    // The first four rows are codes 48, 49, 50 and 51, in that order.
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(item(r, chkey).toInt(), 48 + r);
    const auto &rows = app.channels;
    EXPECT_EQ(item(rows.ch_idx_termo1, chkey).toInt(), 65);
    EXPECT_EQ(item(rows.ch_idx_lcell, chkey).toInt(), 73);
    EXPECT_EQ(item(rows.ch_idx_ana1, chkey).toInt(), 74);

    // Every preset a row names exists; the first is the neutral one.
    ASSERT_GT(table.channel_presets.size(), 0);
    EXPECT_EQ(PresetList::idOf(table.channel_presets.line(0)), "1");
    for (const char *id : {"10", "12", "13"})
        EXPECT_GE(table.channel_presets.indexOf(id), 0) << id;
    for (int r = 0; r < rows.ch_count; ++r) {
        const int preset = item(r, chpreset).toInt();
        if (preset != 0) {
            // A preset of 0 names no preset and is skipped; any other number must be found as an
            // id in the preset list.
            EXPECT_GE(table.channel_presets.indexOf(QString::number(preset)), 0) << r;
        }
    }
    // Analog inputs arrive in millivolts.
    EXPECT_EQ(item(rows.ch_idx_ana1, chfactor).toFloat(), 0.001f);
    EXPECT_EQ(item(rows.ch_idx_ana1, chinterpolate).toInt(), 1);
}

} // namespace
} // namespace kv::channels::test
