// The chart's interactive layer: the cursor line tied to the selected
// channel's curve, its value panel, and the mouse rules (panning, wheel
// zoom, axis and curve clicks). It draws over the chart on the window's
// picture and erases its marks by copying back from the chart picture.
#pragma once

#include "ChartCanvas.h"
#include "ChartScale.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <optional>

namespace kv::chart
{

// The control's stored properties that the cursor reads and writes.
struct CursorProperties {
    std::int32_t curPos = 0;
    float curValueX = 0;
    float curValueY = 0;
    std::int16_t ShowLabel = 0;
    std::int16_t running = 0;
    float zoom = 1.0f;
    float scroll = 0;
    float ScrollY = 0;
    std::int16_t TestSelCUR = 0;
    std::int16_t SecondaryTest = 0;
    std::int16_t TestSelCUR2 = 0;
    std::int16_t BlockScroll = 0;
    std::int16_t BlockTracking = 0;
};

// What the cursor asks of the control.
class CursorHost
{
public:
    virtual ~CursorHost() = default;
    virtual void setZoom(float zoom) = 0; // handled as a change of the property
    virtual void setSelCh(std::int16_t index) = 0;
    virtual void redraw() = 0;
    virtual ChartFont controlFont() const = 0;
    // A click chose a curve of loaded test `test`, not the cursor test:
    // true when the host makes it current, false leaves that to the cursor.
    virtual bool chooseTest(std::int16_t test) = 0;
};

// What channel `c` of `test` reads at row `row` under the cursor (a
// channel of its own rate: its sample at the row's time): nothing outside
// the test's rows, nor for power and torque past where the smoothing
// reaches. The panel and the host's read-outs read it alike.
std::optional<float> CursorRowValue(const ChartTest &test, const ChannelRecord &c,
                                    std::int32_t row);

// The zoom rule: 1..32 (below 1 also resets both scroll offsets); the
// screen's vertical zoom follows up to 2.
void ApplyZoom(CursorProperties &props, ChartScale &screen, float zoom);

inline constexpr Colour kPanelFirstRow = 0x20FFFF; // light yellow
inline constexpr Colour kPanelBody = 0x00A0A0;     // olive

class ChartCursor
{
public:
    ChartCursor(ChartScale &screen, CursorProperties &props, CursorHost &host)
        : scale_(screen), props_(props), host_(host)
    {
    }

    // Mouse rules; each returns whether the control's event fires.
    bool OnMouseMove(ChartCanvas *canvas, int flags, QPoint pos);
    void OnLButtonDown() { armed = false; }
    bool OnLButtonUp(QPoint pos);
    void OnMouseWheel(int delta);

    void UpdateCursor(ChartCanvas &canvas, std::optional<QPoint> pos);
    void DrawCursorPanel(ChartCanvas &canvas);
    // Keeps a panel of the given size inside the window.
    void LimitPanelPosition(int &x, int &y, int width, int height) const;

    bool secondTestShown() const;
    // The design width; a panel grows where its texts need more.
    int panelWidth() const { return secondTestShown() ? 350 : 220; }
    // Where the panel was drawn last; empty before the first panel.
    QRect panelRect() const { return panelRect_; }

    int cursorX = 0, cursorY = 0;
    int secondX = 0, secondY = 0;
    std::int32_t secondSample = 0;
    bool onCurve1 = false, onCurve2 = false;
    bool armed = false;
    QPoint last;

private:
    struct Row {
        QString name, text1, text2, text3;
    };
    // Column edges and row height of a panel, from the font and the texts.
    struct PanelLayout {
        int nameWidth = 125;
        int columns[3] = {95, 0, 0};
        int rowHeight = 14;
        int width() const { return nameWidth + columns[0] + columns[1] + columns[2]; }
        int height(int rows) const { return rowHeight * (rows + 1) + 4; }
    };
    int collectRows(ChartTest &cursorTest, ChartTest *second, Row *rows);
    PanelLayout layoutPanel(ChartCanvas &canvas, const Row *rows, int n, bool second,
                            const QString (&headers)[3]) const;
    // The layout of the last panel again while its texts and font stay.
    const PanelLayout &keptLayout(ChartCanvas &canvas, const ChartFont &font, const Row *rows,
                                  int n, bool second, const QString (&headers)[3]);
    QPoint placePanel(int y0, const PanelLayout &layout, int rows) const;
    void restore(ChartCanvas &canvas, int left, int top, int right, int bottom) const;
    void clampTestSelections();
    void pan(QPoint pos);
    void axisClick(int x);
    void curveClick(QPoint pos);

    ChartScale &scale_;
    CursorProperties &props_;
    CursorHost &host_;
    QRect panelRect_;
    QString layoutKey_; // the texts and font that layout_ was made for
    PanelLayout layout_;
};

} // namespace kv::chart
