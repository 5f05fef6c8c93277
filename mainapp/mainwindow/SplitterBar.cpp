/*
 * A thin coloured bar that, while the left button drags it, hides itself and passes the pointer's
 * offset within the bar, in twips, to `dragged`; releasing the button shows it again.
 */
#include "SplitterBar.h"

#include "Twips.h"

#include <QMouseEvent>

namespace kv::mainwindow
{

SplitterBar::SplitterBar(Qt::Orientation orientation, QWidget *parent)
    : QFrame(parent), orientation_(orientation)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x40, 0x40, 0x80)); // 0x804040
    setPalette(p);
    setCursor(orientation == Qt::Vertical ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void SplitterBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Hiding happens on every move with the left button held; only `mouseReleaseEvent` shows the
    // bar again.
    setVisible(false);
    const QPoint at = event->position().toPoint();
    if (dragged)
        dragged(toTwips(orientation_ == Qt::Vertical ? at.x() : at.y()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent *)
{
    setVisible(true);
}

} // namespace kv::mainwindow
