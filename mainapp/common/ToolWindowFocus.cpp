/*
 * An event filter, parented to its window, raises and activates the window on each Show event.
 * When nothing inside has the focus yet, it also focuses the first control reachable by Tab.
 * Because the filter is a child of the window, it is deleted together with it.
 */
#include "ToolWindowFocus.h"

#include <QEvent>
#include <QWidget>

namespace kv::common
{

namespace
{

class FocusOnShow : public QObject
{
public:
    explicit FocusOnShow(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->raise();
            window_->activateWindow();
            // An existing focus widget is kept, so a window shown again has the focus on the same
            // control as before.
            if (window_->focusWidget() == nullptr)
                firstInChain()->setFocus(Qt::ActiveWindowFocusReason);
        }
        // Returning false lets the Show event reach the window as usual.
        return false;
    }

private:
    // The first control that takes the focus by Tab; the window itself
    // when none does.
    QWidget *firstInChain() const
    {
        // One pass round the focus chain; it skips controls that are hidden, disabled or in
        // another top-level window.
        for (QWidget *w = window_->nextInFocusChain(); w != window_; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window_) && w->isEnabled() &&
                w->window() == window_)
                return w;
        return window_;
    }

    QWidget *window_;
};

} // namespace

void TakeFocusWhenShown(QWidget *window)
{
    new FocusOnShow(window);
}

void BringForward(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace kv::common
