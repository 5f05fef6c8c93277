// Everything the drawing needs about one drawing surface: size and margins,
// the X-axis mode, visible range, vertical placement, colours and flags,
// and the two axis transforms. The control owns a screen scale and a print
// scale; every channel's vertical scale is rebuilt from the live (GRD)
// test's channel of the same key before anything of it is drawn.
#pragma once

#include "AxisTransform.h"
#include "ChartCanvas.h"
#include "ChartSources.h"

#include "chartcontrol/model/PowerAverage.h"

#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace kv::chart
{

// X-axis modes.
enum GraphMode : std::int16_t { GM_MODE_TIME = 0, GM_MODE_SPEED = 1, GM_MODE_RPM = 2 };

inline constexpr Colour kReleasePen = 0xFFFFFFFF;

struct CurveTrace;
struct PlacedTest;

struct TestToDraw {
    ChartTest *test;
    bool selected;
};

class ChartScale
{
public:
    explicit ChartScale(ChartSources &sources) : sources_(sources) {}
    virtual ~ChartScale() = default;

    int XToPixel(float value) const { return axisX.ToPixel(value); }
    int YToPixel(float value) const { return axisY.ToPixel(value); }
    void SelectChannelScale(int key);
    // Makes the next pen (penWidth wide); kReleasePen only releases.
    bool SelectPen(ChartCanvas &canvas, Colour colour, PenStyle style) const;
    ChartFont chartFont(bool rotated) const;

    // Fits the X range and the channels' full scales (scale adjustment).
    void AdjustScale();

    // Drawing: the frame, the axes with grid, one vertical axis.
    void DrawChart(ChartCanvas &canvas, std::int32_t pos);
    void DrawAxesAndGrid(ChartCanvas &canvas);
    void DrawYAxis(ChartCanvas &canvas, int index);

    // Curves and averaging markers of one test, or of several in order.
    void DrawTest(ChartCanvas &canvas, ChartTest &test, std::int32_t pos, bool selected);
    void DrawTests(ChartCanvas &canvas, const std::vector<TestToDraw> &tests, std::int32_t pos);
    void DrawRpmAverage(ChartCanvas &canvas, ChartTest &test, std::int32_t pos);
    void DrawTimeAverage(ChartCanvas &canvas, ChartTest &test, std::int32_t pos);
    // The averaging mode and windows this surface draws.
    AverageWindow averageWindow() const;

    // Sample (in time mode the row nearest the cursor's time), X value,
    // value and curve pixel under the cursor's x; a negative channel means
    // the test's selected channel.
    void CursorLookup(int cursorX, int &cursorY, std::int32_t &sample, float &xValue, float &yValue,
                      int channel, ChartTest *test);

    ChartSources &sources() const { return sources_; }

    int penWidth = 1;
    std::int16_t HideNegative = 0;
    float stepX = 0;
    float stepY = 0;
    float zoomX = 1.0f;
    float zoomY = 1.0f;
    int ox = 0;
    int oy = 20;
    int width = 0;
    int height = 0;
    int plotWidth = 0;
    int plotHeight = 0;
    AxisTransform axisX;
    AxisTransform axisY;
    float xMin = 0;
    float yScroll = 0;
    float offsetY = 0.7f;
    std::int16_t mode = GM_MODE_TIME;
    std::uint8_t printing = 0;
    float xRange = 10.0f;
    QString caption;
    Colour BackColor = kBlack;
    std::int16_t dark = 0;
    QString fontName = QStringLiteral("Arial");
    float avRPMini = 0;
    float avRPMend = 0;
    std::int16_t EnableAverageHP = 0;
    float avTimeIni = 0;
    float avTimeEnd = 0;
    // Rows the X axis's labels and caption took at the last drawing.
    int xLabelTop = 0;
    int xLabelBottom = 0;
    // Width of the channel's vertical axis at the last drawing (the
    // narrowest axis when it had none).
    int axisWidthOf(int channel) const;

private:
    ChartTest &axisSource() const;
    void drawVerticalGrid(ChartCanvas &canvas, int y0);
    void drawTicks(ChartCanvas &canvas, int y0);
    // Where a Y axis's rotated name and divisor marker fall.
    QRect rotatedTextCells(ChartCanvas &canvas, const QString &name, const QString &marker,
                           int markerTop) const;
    // Where the channel's samples go, the axes aside; false for a channel
    // that cannot be placed.
    bool placeCurve(ChartTest &test, int index, std::int32_t pos, CurveTrace &t) const;
    // Where curves are drawn: the plot's columns, down to its bottom edge.
    QRect curveClip() const;
    void placeTest(ChartTest &test, std::int32_t pos, bool selected, PlacedTest &placed);
    void drawPlacedTest(ChartCanvas &canvas, PlacedTest &placed, std::int32_t pos);
    void drawAverageMarkers(ChartCanvas &canvas, ChartTest &test, float startX, float endX,
                            const QString &startText, const QString &endText, bool showStart,
                            bool showEnd);
    bool markersShown(ChartTest &test);
    float markerPixelX(ChartTest &test, float timeValue, float xValue) const;

    ChartSources &sources_;
    struct AxisStrip {
        int channel;
        int width;
    };
    std::vector<AxisStrip> axisStrips_;
};

// Whether a repaint of `invalid` renders the chart again: always at the
// first drawing and for the whole control; a rectangle inside the
// upper-left 90 % only shows the kept picture.
bool RedrawsChart(bool haveSurface, const QRect &bounds, const QRect &invalid);

// Grid values are start + k x step with a whole k, never accumulated, and
// no grid loop runs more than this many times.
inline constexpr int kMaxGridLines = 4000;

// First k whose grid value may lie at or right of `edge`, never below 0.
std::int64_t firstGridIndex(double start, double step, double edge);

} // namespace kv::chart
