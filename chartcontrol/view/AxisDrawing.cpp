// Vertical axes, grid and X axis of a chart.
#include "ChartScale.h"

#include "ModelAccess.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::chart
{

// Draws the Y axes from left to right, each moving ox past its own strip, then draws the X grid,
// ticks and axis line in the plot to their right. When the grid test has no channels it only
// restores the font.
void ChartScale::DrawAxesAndGrid(ChartCanvas &canvas)
{
    canvas.setFont(chartFont(false));
    canvas.setTextAlign(TextAlign::Center);
    canvas.setTextBackground(BackColor);
    ChartTest &grd = sources_.grdTest();
    if (grd.channelCount() == 0) {
        canvas.restoreFont();
        return;
    }
    plotWidth = width;
    // The grid test's selected channel takes the colour of the current test's current channel, and
    // that colour tints the X axis texts and line.
    ChannelRecord *axisChannel = grd.channelAt(grd.selectedChannel);
    ChartTest *current = sources_.currentTest();
    if (axisChannel && current && current->currentChannel())
        setItem(*axisChannel, chcolor, itemI(*current->currentChannel(), chcolor));
    const Colour axisColour = axisChannel ? static_cast<Colour>(itemI(*axisChannel, chcolor)) : 0;

    ox = 0;
    axisStrips_.clear();
    ChartTest &source = axisSource();
    if (source.selectedChannel < 0)
        source.selectedChannel = 0;
    const bool simulating = sources_.simulating();
    // When simulating, every channel gets an axis in index order. Otherwise only visible channels
    // with a visible scale get one, and the selected channel is drawn last, so its axis lies next
    // to the plot.
    for (int i = 0; i < source.channelCount(); ++i) {
        const ChannelItems c(*source.channelAt(i));
        if (simulating || (c.scaleVisible && c.visible && i != source.selectedChannel))
            DrawYAxis(canvas, i);
    }
    if (!simulating)
        DrawYAxis(canvas, source.selectedChannel);

    // plotWidth held the full width while the axes were drawn; from here on it is the width of the
    // plot right of the axis strips.
    plotWidth -= ox;
    if (zoomX * xRange < 1)
        xRange = 1;
    if (ChannelRecord *cc = grd.currentChannel(); cc && itemF(*cc, chmax) < itemF(*cc, chminzv))
        setItem(*cc, chmax, itemF(*cc, chminzv));
    stepX = AxisGridStep(xRange / zoomX);
    canvas.setTextColour(AxisTextColour(axisColour, dark, BackColor));
    canvas.setTextAlign(TextAlign::Center);
    // The X axis sits where the roller scale puts 0. xLabelTop and xLabelBottom mark the band its
    // labels take, which ChartCursor::placePanel keeps its panel out of.
    SelectChannelScale(CH_ROLLER);
    const int y0 = YToPixel(0);
    xLabelTop = y0 - 13;
    xLabelBottom = y0 + 5 + canvas.textHeight();
    drawVerticalGrid(canvas, y0);
    canvas.drawText(width - 23, y0 - 13, caption.left(3));
    if (SelectPen(canvas, AxisTextColour(axisColour, dark, BackColor), PenStyle::Solid)) {
        canvas.drawLine(ox, y0, ox + plotWidth, y0);
        drawTicks(canvas, y0);
    }
    SelectPen(canvas, kReleasePen, PenStyle::Solid);
    canvas.restoreFont();
}

namespace
{

// A grid line's label, centred on the line.
struct GridLabel {
    std::int64_t k; // the line's index
    int px;
    QString text;
    int left = 0, right = 0;
};

// Labels every `stride` lines (those whose index it divides).
bool isShown(const GridLabel &l, std::int64_t stride)
{
    // The double modulo keeps negative indices right: with stride 2, -4 gives 0 and is shown,
    // while -3 gives 1 and is not.
    return (l.k % stride + stride) % stride == 0;
}

// The fewest lines between labels that keeps `gap` pixels between any two
// labels shown.
std::int64_t labelStride(const std::vector<GridLabel> &labels, int gap)
{
    const auto clear = [&labels, gap](std::int64_t stride) {
        const GridLabel *last = nullptr;
        for (const GridLabel &l : labels) {
            if (!isShown(l, stride))
                continue;
            if (last && last->right + gap > l.left)
                return false;
            last = &l;
        }
        return true;
    };
    std::int64_t stride = 1;
    while (stride < static_cast<std::int64_t>(labels.size()) && !clear(stride))
        ++stride;
    return stride;
}

} // namespace

void ChartScale::drawVerticalGrid(ChartCanvas &canvas, int y0)
{
    // Time-mode lines fall on -1 + k x step, so the axis may start a unit
    // before 0.
    const double start = mode == GM_MODE_TIME ? -1.0 : 0.0;
    // The walk starts at the index firstGridIndex gives for xMin and is capped at kMaxGridLines
    // lines.
    const std::int64_t k0 = firstGridIndex(start, stepX, xMin);
    std::vector<GridLabel> labels;
    for (std::int64_t k = k0; k < k0 + kMaxGridLines; ++k) {
        const float x = static_cast<float>(start + static_cast<double>(k) * stepX);
        const int px = XToPixel(x);
        if (px > ox + plotWidth)
            break; // past the axis: no line, no label cut at the edge
        // Lines at or left of ox would fall on the axis strips, so they get neither a line nor a
        // label.
        if (px > ox) {
            canvas.drawLine(px, oy, px, oy + plotHeight);
            GridLabel l{k, px, mode == GM_MODE_TIME ? FormatTime(x) : FormatXLabel(x, stepX)};
            const int w = canvas.textWidth(l.text);
            l.left = px - w / 2;
            l.right = l.left + w;
            labels.push_back(std::move(l));
        }
        if (px >= ox + plotWidth)
            break;
    }
    // Labels too wide for every line are thinned, never drawn over each other.
    const std::int64_t stride = labelStride(labels, canvas.textWidth(QStringLiteral(" ")));
    for (const GridLabel &l : labels)
        if (isShown(l, stride))
            canvas.drawText(l.px, y0 + 5, l.text);
}

// Ticks fall every fifth of the grid step counted from 0. Every fifth tick is 6 pixels long and
// the others 4; k % 5 is also 0 for negative multiples, so the pattern holds left of 0.
void ChartScale::drawTicks(ChartCanvas &canvas, int y0)
{
    const double step = stepX * 0.2f;
    const std::int64_t k0 = firstGridIndex(0.0, step, xMin);
    for (std::int64_t k = k0; k < k0 + kMaxGridLines; ++k) {
        const int px = XToPixel(static_cast<float>(static_cast<double>(k) * step));
        if (px > ox + plotWidth)
            break;
        if (px > ox)
            canvas.drawLine(px, y0 + 1, px, k % 5 == 0 ? y0 + 6 : y0 + 4);
        if (px >= ox + plotWidth)
            break;
    }
}

// Returns the width DrawYAxis recorded for the channel in the last DrawAxesAndGrid, or kAxisWidth
// for a channel with no strip.
int ChartScale::axisWidthOf(int channel) const
{
    for (const AxisStrip &strip : axisStrips_)
        if (strip.channel == channel)
            return strip.width;
    return kAxisWidth;
}

// Measures with the rotated font: a rotated text is as wide as the font's height and as tall as
// its textWidth. When there is a marker, its cells are joined in.
QRect ChartScale::rotatedTextCells(ChartCanvas &canvas, const QString &name, const QString &marker,
                                   int markerTop) const
{
    // Rotated texts hang right of their x and run down from their y.
    const int height = chartFont(true).height;
    canvas.setFont(chartFont(true));
    QRect cells = cornerRect(ox, 5, ox + height, 5 + canvas.textWidth(name));
    if (!marker.isEmpty())
        cells |=
            cornerRect(ox + 12, markerTop, ox + 12 + height, markerTop + canvas.textWidth(marker));
    canvas.restoreFont();
    return cells;
}

// Draws one channel's axis at ox. Labels run from the lowest grid value above the bottom up to the
// top. A line marks the strip's right edge, grid lines are drawn for the selected channel only,
// and the name and scale marker are drawn rotated at the strip's left.
void ChartScale::DrawYAxis(ChartCanvas &canvas, int index)
{
    ChartTest &sim = sources_.simulationTest();
    ChartTest &grd = sources_.grdTest();
    // While simulating, an index within the simulation test reads that test's channel; every other
    // index reads the grid test's.
    const bool own = sources_.simulating() && index >= 0 && index < sim.channelCount();
    ChannelRecord *channel = own ? sim.channelAt(index) : grd.channelAt(index);
    if (!channel)
        return;
    SelectChannelScale(itemI(*channel, chkey));
    const ChannelItems c(*channel);
    // An uppb of 0 takes the channel's max as the span; the labels show values offset by lowb.
    const float span = c.uppb == 0 ? c.max : c.uppb - c.lowb;
    // The axis draws a span below 1 as 1; so does its grid, or labels crowd.
    stepY = AxisGridStep(std::max(span, 1.0f));
    const Colour text = AxisTextColour(c.color, dark, BackColor);
    const Colour grid = GridColour(c.color, dark);

    // Lowest label: the last grid value above the bottom edge of the plot.
    const int bottom = oy + plotHeight;
    std::int64_t k = 1;
    for (; k < kMaxGridLines; ++k) {
        const int py = YToPixel(static_cast<float>(-static_cast<double>(k) * stepY));
        // The walk also stops once the pixel has run more than four plot heights above the top,
        // which bounds it for a scale that maps lower values upward.
        if (py >= bottom || py <= -4 * plotHeight)
            break;
    }
    // If the first step down is already below the bottom, k stays 1 and the lowest label is 0.
    const std::int64_t lowest = -(k - 1);

    const bool selected = index == grd.selectedChannel;
    const int divisor = YLabelDivisor(c.max);
    // A recorded channel is titled as its test names it.
    const ChannelRecord *recorded = own ? nullptr : sources_.recordedChannel(itemI(*channel, chkey));
    const ChannelRecord *titled = recorded ? recorded : channel;
    const QString name = AxisTitle(itemS(*titled, chname).left(40), itemS(*titled, chunit));
    const QString marker = divisor == 100    ? QStringLiteral("x100")
                           : divisor == 1000 ? QStringLiteral("x1000")
                                             : QString();
    const QRect rotated = rotatedTextCells(canvas, name, marker, divisor == 1000 ? 10 : 5);
    const int labelHeight = chartFont(false).height;
    struct Label {
        float value;
        int py;
        QString text;
    };
    std::vector<Label> labels;
    for (std::int64_t j = lowest; j < lowest + kMaxGridLines; ++j) {
        const float v = static_cast<float>(static_cast<double>(j) * stepY);
        const int py = YToPixel(v);
        if (py <= oy)
            break;
        labels.push_back({v, py, FormatYLabel(v + c.lowb, stepY, divisor)});
    }
    // The axis widens where its name would cover a label, so neither is cut.
    int axisWidth = kAxisWidth;
    for (const Label &l : labels) {
        const int w = canvas.textWidth(l.text);
        const QRect cell = cornerRect(ox + kAxisWidth - 2 - w, l.py - 5, ox + kAxisWidth - 2,
                                      l.py - 5 + labelHeight);
        if (cell.intersects(rotated))
            axisWidth = std::max(axisWidth, rotated.right() + 4 - ox + w);
    }

    if (!SelectPen(canvas, text, PenStyle::Solid))
        return;
    canvas.drawLine(ox + axisWidth - 1, oy, ox + axisWidth - 1, oy + plotHeight);
    if (!SelectPen(canvas, grid, PenStyle::Dot))
        return;
    canvas.setTextColour(text);
    canvas.setTextAlign(TextAlign::Right);
    for (const Label &l : labels) {
        if (selected && std::fabs(l.value) >= 0.01f)
            canvas.drawLine(ox + axisWidth, l.py, plotWidth, l.py);
        canvas.drawText(ox + axisWidth - 2, l.py - 5, l.text);
    }

    canvas.setFont(chartFont(true));
    canvas.setTextAlign(TextAlign::Right);
    // The name is drawn as text, never used as a format.
    canvas.drawText(ox, 5, name);
    if (!marker.isEmpty())
        canvas.drawText(ox + 12, divisor == 1000 ? 10 : 5, marker);
    canvas.restoreFont();
    // The next axis starts right of this one, and the strip is kept for axisWidthOf.
    ox += axisWidth;
    axisStrips_.push_back({index, axisWidth});
}

} // namespace kv::chart
