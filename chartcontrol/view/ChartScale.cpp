/*
 * Sets one drawing surface up for drawing and runs a chart drawing. SelectChannelScale repairs a
 * channel's limits and rebuilds both axis transforms from the live or simulation test, so it must
 * run before that channel is drawn. DrawChart first recomputes the plot size from the margins. In
 * simulation it draws the axes and the current test, for a nonzero position only the current test,
 * and otherwise the axes and every loaded test.
 */
#include "ChartScale.h"

#include "ModelAccess.h"

#include <cmath>

namespace kv::chart
{

std::int64_t firstGridIndex(double start, double step, double edge)
{
    if (!(step > 0))
        return 0;
    // Starting one step early keeps a line that straddles the edge; e.g. start 0, step 2, edge 9
    // gives floor(4.5) - 1 = 3.
    const double k = std::floor((edge - start) / step) - 1;
    // Also catches NaN, which fails every comparison, and an edge left of start, which gives a
    // negative k.
    if (!(k > 0))
        return 0;
    return k > 1e12 ? static_cast<std::int64_t>(1e12) : static_cast<std::int64_t>(k);
}

bool RedrawsChart(bool haveSurface, const QRect &bounds, const QRect &invalid)
{
    if (!haveSurface || invalid == bounds)
        return true;
    // E.g. bounds 0,0,100,100 and invalid 0,0,95,20: right 95 exceeds 90, so the chart is redrawn;
    // 0,0,50,50 only shows the kept picture.
    const double right = invalid.x() + invalid.width();
    const double bottom = invalid.y() + invalid.height();
    return right > 0.9 * (bounds.x() + bounds.width()) ||
           bottom > 0.9 * (bounds.y() + bounds.height());
}

ChartTest &ChartScale::axisSource() const
{
    return sources_.simulating() ? sources_.simulationTest() : sources_.grdTest();
}

void ChartScale::SelectChannelScale(int key)
{
    if (sources_.grdTest().channelCount() == 0)
        return;
    ChartTest &source = axisSource();
    ChannelRecord *c = source.channelAt(source.FindChannel(key));
    if (!c)
        return;
    if (zoomX * xRange < 1)
        xRange = 1;
    // The full scale may not lie below its minimum, and an empty or inverted band drops its lower
    // bound to 0, before the axes read them.
    if (itemF(*c, chmax) < itemF(*c, chminzv))
        setItem(*c, chmax, itemF(*c, chminzv));
    if (!(itemF(*c, chlowb) < itemF(*c, chuppb)))
        setItem(*c, chlowb, 0.0f);
    axisX.Setup(xMin, xRange, static_cast<float>(ox), static_cast<float>(plotWidth), zoomX);
    const float uppb = itemF(*c, chuppb);
    // Without an upper bound the span runs from 0 to the full scale, otherwise it is the band
    // between the bounds.
    const float span = uppb == 0 ? itemF(*c, chmax) : uppb - itemF(*c, chlowb);
    axisY.Setup(0, span, static_cast<float>(plotHeight - oy) * yScroll * offsetY,
                -static_cast<float>(plotHeight) * offsetY, zoomY);
}

bool ChartScale::SelectPen(ChartCanvas &canvas, Colour colour, PenStyle style) const
{
    if (colour == kReleasePen) {
        canvas.releasePen();
        return true;
    }
    return canvas.setPen(colour, penWidth, style);
}

ChartFont ChartScale::chartFont(bool rotated) const
{
    ChartFont f;
    f.face = fontName;
    f.charSet = sources_.drawSettings().CharSet & 0xFF;
    f.rotated = rotated;
    return f;
}

void ChartScale::DrawChart(ChartCanvas &canvas, std::int32_t pos)
{
    plotHeight = height - 2 * oy;
    plotWidth = width - ox;
    if (sources_.simulating()) {
        DrawAxesAndGrid(canvas);
        if (ChartTest *t = sources_.currentTest())
            DrawTest(canvas, *t, 0, true);
        return;
    }
    if (pos != 0) {
        if (ChartTest *t = sources_.currentTest())
            DrawTest(canvas, *t, pos, true);
        return;
    }
    DrawAxesAndGrid(canvas);
    const int selected = sources_.drawSettings().TestSelCUR;
    std::vector<TestToDraw> tests;
    // Pass 0 queues the tests that are not recalculable and pass 1 the recalculable ones, so the
    // latter come later in the list.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < sources_.testCount(); ++i) {
            ChartTest *t = sources_.loadedTest(i);
            if (t && (t->header.recalculable != 0) == (pass == 1))
                tests.push_back({t, i == selected});
        }
    DrawTests(canvas, tests, 0);
}

} // namespace kv::chart
