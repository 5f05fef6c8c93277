// The strip chart's picture area: a pixel picture that keeps what was drawn
// and shows it.
#pragma once

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace kv::gauges
{

class StripPicture final : public QWidget
{
public:
    StripPicture(QWidget *parent, std::uint32_t backColor);

    QImage &image() { return image_; }
    const QImage &image() const { return image_; }
    std::uint32_t backColor() const { return backColor_; }

    // Clears the picture to the back colour at the widget's size.
    void clear();
    // Moves the pixels of columns left + 1 onwards one column to the left,
    // rows 0 to `lastRow`.
    void scrollLeft(int left, int lastRow);
    // Paints column x from row `from` towards row `to`, `to` excluded.
    void stroke(int x, int from, int to, std::uint32_t color);
    void setDot(int x, int y, std::uint32_t color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::uint32_t backColor_;
    QImage image_;
};

} // namespace kv::gauges
