// The drawing surface the chart code paints on. The chart decides every
// coordinate, colour and text; a canvas only carries them out, so the
// geometry can be recorded and checked exactly (RecordingCanvas) or painted
// with Qt (PainterCanvas).
#pragma once

#include "ScaleFormat.h"

#include <QRect>
#include <QString>

namespace kv::chart
{

enum class PenStyle { Solid, Dot };

// Horizontal text alignment; texts always hang below their reference y.
enum class TextAlign { Left, Center, Right };

struct ChartFont {
    QString face;
    int height = 12; // character height in pixels
    int weight = 400;
    int charSet = 0;
    bool rotated = false; // runs upwards (90 degrees)

    bool operator==(const ChartFont &) const = default;
};

class ChartCanvas
{
public:
    virtual ~ChartCanvas() = default;

    // Makes the current pen; false when it cannot be made.
    virtual bool setPen(Colour colour, int width, PenStyle style) = 0;
    // Puts back the pen the canvas had before the first setPen.
    virtual void releasePen() = 0;
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;
    void drawLine(int x1, int y1, int x2, int y2)
    {
        moveTo(x1, y1);
        lineTo(x2, y2);
    }

    virtual void setFont(const ChartFont &font) = 0;
    virtual void restoreFont() = 0;
    virtual void setTextAlign(TextAlign align) = 0;
    virtual void setTextColour(Colour colour) = 0;
    // Text cells are filled with this colour.
    virtual void setTextBackground(Colour colour) = 0;
    virtual void drawText(int x, int y, const QString &text) = 0;
    virtual int textWidth(const QString &text) = 0;
    // Line height of the current font in pixels.
    virtual int textHeight() = 0;

    virtual void fillRect(const QRect &r, Colour colour) = 0;
    // Inverts the colours inside r; a second inversion restores them.
    virtual void invertRect(const QRect &r) = 0;
    // Copies r back from the kept chart picture (the memory surface).
    virtual void restoreRect(const QRect &r) = 0;
};

// Rectangle from corner (left, top) to corner (right, bottom), the right and
// bottom edges excluded.
inline QRect cornerRect(int left, int top, int right, int bottom)
{
    return QRect(left, top, right - left, bottom - top);
}

} // namespace kv::chart
