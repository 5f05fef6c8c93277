#include "ModalWatch.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace kv::common
{

bool ModalWatch::modalWindowOpen()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) &&
           QApplication::activeModalWidget() != nullptr;
}

ModalWatch::ModalWatch(std::function<bool()> asking) : asking_(std::move(asking))
{
    // Watched from the start: a filter installed while an event passes the
    // application's filters (a press under a question asked from a key's
    // filter) would let that event reach the same filter again.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

void ModalWatch::add(QObject *context, std::function<void()> done)
{
    std::erase_if(waiting_, [context](const auto &w) { return w.first == context; });
    waiting_.emplace_back(context, std::move(done));
}

void ModalWatch::settle()
{
    if (waiting_.empty() || asking_())
        return;
    const auto calls = std::exchange(waiting_, {});
    for (const auto &[context, done] : calls)
        if (context)
            done();
}

bool ModalWatch::eventFilter(QObject *watched, QEvent *event)
{
    // A window hidden: the modal stack is up to date once the hide is over.
    if (!waiting_.empty() && event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        QTimer::singleShot(0, this, &ModalWatch::settle);
    return false;
}

} // namespace kv::common
