// A picture that keeps what was drawn on it: an image the size of the
// widget, drawn into by its owner and shown as it is. Only the parts that
// changed are repainted; a shift to the left scrolls what is on screen.
#pragma once

#include <QImage>
#include <QWidget>

namespace kv::devicelink
{

class TracePicture : public QWidget
{
    Q_OBJECT
public:
    TracePicture(QWidget *parent, QColor background);

    QImage &image() { return image_; }
    const QImage &image() const { return image_; }
    QColor background() const { return background_; }

    // A fresh image at the widget's size, filled with `colour`.
    void clear(QColor colour);
    // The image's columns from `from` + `by` on are moved onto `from`; the
    // `by` columns freed at the right edge are painted `fill`.
    void shiftLeft(int from, int by, QColor fill);
    // Repaints `rect` of the image.
    void changed(const QRect &rect) { update(rect); }

signals:
    void pressed(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor background_;
    QImage image_;
};

} // namespace kv::devicelink
