/*
 * Computes each pane's rectangle in twips from the two splitter bars moved by dx and dy, the
 * client size and the arrangement, sending each derived size through atLeast so no pane falls
 * below its minimum. The arrangement decides where the chart, the graphs and the relay panel go,
 * while the grid always sits right of the vertical bar. SplitterHMove and SplitterVMove check a
 * drag before the bar is moved.
 */
#include "ArrangeMain.h"

#include <algorithm>
#include <cmath>

namespace kv::mainwindow
{

namespace
{

constexpr int kBar = 45; // thickness of a splitter bar
constexpr int kMinPane = 1000;

// Rounds to the nearest integer, with halves away from zero, then raises the result to `minimum`:
// 999.6 gives 1000, and 420 with minimum 1000 gives 1000.
int atLeast(double v, int minimum)
{
    return std::max(static_cast<int>(std::lround(v)), minimum);
}

} // namespace

MainLayout ArrangeMain(const MainLayoutInput &in, float dx, float dy)
{
    MainLayout out;
    const int V = atLeast(in.splitterVTop + double(dy), kMinPane);
    const int gridH = atLeast(V - 430, kMinPane);
    const int chartTop = V + kBar;
    int chartH = atLeast(in.clientHeight - in.statusHeight - chartTop, kMinPane);
    const int fullH = atLeast(in.clientHeight - in.statusHeight - 445, kMinPane);
    const int Hs = atLeast(in.splitterHLeft + double(dx), 2300);
    // For example, splitterHLeft 3000, dx 0 and client width 12000 give leftW 2925, rightX 3045
    // and rightW 8955.
    const int leftW = atLeast(Hs - 75, kMinPane);
    const int rightX = Hs + kBar;
    int rightW = atLeast(in.clientWidth - rightX, kMinPane);
    const int fullW = atLeast(in.clientWidth - 90, kMinPane);

    if (in.arrange != 0) {
        out.splitterHHeight = fullH;
        out.splitterVLeft = leftW + 90;
        // Up to the right edge, not beyond it.
        out.splitterVWidth = atLeast(in.clientWidth - out.splitterVLeft, kMinPane);
        if (in.relayVisible) {
            // Side by side, the relay panel takes its height from the chart and sits under the
            // channel list.
            chartH = atLeast(chartH - in.relayHeight, kMinPane);
            out.fraRelay = {45, chartTop + chartH, leftW, in.relayHeight};
            out.relayCloseLeft = leftW - 300;
        }
        out.lstChannels = {45, 400, leftW, chartTop + chartH - 400};
        out.optX = {rightX, V + 90, rightW, chartH};
        out.oGraphs = {rightX, V + 490, rightW, fullH - V - 90};
    } else {
        out.splitterHHeight = gridH;
        out.splitterVLeft = 0;
        out.splitterVWidth = fullW;
        out.lstChannels = {45, 400, leftW, gridH};
        if (in.relayVisible) {
            // Stacked, the relay panel takes its width from the right column and sits at that
            // column's right edge.
            rightW = atLeast(rightW - in.relayWidth, kMinPane);
            out.fraRelay = {rightX + rightW, 400, in.relayWidth, in.relayHeight};
            out.relayCloseLeft = in.relayWidth - 300;
            out.relayBehind = true;
        }
        out.optX = {45, chartTop, fullW, chartH};
        out.oGraphs = {45, chartTop + 400, fullW, chartH - 450};
    }
    out.grd = {rightX, 400, rightW, gridH};

    // The recording band is resized only when the window width less 300 exceeds 800 twips.
    const int w = in.windowWidth - 300;
    if (w > 800) {
        out.recResized = true;
        out.picRecWidth = w;
        out.lblRecWidth = w - 400;
    }
    return out;
}

bool SplitterHMove(int barLeft, int mouseX, int clientWidth, int &newLeft)
{
    // With a client 8000 wide, a bar at 3000 dragged by 900 is allowed, but a drag of 1000 is
    // refused because 4000 is not below half; newLeft is written only when the move is allowed.
    const int moved = barLeft + mouseX;
    if (moved < 2300 || moved >= clientWidth / 2.0)
        return false;
    newLeft = moved;
    return true;
}

bool SplitterVMove(int barTop, int mouseY, int clientHeight, int &newTop)
{
    const int moved = barTop + mouseY;
    if (moved < 350 || moved >= clientHeight - 1000)
        return false;
    newTop = moved;
    return true;
}

} // namespace kv::mainwindow
