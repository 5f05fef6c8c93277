// Placement of the main window's panes, in twips, from the two splitter
// positions, the client size and the arrangement setting.
#pragma once

namespace kv::mainwindow
{

struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect &) const = default;
};

struct MainLayoutInput {
    int splitterVTop = 0;  // top of the horizontal bar fraSplitterV
    int splitterHLeft = 0; // left of the vertical bar fraSplitterH
    int clientWidth = 0, clientHeight = 0;
    int statusHeight = 0;
    int windowWidth = 0; // outer width, for the recording band
    int arrange = 1;     // 1 side by side, 0 stacked
    bool relayVisible = false;
    int relayWidth = 0, relayHeight = 0;
};

struct MainLayout {
    int splitterHHeight = 0;
    int splitterVLeft = 0, splitterVWidth = 0;
    TwipRect lstChannels, grd, optX, oGraphs;
    TwipRect fraRelay;      // only while the relay panel is shown
    int relayCloseLeft = 0; // its "X" button
    bool relayBehind = false;
    int picRecLeft = 100;
    bool recResized = false; // the band and its label take the widths below
    int picRecWidth = 0, lblRecWidth = 0;
};

// Lays out the panes as if fraSplitterH moved by dx and fraSplitterV by dy.
MainLayout ArrangeMain(const MainLayoutInput &in, float dx, float dy);

// The main window is not laid out again while it is this small.
inline bool ResizeIgnored(int widthTwips, int heightTwips, bool minimized)
{
    return minimized || widthTwips < 7000 || heightTwips < 6000;
}

// A drag of a splitter bar: the bar's new position when the move is allowed.
// Vertical bar (fraSplitterH): at least 2300 and below half the client width.
// Horizontal bar (fraSplitterV): at least 350 and below client height - 1000.
bool SplitterHMove(int barLeft, int mouseX, int clientWidth, int &newLeft);
bool SplitterVMove(int barTop, int mouseY, int clientHeight, int &newTop);

// Saved splitter positions take effect only above these.
constexpr int kMinSavedBar = 900;   // "bar", fraSplitterV.Top
constexpr int kMinSavedBar2 = 1000; // "bar2", fraSplitterH.Left

} // namespace kv::mainwindow
