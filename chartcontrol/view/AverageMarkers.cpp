// Average power and torque of a test over an rpm or a time window, with the
// window's markers and the average line.
#include "ChartScale.h"

#include "ModelAccess.h"

#include <algorithm>

namespace kv::chart
{

namespace
{

constexpr Colour kMarkerColour = 0x0080F0; // orange

// The channels an average needs; null when the test lacks one or a rate.
struct AverageChannels {
    explicit AverageChannels(ChartTest &t)
        : first(t.channelAt(0)), roller(t.channelAt(t.FindChannel(CH_ROLLER))),
          power(t.channelAt(t.FindChannel(CH_POWER))), torque(t.channelAt(t.FindChannel(CH_TORQUE)))
    {
        if (power && torque) {
            powerFreq = static_cast<float>(itemI(*power, chfreq));
            torqueFreq = static_cast<float>(itemI(*torque, chfreq));
        }
    }
    bool usable() const
    {
        return first && roller && power && torque && powerFreq > 0 && torqueFreq > 0;
    }

    ChannelRecord *first, *roller, *power, *torque;
    float powerFreq = 0, torqueFreq = 0;
};

// The averages run over the samples present, whatever position is asked.
std::int32_t averageEnd(const AverageChannels &a, std::int32_t pos)
{
    const std::int32_t end = pos != 0 ? pos : itemI(*a.roller, chpos);
    return std::min(
        {end, itemI(*a.first, chcount), itemI(*a.power, chcount), itemI(*a.torque, chcount)});
}

} // namespace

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
    const AverageChannels a(test);
    if (!a.usable())
        return;
    const std::int32_t n = averageEnd(a, pos);
    TestDataT &h = test.header;
    float hp = 0, tq = 0, w = 0, tStart = 0, tEnd = 0, qStart = 0, qEnd = 0;
    bool found = false;
    for (std::int32_t k = 1; k < n; ++k) {
        const float x = a.first->RawAt(k) * h.ratio;
        const float dx = x - a.first->RawAt(k - 1) * h.ratio;
        const float p = a.power->RawAt(k);
        if (avRPMini <= x && x <= avRPMend && p > 0) {
            tEnd = static_cast<float>(k) / a.powerFreq + h.timeOffset;
            qEnd = static_cast<float>(k) / a.torqueFreq + h.timeOffset;
            if (!found) {
                tStart = tEnd;
                qStart = qEnd;
                found = true;
            }
            hp += dx * p;
            w += dx;
            tq += dx * a.torque->RawAt(k);
        }
    }
    h.AverageHP = w > 0 ? hp / w : 0;
    h.AverageTQ = w > 0 ? tq / w : 0;
    if (!markersShown(test))
        return;
    h.AvTimeHP = tEnd - tStart;
    h.AvTimeTQ = qEnd - qStart;
    drawAverageMarkers(canvas, test, markerPixelX(test, tStart, avRPMini),
                       markerPixelX(test, tEnd, avRPMend), QStringLiteral("rpm start"),
                       QStringLiteral("rpm end"), avRPMini != 0, avRPMend != 0);
}

void ChartScale::DrawTimeAverage(ChartCanvas &canvas, ChartTest &test, std::int32_t pos)
{
    if (EnableAverageHP != 2)
        return;
    const AverageChannels a(test);
    if (!a.usable())
        return;
    const std::int32_t n = averageEnd(a, pos);
    TestDataT &h = test.header;
    float hp = 0, tq = 0, xStart = 0, xLast = 0;
    bool found = false;
    for (std::int32_t k = 1; k < n; ++k) {
        const float t = static_cast<float>(k) / a.powerFreq + h.timeOffset;
        const float p = a.power->RawAt(k);
        if (avTimeIni <= t && t <= avTimeEnd && p > 0) {
            xLast = a.first->RawAt(k) * h.ratio;
            if (!found) {
                xStart = xLast;
                found = true;
            }
            hp += p;
            tq += a.torque->RawAt(k);
        }
    }
    // An empty or inverted window has no average.
    const float window = avTimeEnd - avTimeIni;
    h.AverageHP = window > 0 ? hp / window / a.powerFreq : 0;
    h.AverageTQ = window > 0 ? tq / window / a.torqueFreq : 0;
    if (!markersShown(test))
        return;
    h.AvTimeHP = 0;
    h.AvTimeTQ = 0;
    drawAverageMarkers(canvas, test, markerPixelX(test, avTimeIni, xStart),
                       markerPixelX(test, avTimeEnd, xLast), QStringLiteral("Time Start"),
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
    const int sx = showStart ? static_cast<int>(startX) : 0;
    const int ex = showEnd ? static_cast<int>(endX) : 0;
    for (const auto &[x, text] : {std::pair{sx, startText}, std::pair{ex, endText}}) {
        if (x > ox) {
            canvas.drawLine(x, oy, x, oy + plotHeight);
            canvas.drawText(x - 2, oy - 5, text);
        }
    }
    penWidth = 1;
    const ChannelRecord &power = *test.channelAt(test.FindChannel(CH_POWER));
    if (!SelectPen(canvas, static_cast<Colour>(itemI(power, chcolor)), PenStyle::Dot))
        return;
    const int py = YToPixel(itemF(power, chfactor) * test.header.AverageHP);
    canvas.drawLine(sx, py, ex, py);
}

} // namespace kv::chart
