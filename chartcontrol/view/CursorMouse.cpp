// Mouse rules of the chart: cursor tracking, panning, wheel zoom, and the
// clicks that select channels and tests.
#include "ChartCursor.h"

#include "ModelAccess.h"

#include <cstdlib>

namespace kv::chart
{

void ApplyZoom(CursorProperties &props, ChartScale &screen, float zoom)
{
    // The negated test also sends NaN to 1 and resets both scroll offsets; e.g. 40 becomes 32 with
    // zoomY 2, while 1.5 gives zoomY 1.5.
    if (!(zoom >= 1)) {
        zoom = 1;
        props.scroll = 0;
        props.ScrollY = 0;
    } else if (zoom > 32) {
        zoom = 32;
    }
    props.zoom = zoom;
    screen.zoomX = zoom;
    screen.zoomY = zoom > 2 ? 2 : zoom;
}

bool ChartCursor::OnMouseMove(ChartCanvas *canvas, int flags, QPoint pos)
{
    if (props_.running || props_.BlockTracking)
        return false;
    // The first move after a press only records the point, so no pan delta spans the jump from
    // before the press, and no event fires.
    if (!armed) {
        last = pos;
        armed = true;
        return false;
    }
    if (canvas) {
        UpdateCursor(*canvas, pos);
        DrawCursorPanel(*canvas);
    }
    // Any nonzero flags pan unless scrolling is blocked; last is updated afterwards so the next
    // delta starts here.
    if (flags != 0 && props_.BlockScroll == 0)
        pan(pos);
    last = pos;
    return true;
}

void ChartCursor::pan(QPoint pos)
{
    const float dx = static_cast<float>(pos.x() - last.x());
    const float dy = static_cast<float>(pos.y() - last.y());
    const float across = static_cast<float>(scale_.plotWidth) * props_.zoom;
    const float down = static_cast<float>(scale_.plotHeight) * scale_.zoomY;
    // Before the first drawing the plot has no size to pan over.
    if (across == 0 || down == 0)
        return;
    // Scroll is a fraction of the zoomed plot width: a 100 px drag right on a 500 px plot at zoom
    // 2 lowers it by 0.1.
    props_.scroll -= dx / across;
    if (scale_.mode == GM_MODE_TIME && scale_.xRange > 0) {
        // The time axis may start one unit before 0.
        if (props_.scroll < -1 / scale_.xRange)
            props_.scroll = -1 / scale_.xRange;
    } else if (props_.scroll < 0) {
        props_.scroll = 0;
    }
    props_.ScrollY -= dy / down;
}

void ChartCursor::OnMouseWheel(int delta)
{
    // A positive delta scales the zoom by 0.8, any other by 1.2, passed through the host.
    if (props_.BlockScroll == 0)
        host_.setZoom(props_.zoom * (delta > 0 ? 0.8f : 1.2f));
}

bool ChartCursor::OnLButtonUp(QPoint pos)
{
    // Only a release with no move since the press is a click; after a move, armed is set and the
    // release just ends the drag.
    if (!armed) {
        if (pos.x() < scale_.ox) {
            axisClick(pos.x());
            // A click on the axis strip selects a channel but fires no event.
            return false;
        }
        curveClick(pos);
    }
    armed = false;
    return true;
}

void ChartCursor::axisClick(int x)
{
    ChartTest &grd = scale_.sources().grdTest();
    int r = x;
    // Subtracts each drawn axis's width from left to right; e.g. widths 40 and 35 with x 50 leave
    // 10, then -25, so the second is chosen.
    for (int i = 0; i < grd.channelCount(); ++i) {
        const ChannelItems c(*grd.channelAt(i));
        if (!c.scaleVisible || !c.visible || i == grd.selectedChannel)
            continue;
        r -= scale_.axisWidthOf(i);
        if (r < 0) {
            host_.setSelCh(static_cast<std::int16_t>(i));
            host_.redraw();
            return;
        }
    }
}

void ChartCursor::curveClick(QPoint pos)
{
    ChartSources &s = scale_.sources();
    bool taken = false;
    int best = 0;
    int bestKey = -1;
    std::int16_t bestTest = props_.TestSelCUR;
    for (int t = 0; t < s.testCount(); ++t) {
        ChartTest *test = s.loadedTest(t);
        if (!test || !test->header.visible)
            continue;
        for (int i = 0; i < test->channelCount(); ++i) {
            const ChannelRecord &c = *test->channelAt(i);
            if (!itemI(c, chvisible))
                continue;
            int curveY = pos.y();
            std::int32_t sample = 0;
            float xv = 0, yv = 0;
            scale_.CursorLookup(pos.x(), curveY, sample, xv, yv, i, test);
            const int d = std::abs(pos.y() - curveY);
            // Keeps the curve vertically nearest the click at its x across all drawn tests; on a
            // tie the first found stays.
            if (!taken || d < best) {
                taken = true;
                best = d;
                bestTest = static_cast<std::int16_t>(t);
                bestKey = itemI(c, chkey);
            }
        }
    }
    // The curve's test becomes the cursor test, the one before it the second.
    if (taken && bestTest != props_.TestSelCUR && !host_.chooseTest(bestTest)) {
        props_.TestSelCUR2 = props_.TestSelCUR;
        props_.TestSelCUR = bestTest;
    }
    if (taken) {
        // Selects by key in the live test's channel list, so the index there can differ from i.
        host_.setSelCh(s.grdTest().FindChannel(bestKey));
        host_.redraw();
    }
}

} // namespace kv::chart
