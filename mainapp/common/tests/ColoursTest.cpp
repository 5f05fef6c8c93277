/*
 * Checks the colour arithmetic helpers and the palette that LoadColors builds. The fixture's App
 * is bound to a chart control, so the colours handed out can be read back from it. The tests cover
 * default rows chosen by channel indexes, stored colours under "color32", the background reaching
 * the control, and how TestChannelColor maps a test and row to a colour.
 */
#include "mainapp/common/Colours.h"
#include "AppFixture.h"

using namespace kv::common;
using kv::common::test::AppTest;

TEST(ColourArithmetic, DarkenLightenBrightness)
{
    EXPECT_EQ(DarkenColor(RGB(255, 255, 255)), RGB(204, 204, 204));
    // These values fit 80% truncated: 100 gives 80, 10 gives 8, 1 gives 0.8 and so 0.
    EXPECT_EQ(DarkenColor(RGB(1, 10, 100)), RGB(0, 8, 80));
    EXPECT_EQ(LightenColor(RGB(240, 240, 240)), RGB(255, 255, 255));
    // Lightening adds 20 and caps at 255: 0 becomes 20, 240 and 250 become 255.
    EXPECT_EQ(LightenColor(RGB(0, 100, 250)), RGB(20, 120, 255));
    EXPECT_EQ(ColorBrightness(RGB(255, 255, 255)), 332);
    EXPECT_EQ(ColorBrightness(RGB(0, 0, 0)), 0);
    // The two single-channel cases fit a red weight of 0.4 and a blue weight of 0.3.
    EXPECT_EQ(ColorBrightness(RGB(5, 0, 0)), 2); // 2.0
    EXPECT_EQ(ColorBrightness(RGB(0, 0, 5)), 2); // 1.5 rounds to even
}

TEST_F(AppTest, DefaultPalette)
{
    app.channels.ch_idx_termo1 = 20;
    app.channels.ch_idx_ana1 = 30;
    LoadColors(app);
    const ColourTable &t = app.colours;
    EXPECT_EQ(t.at(0, 0), RGB(176, 255, 176));
    EXPECT_EQ(t.at(1, 0), DarkenColor(RGB(176, 255, 176)));
    EXPECT_EQ(t.at(0, 1), RGB(160, 255, 64));
    EXPECT_EQ(t.at(0, 2), RGB(255, 50, 0));
    EXPECT_EQ(t.at(7, 3), RGB(140, 0, 140));
    EXPECT_EQ(t.at(0, 20), RGB(255, 240, 64));
    EXPECT_EQ(t.at(0, 30), RGB(255, 255, 255));
    for (int row = 0; row < 200; ++row) {
        // 16777215 is the largest 24-bit RGB value.
        EXPECT_LE(t.at(0, row), 16777215);
        // Only rows after 3 are checked, because rows 0 to 3 have their own fixed colours.
        if (row > 3) {
            EXPECT_EQ(t.at(7, row), DarkenColor(t.at(6, row)));
        }
    }
    EXPECT_EQ(t.at(8, 5), 0);
    EXPECT_EQ(control.BackColor(), 0u);
    EXPECT_EQ(control.ForeColor(), std::uint32_t(RGB(255, 255, 255)));

    // The generator is never seeded: a fresh program draws the same colours,
    // a reload continues the sequence.
    kv::test::TempHome other;
    App second(app.store.folder());
    LoadColors(second);
    // Both Apps read the same store folder, so only the random draw could differ.
    EXPECT_EQ(second.colours.at(0, 50), t.at(0, 50));
    LoadColors(second);
    // A reload draws new colours, so the rows taken from the generator change.
    EXPECT_NE(second.colours.at(0, 50), t.at(0, 50));
}

TEST_F(AppTest, IndexesBeforeTheChannelTableLeaveRowZeroWhite)
{
    LoadColors(app);
    EXPECT_EQ(app.colours.at(0, 0), RGB(255, 255, 255));
}

TEST_F(AppTest, StoredColoursAndHandingOut)
{
    // The key splits as column 3, row 12, as the read-back of at(3, 12) shows.
    app.store.write("kv1_38", "color32", "color0312", "255");
    app.store.write("kv1_38", "color32", "color00150", "0");
    app.store.write("kv1_38", "color32", "color0013", "not a colour");
    app.store.write("kv1_38", "color32", "background", "4210752");
    app.channels.ch_idx_termo1 = 20;
    LoadColors(app);
    EXPECT_EQ(app.colours.at(3, 12), 255);
    // An unreadable stored colour is not applied as 0; the default stays.
    EXPECT_NE(app.colours.at(0, 13), 0);
    EXPECT_EQ(control.BackColor(), 4210752u);

    EXPECT_EQ(TestChannelColor(app, 3, 12), 255);
    EXPECT_EQ(TestChannelColor(app, 11, 12), 255); // 11 And 7 = 3
    // 9 And 7 is 1, so test 9 gets column 1.
    EXPECT_EQ(TestChannelColor(app, 9, 2), app.colours.at(1, 2));
    EXPECT_EQ(TestChannelColor(app, 8, 2), RGB(255, 50, 0));
    EXPECT_EQ(TestChannelColor(app, 0, 150), 1); // black is handed out as 1
    // Row 200 is past the table's 200 rows, and row -1 is before it; both give 0.
    EXPECT_EQ(TestChannelColor(app, 0, 200), 0);
    EXPECT_EQ(TestChannelColor(app, 0, -1), 0);
    control.setGroupChannelColors(1);
    // With group colours on, test 3 gets the row's column 0 colour.
    EXPECT_EQ(TestChannelColor(app, 3, 2), RGB(255, 50, 0));
}
