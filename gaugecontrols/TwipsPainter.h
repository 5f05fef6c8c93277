// Drawing into a control's kept picture with coordinates in twips, the way
// the controls' drawing routines give them: lines, boxes, circles, arcs,
// dots and text with colours written 0xBBGGRR and pen widths in pixels.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <cstdint>
#include <optional>

namespace kv::gauges
{

// A picture of `pixels` size at 96 dots per inch (15 twips per pixel).
QImage makeSurface(QSize pixels, std::uint32_t backColor);

class TwipsPainter
{
public:
    explicit TwipsPainter(QImage &image);

    void setPen(std::uint32_t color, int widthPixels);
    // Fill of boxes and circles; none draws outlines only.
    void setFill(std::optional<std::uint32_t> color);
    void setFont(const QFont &font);

    void line(double x1, double y1, double x2, double y2);
    void box(double x1, double y1, double x2, double y2);
    void circle(double cx, double cy, double radius);
    // Counter-clockwise from the 3 o'clock direction, in radians.
    void arc(double cx, double cy, double radius, double from, double to);
    void dot(double x, double y);
    // Raised frame round a control of w x h: light top and left edges, dark
    // right and bottom edges, in the current pen width.
    void frame(double w, double h, std::uint32_t light, std::uint32_t dark);
    // Sunken panel: a filled box, then the bottom and right edges in `edge`.
    void panel(double x1, double y1, double x2, double y2, std::uint32_t outline,
               std::uint32_t fill, std::uint32_t edge);
    // Text with its top left corner at (x, y).
    void text(double x, double y, const QString &text, std::uint32_t color);

    double textWidth(const QString &text) const;
    double textHeight() const;

private:
    QPainter painter_;
    int penWidth_ = 1;
};

} // namespace kv::gauges
