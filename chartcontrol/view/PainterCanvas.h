// The chart canvas over a QPainter: a window, a QImage or a QPrinter page.
#pragma once

#include "ChartCanvas.h"
#include "LineStrips.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPen>
#include <QPolygon>
#include <QRect>
#include <QStaticText>

#include <vector>

class QImage;
class QPainter;

namespace kv::chart
{

// Texts measured and laid out in one font.
struct FontTexts {
    QHash<QString, int> widths;
    QHash<QString, QStaticText> laidOut;
};

class PainterCanvas : public ChartCanvas
{
public:
    // `surface` is the kept chart picture that restoreRect copies from; it
    // may be null where nothing is restored.
    explicit PainterCanvas(QPainter &painter, const QImage *surface = nullptr);
    ~PainterCanvas() override;

    bool setPen(Colour colour, int width, PenStyle style) override;
    void releasePen() override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void setFont(const ChartFont &font) override;
    void restoreFont() override;
    void setTextAlign(TextAlign align) override { align_ = align; }
    void setTextColour(Colour colour) override;
    void setTextBackground(Colour colour) override;
    void drawText(int x, int y, const QString &text) override;
    int textWidth(const QString &text) override;
    int textHeight() override;
    void fillRect(const QRect &r, Colour colour) override;
    void invertRect(const QRect &r) override;
    void restoreRect(const QRect &r) override;

    // From now on every pixel drawn is also inside one of the `touched`
    // rectangles (nullptr: no more), so that a window shows only what
    // changed. Nearby marks share a rectangle, so the rectangles stay few.
    void trackTouched(std::vector<QRect> *touched) { touched_ = touched; }

private:
    // Ends the polyline being drawn; solid ones wait in lines_.
    void flush();
    void drawQueued();
    // Draws every line drawn so far, before anything else is.
    void drawPending();
    void touch(const QRect &r);

    QPainter &painter_;
    const QImage *surface_;
    QPen initialPen_;
    QPen pen_;
    QPolygon path_; // the polyline being drawn, painted in one call
    bool pathXGrows_ = true;
    std::vector<StripLine> lines_; // ended, not yet painted
    std::vector<QFont> fonts_;
    QFont font_;
    QFontMetrics metrics_; // of font_
    FontTexts *texts_;     // what was measured and laid out before in font_
    bool rotated_ = false;
    TextAlign align_ = TextAlign::Left;
    QColor textColour_;
    QColor back_;
    std::vector<QRect> *touched_ = nullptr;
};

QColor toQColor(Colour c);

// Inverts the colours of an RGB32 image inside r, as an XOR fill with
// white does.
void invertPixels(QImage &image, const QRect &r);

} // namespace kv::chart
