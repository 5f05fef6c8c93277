/*
 * Draws the chart's primitives on a QPainter. moveTo and lineTo build one polygon; flush queues a
 * finished solid polygon, or draws a dotted one at once, and the queue goes out together through
 * DrawLines before any fill, text, inversion or image copy, and on destruction, so the image shows
 * the calls in their order. Text widths and laid-out texts are cached per font key on each thread.
 * While touched_ is non-null, each drawn area is recorded there and merged with the rectangles it
 * barely enlarges.
 */
#include "PainterCanvas.h"

#include "WidePolyline.h"

#include "platform/fonts/BundledFonts.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStaticText>

#include <map>

namespace kv::chart
{

namespace
{

// What was measured and laid out before, per font: a chart draws the same
// labels and values again at every repaint and cursor move.
FontTexts &textsOf(const QFont &font)
{
    constexpr qsizetype kMaxKept = 4096;
    // std::map keeps its elements in place when others are inserted, so the FontTexts pointers the
    // canvases hold stay valid. thread_local gives each drawing thread its own caches.
    thread_local std::map<QString, FontTexts> fonts; // stable references
    FontTexts &texts = fonts[font.key()];
    // Past the limit only the contents are cleared, never the FontTexts object, so the pointers
    // stay valid.
    if (texts.widths.size() > kMaxKept)
        texts.widths.clear();
    if (texts.laidOut.size() > kMaxKept)
        texts.laidOut.clear();
    return texts;
}

} // namespace

QColor toQColor(Colour c)
{
    // Red is the low byte of a Colour, green the next and blue the third: 0x0000FF gives pure red.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

PainterCanvas::PainterCanvas(QPainter &painter, const QImage *surface)
    : painter_(painter), surface_(surface), initialPen_(painter.pen()), pen_(painter.pen()),
      font_(painter.font()), metrics_(font_), texts_(&textsOf(font_))
{
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

PainterCanvas::~PainterCanvas()
{
    // Lines still in the path or the queue are drawn before the painter gets its first pen back.
    drawPending();
    painter_.setPen(initialPen_);
}

void PainterCanvas::flush()
{
    // A path of a single point draws nothing.
    if (path_.size() > 1) {
        if (touched_) {
            // Grown by the pen width and one more pixel, so the mark covers what the pen spreads
            // beyond the points.
            const int grow = pen_.width() + 1;
            touch(path_.boundingRect().adjusted(-grow, -grow, grow, grow));
        }
        if (pen_.style() == Qt::SolidLine) {
            lines_.push_back({pen_, path_, pathXGrows_});
        } else { // a dotted line's pattern runs on from its start
            // Queued solid lines go out first, so that they stay under this line, as the calls
            // were made.
            drawQueued();
            DrawWidePolyline(painter_, path_, pen_);
        }
    }
    // The path restarts at its last point, so a lineTo after a pen change carries on from where
    // the old pen stopped.
    if (!path_.isEmpty())
        path_ = QPolygon{path_.last()};
    pathXGrows_ = true;
}

void PainterCanvas::drawQueued()
{
    if (lines_.empty())
        return;
    DrawLines(painter_, lines_);
    lines_.clear();
}

void PainterCanvas::drawPending()
{
    flush();
    drawQueued();
}

bool PainterCanvas::setPen(Colour colour, int width, PenStyle style)
{
    flush();
    pen_ = QPen(toQColor(colour), width, style == PenStyle::Dot ? Qt::DotLine : Qt::SolidLine);
    pen_.setCapStyle(Qt::FlatCap);
    pen_.setCosmetic(true); // widths in device pixels, whatever the painter's scale
    return true;
}

void PainterCanvas::releasePen()
{
    flush();
    pen_ = initialPen_;
}

void PainterCanvas::moveTo(int x, int y)
{
    flush();
    path_ = QPolygon{QPoint(x, y)};
}

void PainterCanvas::lineTo(int x, int y)
{
    // A lineTo with no point before it starts from (0, 0).
    if (path_.isEmpty())
        path_ << QPoint(0, 0);
    // This stays true only while every point's x is at least the previous one's; DrawLines splits
    // a line into strips only when it holds.
    pathXGrows_ = pathXGrows_ && x >= path_.last().x();
    path_ << QPoint(x, y);
}

void PainterCanvas::setFont(const ChartFont &font)
{
    // Each setFont pushes the current font, and restoreFont pops it back.
    fonts_.push_back(font_);
    font_ = QFont(kv::fonts::BundledFamily(font.face));
    font_.setPixelSize(font.height);
    font_.setWeight(static_cast<QFont::Weight>(font.weight));
    metrics_ = QFontMetrics(font_);
    texts_ = &textsOf(font_);
    rotated_ = font.rotated;
}

void PainterCanvas::restoreFont()
{
    if (fonts_.empty())
        return;
    font_ = fonts_.back();
    metrics_ = QFontMetrics(font_);
    texts_ = &textsOf(font_);
    fonts_.pop_back();
    // Rotation is not kept on the stack: a restored font always draws level.
    rotated_ = false;
}

void PainterCanvas::setTextColour(Colour colour)
{
    textColour_ = toQColor(colour);
}

void PainterCanvas::setTextBackground(Colour colour)
{
    back_ = toQColor(colour);
}

void PainterCanvas::drawText(int x, int y, const QString &text)
{
    // Queued lines are drawn first, so the text and its background lie over them.
    drawPending();
    const int w = textWidth(text);
    const int h = metrics_.height();
    int left = 0;
    // The cell's left edge is taken from the width: for w = 40, centred gives -20 and
    // right-aligned gives -40.
    if (align_ == TextAlign::Center)
        left = -w / 2;
    else if (align_ == TextAlign::Right)
        left = -w;
    painter_.save();
    painter_.translate(x, y);
    if (rotated_)
        painter_.rotate(-90);
    painter_.setFont(font_);
    const QRect cell(left, 0, w, h);
    painter_.fillRect(cell, back_);
    if (touched_) // glyphs may overhang their cell a little
        touch(painter_.transform().mapRect(cell.adjusted(-2, -2, 2, 2)));
    painter_.setPen(textColour_);
    auto laid = texts_->laidOut.find(text);
    if (laid == texts_->laidOut.end()) {
        laid = texts_->laidOut.insert(text, QStaticText(text));
        laid->setTextFormat(Qt::PlainText);
    }
    painter_.drawStaticText(cell.topLeft(), *laid);
    painter_.restore();
}

int PainterCanvas::textWidth(const QString &text)
{
    auto it = texts_->widths.constFind(text);
    if (it == texts_->widths.constEnd())
        it = texts_->widths.insert(text, metrics_.horizontalAdvance(text));
    return *it;
}

int PainterCanvas::textHeight()
{
    return metrics_.height();
}

void PainterCanvas::fillRect(const QRect &r, Colour colour)
{
    drawPending();
    painter_.fillRect(r, toQColor(colour));
    touch(r);
}

void PainterCanvas::invertRect(const QRect &r)
{
    drawPending();
    touch(r);
    QPaintDevice *device = painter_.device();
    // Pixels are flipped in place only for an RGB32 image with an identity transform and no
    // clipping. Otherwise an XOR fill with white inverts the same colour bits.
    if (device && device->devType() == QInternal::Image && painter_.transform().isIdentity() &&
        !painter_.hasClipping()) {
        QImage &image = *static_cast<QImage *>(device);
        if (image.format() == QImage::Format_RGB32) {
            invertPixels(image, r);
            return;
        }
    }
    painter_.save();
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_.fillRect(r, Qt::white);
    painter_.restore();
}

void invertPixels(QImage &image, const QRect &r)
{
    const QRect area = r.intersected(image.rect());
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            line[x] ^= 0x00FFFFFFu; // the colour, not the opaque alpha
    }
}

void PainterCanvas::restoreRect(const QRect &r)
{
    drawPending();
    // The same rectangle is copied back from the surface; with no surface nothing is drawn, but
    // the area is still marked.
    if (surface_)
        painter_.drawImage(r.topLeft(), *surface_, r);
    touch(r);
}

void PainterCanvas::touch(const QRect &r)
{
    if (!touched_ || r.isEmpty())
        return;
    // Joined to a rectangle where the two together cover little more than
    // each alone: a value cell joins its panel, a column stays a column.
    const auto area = [](const QRect &a) { return qint64(a.width()) * a.height(); };
    QRect mark = r.normalized();
    for (auto it = touched_->begin(); it != touched_->end();) {
        const QRect both = it->united(mark);
        // Merge when the union is at most 5/4 of both areas together. Two 10x10 squares side by
        // side make 200 against 200, so they merge; stacked 100 rows apart they make 1100 against
        // 200, so they stay apart.
        if (area(both) * 4 <= (area(*it) + area(mark)) * 5) {
            mark = both;
            it = touched_->erase(it);
        } else {
            ++it;
        }
    }
    touched_->push_back(mark);
}

} // namespace kv::chart
