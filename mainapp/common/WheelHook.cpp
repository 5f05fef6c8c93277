#include "WheelHook.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace kv::common
{
namespace
{

const char kFilterName[] = "PrevWndProc";

int mouseKeys(const QWheelEvent &e)
{
    int keys = 0;
    const Qt::MouseButtons b = e.buttons();
    const Qt::KeyboardModifiers m = e.modifiers();
    keys |= b & Qt::LeftButton ? 1 : 0;
    keys |= b & Qt::RightButton ? 2 : 0;
    keys |= m & Qt::ShiftModifier ? 4 : 0;
    keys |= m & Qt::ControlModifier ? 8 : 0;
    keys |= b & Qt::MiddleButton ? 16 : 0;
    keys |= b & Qt::BackButton ? 32 : 0;
    keys |= b & Qt::ForwardButton ? 64 : 0;
    return keys;
}

// Controls that step their own value on a wheel turn.
bool stepsOnWheel(const QWidget *w)
{
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// Sits on the window's native window, so it sees each wheel turn once,
// before the widget under the pointer does.
class WheelFilter : public QObject
{
public:
    WheelFilter(QWidget *window, MouseWheelTarget *target)
        : QObject(window), window_(window), target_(target)
    {
        setObjectName(QString::fromLatin1(kFilterName));
        window->winId(); // the native window exists from here on
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return QObject::eventFilter(watched, event);
        auto *wheel = static_cast<QWheelEvent *>(event);
        const int rotation = wheel->angleDelta().y();
        if (rotation == 0)
            return false;
        const QPoint global = wheel->globalPosition().toPoint();
        if (!IsOverWindow(window_, global.x(), global.y()))
            return false;
        int keys = mouseKeys(*wheel), r = rotation, x = global.x(), y = global.y();
        target_->mousewheel(keys, r, x, y);
        return stepsOnWheel(window_->childAt(window_->mapFromGlobal(global)));
    }

private:
    QWidget *window_;
    MouseWheelTarget *target_;
};

WheelFilter *filterOf(const QWidget *window)
{
    return window->findChild<WheelFilter *>(QString::fromLatin1(kFilterName),
                                            Qt::FindDirectChildrenOnly);
}

} // namespace

void HookWheel(QWidget *window, MouseWheelTarget *target)
{
    if (window && target && !filterOf(window))
        new WheelFilter(window, target);
}

void UnhookWheel(QWidget *window)
{
    if (window)
        delete filterOf(window);
}

bool IsWheelHooked(const QWidget *window)
{
    return window && filterOf(window);
}

bool IsOverWindow(const QWidget *window, int x, int y)
{
    // A control's rectangle is in its parent's coordinates: on the screen it
    // starts where its top-left corner maps to.
    const QRect r = window->isWindow() ? window->frameGeometry()
                                       : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    return x >= r.left() && x <= r.left() + r.width() && y >= r.top() && y <= r.top() + r.height();
}

} // namespace kv::common
