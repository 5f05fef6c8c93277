// A canvas that records what the chart draws, for exact geometry checks.
#pragma once

#include "chartcontrol/view/ChartCanvas.h"

#include <QPoint>

#include <vector>

namespace kv::chart
{

struct CanvasOp {
    enum Kind { Pen, ReleasePen, MoveTo, LineTo, Font, RestoreFont, Text, Fill, Invert, Restore };
    explicit CanvasOp(Kind k = Pen) : kind(k) {}
    Kind kind;
    QPoint at;         // MoveTo, LineTo, Text
    QRect rect;        // Fill, Invert, Restore
    QString text;      // Text
    Colour colour = 0; // Pen, Fill, Text (text colour)
    Colour back = 0;   // Text background
    int width = 0;     // Pen
    PenStyle style = PenStyle::Solid;
    TextAlign align = TextAlign::Left;
    ChartFont font; // Font, Text
};

// One straight line drawn with the pen in force.
struct CanvasLine {
    QPoint from, to;
    Colour colour;
    int width;
    PenStyle style;
};

class RecordingCanvas : public ChartCanvas
{
public:
    // Text width in pixels per character; fixed so texts fit exactly.
    static constexpr int kCharWidth = 7;

    bool setPen(Colour colour, int width, PenStyle style) override;
    void releasePen() override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void setFont(const ChartFont &font) override;
    void restoreFont() override;
    void setTextAlign(TextAlign align) override { align_ = align; }
    void setTextColour(Colour colour) override { textColour_ = colour; }
    void setTextBackground(Colour colour) override { back_ = colour; }
    void drawText(int x, int y, const QString &text) override;
    int textWidth(const QString &text) override;
    // The current font's character height.
    int textHeight() override;
    void fillRect(const QRect &r, Colour colour) override;
    void invertRect(const QRect &r) override;
    void restoreRect(const QRect &r) override;

    // Makes every later setPen fail, to test how drawing stops.
    void failPensFrom(int count) { failFrom_ = count; }

    const std::vector<CanvasOp> &ops() const { return ops_; }
    std::vector<CanvasLine> lines() const;
    std::vector<CanvasOp> texts() const;
    std::vector<CanvasOp> opsOf(CanvasOp::Kind kind) const;
    bool hasText(const QString &text) const;
    void clear()
    {
        ops_.clear();
        widthQueries = 0;
    }
    // textWidth calls since the last clear.
    int widthQueries = 0;

private:
    void push(CanvasOp op) { ops_.push_back(std::move(op)); }

    std::vector<CanvasOp> ops_;
    std::vector<ChartFont> fonts_;
    TextAlign align_ = TextAlign::Left;
    Colour textColour_ = 0;
    Colour back_ = 0;
    int pens_ = 0;
    int failFrom_ = -1;
};

} // namespace kv::chart
