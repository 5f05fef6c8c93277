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

void ModalWatch::add(QObject *context, std::function<void()> done)
{
    std::erase_if(waiting_, [context](const auto &w) { return w.first == context; });
    waiting_.emplace_back(context, std::move(done));
    watchWindows(true);
}

void ModalWatch::settle()
{
    if (waiting_.empty() || asking_())
        return;
    watchWindows(false);
    const auto calls = std::exchange(waiting_, {});
    for (const auto &[context, done] : calls)
        if (context)
            done();
}

bool ModalWatch::eventFilter(QObject *watched, QEvent *event)
{
    // A window hidden: the modal stack is up to date once the hide is over.
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->isWindow())
        QTimer::singleShot(0, this, &ModalWatch::settle);
    return false;
}

void ModalWatch::watchWindows(bool on)
{
    if (on == watching_ || !QCoreApplication::instance())
        return;
    watching_ = on;
    if (on)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

} // namespace kv::common
