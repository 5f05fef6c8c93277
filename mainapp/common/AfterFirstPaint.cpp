/*
 * Watches a window with an event filter owned by that window. On the first paint event the filter
 * removes itself, queues the work on a zero-delay timer bound to the window, and deletes itself,
 * so the work runs once, after that paint. If the window is destroyed first, the watcher and any
 * queued call go with it.
 */
#include "AfterFirstPaint.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kv::common
{

namespace
{

class FirstPaintWatch : public QObject
{
public:
    FirstPaintWatch(QWidget *window, std::function<void()> work)
        : QObject(window), work_(std::move(work))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After the paint returns: the picture is shown first.
            QTimer::singleShot(0, parent(), [work = std::move(work_)] { work(); });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

} // namespace

void AfterFirstPaint(QWidget *window, std::function<void()> work)
{
    new FirstPaintWatch(window, std::move(work));
}

} // namespace kv::common
