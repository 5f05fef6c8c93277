/*
 * Keeps each ChartCanvas call as a CanvasOp in call order, so tests can read the exact
 * coordinates, pens and texts the chart produced. Fonts are kept on a stack, so text ops carry the
 * font in force and textHeight follows it. textWidth returns a fixed 7 pixels per character and
 * counts its calls. lines() replays the log into straight segments, each with the pen in force
 * when it was drawn.
 */
#include "RecordingCanvas.h"

namespace kv::chart
{

bool RecordingCanvas::setPen(Colour colour, int width, PenStyle style)
{
    // The short-circuit means pens_ counts only calls made after failPensFrom is set. Example:
    // with failPensFrom(2), two more calls see 0 and 1 and are recorded; the third sees 2 and
    // returns false with nothing recorded.
    if (failFrom_ >= 0 && pens_++ >= failFrom_)
        return false;
    CanvasOp op{CanvasOp::Pen};
    op.colour = colour;
    op.width = width;
    op.style = style;
    push(op);
    return true;
}

void RecordingCanvas::releasePen()
{
    // lines() ignores this op, so segments drawn later keep the last recorded pen.
    push(CanvasOp{CanvasOp::ReleasePen});
}

void RecordingCanvas::moveTo(int x, int y)
{
    CanvasOp op{CanvasOp::MoveTo};
    op.at = QPoint(x, y);
    push(op);
}

void RecordingCanvas::lineTo(int x, int y)
{
    CanvasOp op{CanvasOp::LineTo};
    op.at = QPoint(x, y);
    push(op);
}

void RecordingCanvas::setFont(const ChartFont &font)
{
    fonts_.push_back(font);
    CanvasOp op{CanvasOp::Font};
    op.font = font;
    push(op);
}

void RecordingCanvas::restoreFont()
{
    // On an empty stack the call is still logged, and the stack stays empty.
    if (!fonts_.empty())
        fonts_.pop_back();
    push(CanvasOp{CanvasOp::RestoreFont});
}

void RecordingCanvas::drawText(int x, int y, const QString &text)
{
    CanvasOp op{CanvasOp::Text};
    op.at = QPoint(x, y);
    op.text = text;
    op.colour = textColour_;
    // A text op stores the colour, background and alignment in force when it is drawn. If no font
    // was set, it keeps the default ChartFont.
    op.back = back_;
    op.align = align_;
    if (!fonts_.empty())
        op.font = fonts_.back();
    push(op);
}

int RecordingCanvas::textWidth(const QString &text)
{
    ++widthQueries;
    // Example: "rpm end" has 7 characters, so its width is 49, whatever font is set.
    return kCharWidth * static_cast<int>(text.size());
}

int RecordingCanvas::textHeight()
{
    return fonts_.empty() ? ChartFont{}.height : fonts_.back().height;
}

void RecordingCanvas::fillRect(const QRect &r, Colour colour)
{
    CanvasOp op{CanvasOp::Fill};
    op.rect = r;
    op.colour = colour;
    push(op);
}

void RecordingCanvas::invertRect(const QRect &r)
{
    CanvasOp op{CanvasOp::Invert};
    op.rect = r;
    push(op);
}

void RecordingCanvas::restoreRect(const QRect &r)
{
    CanvasOp op{CanvasOp::Restore};
    op.rect = r;
    push(op);
}

std::vector<CanvasLine> RecordingCanvas::lines() const
{
    std::vector<CanvasLine> out;
    // A LineTo before any MoveTo starts at (0,0). Before any Pen op, segments get colour 0, width
    // 0 and the Solid style.
    QPoint at;
    CanvasOp pen{CanvasOp::Pen};
    for (const CanvasOp &op : ops_) {
        if (op.kind == CanvasOp::Pen)
            pen = op;
        else if (op.kind == CanvasOp::MoveTo)
            at = op.at;
        else if (op.kind == CanvasOp::LineTo) {
            out.push_back({at, op.at, pen.colour, pen.width, pen.style});
            // Each LineTo starts the next segment, so a run of LineTo calls gives connected
            // segments.
            at = op.at;
        }
    }
    return out;
}

std::vector<CanvasOp> RecordingCanvas::opsOf(CanvasOp::Kind kind) const
{
    std::vector<CanvasOp> out;
    // Matching ops keep their recorded order.
    for (const CanvasOp &op : ops_)
        if (op.kind == kind)
            out.push_back(op);
    return out;
}

std::vector<CanvasOp> RecordingCanvas::texts() const
{
    return opsOf(CanvasOp::Text);
}

bool RecordingCanvas::hasText(const QString &text) const
{
    for (const CanvasOp &op : ops_)
        if (op.kind == CanvasOp::Text && op.text == text)
            return true;
    return false;
}

} // namespace kv::chart
