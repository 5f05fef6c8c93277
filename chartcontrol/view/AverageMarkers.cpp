// The markers of a test's averaging window and its average power line.
#include "ChartScale.h"

#include "ModelAccess.h"

#include "chartcontrol/model/PowerAverage.h"

#include <algorithm>
#include <cmath>

namespace kv::chart
{

namespace
{

// Used for both marker lines and, passed through Readable against the background, for the marker
// texts.
constexpr Colour kMarkerColour = 0x0080F0; // orange

} // namespace

// Packs the chart's average settings in the order AveragePower takes them: the mode (1 for the rpm
// window, 2 for the time window, as the Draw methods below check), then the rpm range, then the
// time range.
AverageWindow ChartScale::averageWindow() const
{
    return {EnableAverageHP, avRPMini, avRPMend, avTimeIni, avTimeEnd};
}

// Gets a test ready for its markers and tells whether they are drawn. It returns false for a
// hidden test, or one whose power channel is missing or hidden. It also turns a zero gear ratio
// into 1, so markerPixelX's speed mode never divides by zero. An rpm start of 3000 with an end of
// 2000 leaves the end at 3100.
bool ChartScale::markersShown(ChartTest &test)
{
    // An empty rpm range is widened for later drawings.
    if (avRPMini >= avRPMend)
        avRPMend = avRPMini + 100;
    const ChannelRecord *power = test.channelAt(test.FindChannel(CH_POWER));
    if (!test.header.visible || !power || !itemI(*power, chvisible))
        return false;
    if (test.header.ratio == 0)
        test.header.ratio = 1;
    return true;
}

// Speed mode turns an rpm into a roller speed by dividing by the test's ratio and scaling by
// Xratio. Any mode other than time, speed or rpm gives 0.
float ChartScale::markerPixelX(ChartTest &test, float timeValue, float xValue) const
{
    switch (mode) {
    case GM_MODE_TIME:
        return static_cast<float>(XToPixel(timeValue));
    case GM_MODE_SPEED:
        return static_cast<float>(XToPixel(xValue / test.header.ratio * test.Xratio));
    case GM_MODE_RPM:
        return static_cast<float>(XToPixel(xValue));
    default:
        return 0;
    }
}

void ChartScale::DrawRpmAverage(ChartCanvas &canvas, ChartTest &test, std::int32_t pos)
{
    if (EnableAverageHP != 1)
        return;
    const PowerAverage a = AveragePower(test, averageWindow(), pos);
    if (!a.computed)
        return;
    // The averages go into the header before the visibility check, so a hidden test still carries
    // them; only the durations and markers wait on markersShown.
    TestDataT &h = test.header;
    h.AverageHP = a.hp;
    h.AverageTQ = a.tq;
    if (!markersShown(test))
        return;
    // Keeps how long the rpm window lasted, from the power window's and the torque window's own
    // start and end times.
    h.AvTimeHP = a.tEnd - a.tStart;
    h.AvTimeTQ = a.qEnd - a.qStart;
    drawAverageMarkers(canvas, test, markerPixelX(test, a.tStart, avRPMini),
                       markerPixelX(test, a.tEnd, avRPMend), QStringLiteral("rpm start"),
                       QStringLiteral("rpm end"), avRPMini != 0, avRPMend != 0);
}

void ChartScale::DrawTimeAverage(ChartCanvas &canvas, ChartTest &test, std::int32_t pos)
{
    if (EnableAverageHP != 2)
        return;
    const PowerAverage a = AveragePower(test, averageWindow(), pos);
    if (!a.computed)
        return;
    TestDataT &h = test.header;
    h.AverageHP = a.hp;
    h.AverageTQ = a.tq;
    if (!markersShown(test))
        return;
    // A time window's length is set by its settings, so no duration is kept; in rpm or speed mode
    // its marker x is the x value the average found at each end.
    h.AvTimeHP = 0;
    h.AvTimeTQ = 0;
    drawAverageMarkers(canvas, test, markerPixelX(test, avTimeIni, a.xStart),
                       markerPixelX(test, avTimeEnd, a.xLast), QStringLiteral("Time Start"),
                       QStringLiteral("Time End"), avTimeIni != 0, avTimeEnd != 0);
}

void ChartScale::drawAverageMarkers(ChartCanvas &canvas, ChartTest &test, float startX, float endX,
                                    const QString &startText, const QString &endText,
                                    bool showStart, bool showEnd)
{
    canvas.setTextColour(Readable(kMarkerColour, BackColor, kTextContrast));
    canvas.setTextAlign(TextAlign::Center);
    if (!SelectPen(canvas, kMarkerColour, PenStyle::Dot))
        return;
    // A hidden end sits at x 0. Since ox is never negative, the x > ox test skips its line and
    // label, but the average line below still starts or ends at 0.
    const int sx = showStart ? static_cast<int>(startX) : 0;
    const int ex = showEnd ? static_cast<int>(endX) : 0;
    for (const auto &[x, text] : {std::pair{sx, startText}, std::pair{ex, endText}}) {
        if (x > ox) {
            canvas.drawLine(x, oy, x, oy + plotHeight);
            canvas.drawText(x - 2, oy - 5, text);
        }
    }
    penWidth = 1;
    // A window without a measured row has no average to draw.
    if (!std::isfinite(test.header.AverageHP))
        return;
    // markersShown has already confirmed that the power channel exists, so it is dereferenced
    // directly.
    const ChannelRecord &power = *test.channelAt(test.FindChannel(CH_POWER));
    if (!SelectPen(canvas, static_cast<Colour>(itemI(power, chcolor)), PenStyle::Dot))
        return;
    const int py = YToPixel(itemF(power, chfactor) * test.header.AverageHP);
    canvas.drawLine(sx, py, ex, py);
}

} // namespace kv::chart
