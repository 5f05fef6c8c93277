/*
 * Checks the pure layout calculation of the main window's panes, in twips, without any widgets. A
 * table of windows covers the side-by-side and stacked arrangements, bars dragged past their
 * minimums, and a window too small for its panes. Further tests show that drag offsets add to the
 * stored bar positions, and cover the relay panel in both arrangements, the recording band's
 * width, and the limits on splitter drags and window resizes.
 */
#include "mainapp/mainwindow/ArrangeMain.h"

#include <gtest/gtest.h>

using namespace kv::mainwindow;

namespace
{

// Builds a layout input with a fixed status bar height of 285 and a window 120 twips wider than
// its client area. The arrange value defaults to 1, side by side; 0 stacks the panes.
MainLayoutInput window(int w, int h, int v, int hs, int arrange = 1)
{
    MainLayoutInput in;
    in.clientWidth = w;
    in.clientHeight = h;
    in.statusHeight = 285;
    in.splitterVTop = v;
    in.splitterHLeft = hs;
    in.windowWidth = w + 120;
    in.arrange = arrange;
    return in;
}

} // namespace

TEST(ArrangeMain, PanesForATableOfWindows)
{
    const struct {
        MainLayoutInput in;
        TwipRect grd, oGraphs, lstChannels, optX;
    } cases[] = {
        // The design layout side by side.
        {window(16185, 7815, 1680, 2385),
         {2430, 400, 13755, 1250},
         {2430, 2170, 13755, 5315},
         {45, 400, 2310, 7130},
         {2430, 1770, 13755, 5805}},
        // Stacked: list and grid on top, the chart across the whole width.
        {window(16185, 7815, 1680, 2385, 0),
         {2430, 400, 13755, 1250},
         {45, 2125, 16095, 5355},
         {45, 400, 2310, 1250},
         {45, 1725, 16095, 5805}},
        // Bars dragged too far up and left are held at their minimums.
        {window(16185, 7815, 200, 1000),
         {2345, 400, 13840, 1000},
         {2345, 1490, 13840, 5995},
         {45, 400, 2225, 7130},
         {2345, 1090, 13840, 6485}},
        // A tiny window: every pane keeps 1000 twips.
        {window(3000, 3000, 1680, 2385),
         {2430, 400, 1000, 1250},
         {2430, 2170, 1000, 500},
         {45, 400, 2310, 2325},
         {2430, 1770, 1000, 1000}},
    };
    for (const auto &c : cases) {
        // Both offsets are 0, so each case is laid out from its bars exactly as given.
        const MainLayout l = ArrangeMain(c.in, 0, 0);
        EXPECT_EQ(l.grd, c.grd) << c.in.clientWidth << " arrange " << c.in.arrange;
        EXPECT_EQ(l.oGraphs, c.oGraphs) << c.in.clientWidth << " arrange " << c.in.arrange;
        EXPECT_EQ(l.lstChannels, c.lstChannels) << c.in.clientWidth;
        EXPECT_EQ(l.optX, c.optX) << c.in.clientWidth;
    }
}

TEST(ArrangeMain, MovesAreAddedToTheBars)
{
    // The horizontal offset, 500, adds to the left bar (2385 + 500 = 2885), and the vertical
    // offset, 300, adds to the top bar (1680 + 300 = 1980). So the moved layout must equal the one
    // built directly from those bars.
    const MainLayout moved = ArrangeMain(window(16185, 7815, 1680, 2385), 500, 300);
    const MainLayout direct = ArrangeMain(window(16185, 7815, 1980, 2885), 0, 0);
    EXPECT_EQ(moved.grd, direct.grd);
    EXPECT_EQ(moved.oGraphs, direct.oGraphs);
    EXPECT_EQ(moved.lstChannels, direct.lstChannels);
}

TEST(ArrangeMain, RelayPanel)
{
    MainLayoutInput in = window(16185, 7815, 1680, 2385);
    in.relayVisible = true;
    in.relayWidth = 3000;
    in.relayHeight = 2000;
    const MainLayout side = ArrangeMain(in, 0, 0);
    // Side by side: under the channel list, which ends at the panel.
    EXPECT_EQ(side.fraRelay, (TwipRect{45, 5530, 2310, 2000}));
    // The relay's close button sits 300 twips in from the panel's right edge: 2310 - 300.
    EXPECT_EQ(side.relayCloseLeft, 2310 - 300);
    EXPECT_EQ(side.lstChannels.height, 5530 - 400);
    EXPECT_EQ(side.optX.height, 5805 - 2000);

    in.arrange = 0;
    const MainLayout stacked = ArrangeMain(in, 0, 0);
    // Stacked: the grid is narrower by the panel, which sits to its right.
    EXPECT_EQ(stacked.grd, (TwipRect{2430, 400, 13755 - 3000, 1250}));
    // The panel starts where the narrowed grid ends: 2430 + (13755 - 3000).
    EXPECT_EQ(stacked.fraRelay, (TwipRect{2430 + 10755, 400, 3000, 2000}));
    EXPECT_TRUE(stacked.relayBehind);
    EXPECT_EQ(stacked.relayCloseLeft, 2700);
}

TEST(ArrangeMain, RecordingBandFollowsTheWindowWidth)
{
    MainLayoutInput in = window(16185, 7815, 1680, 2385);
    in.windowWidth = 16305;
    const MainLayout wide = ArrangeMain(in, 0, 0);
    EXPECT_TRUE(wide.recResized);
    // The band is 300 twips narrower than the window (16305 - 300), and its label is 700 narrower.
    EXPECT_EQ(wide.picRecWidth, 16005);
    EXPECT_EQ(wide.lblRecWidth, 15605);
    in.windowWidth = 1100;
    // At a width of 1100, the band is left unresized.
    EXPECT_FALSE(ArrangeMain(in, 0, 0).recResized);
}

TEST(ArrangeMain, SplitterDragsAndResizeLimits)
{
    int at = 0;
    // The drag moves the bar from 2385 to 2385 + 100 = 2485. A drag is refused when the bar would
    // end past the right half or below 2300.
    EXPECT_TRUE(SplitterHMove(2385, 100, 16185, at));
    EXPECT_EQ(at, 2485);
    EXPECT_FALSE(SplitterHMove(2385, 6000, 16185, at)); // into the right half
    EXPECT_FALSE(SplitterHMove(2385, -200, 16185, at)); // below 2300
    // The drag is accepted as 1680 - 1300 = 380, although the layout shows the top pane at no less
    // than 1000, as in the table's third case.
    EXPECT_TRUE(SplitterVMove(1680, -1300, 7815, at));  // 380: allowed, laid out as 1000
    EXPECT_EQ(at, 380);
    EXPECT_FALSE(SplitterVMove(1680, 5200, 7815, at)); // within 1000 of the bottom
    EXPECT_FALSE(SplitterVMove(300, 0, 7815, at));

    // The limits lie between 6990 and 7000 twips wide and between 5990 and 6000 high. A true third
    // argument ignores the resize whatever the size.
    EXPECT_TRUE(ResizeIgnored(6990, 9000, false));
    EXPECT_TRUE(ResizeIgnored(9000, 5990, false));
    EXPECT_TRUE(ResizeIgnored(9000, 9000, true));
    EXPECT_FALSE(ResizeIgnored(7000, 6000, false));
}
