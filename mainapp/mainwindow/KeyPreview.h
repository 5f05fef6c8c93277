// Key preview for a window: every key pressed in the window, or in any of
// its controls, goes to the window's key handler first as a virtual-key
// code with its shift state; a handler that clears the code swallows it.
#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;
class QWidget;

namespace kv::mainwindow
{

// Virtual-key code of a key event (0 for keys without one).
int VirtualKeyCode(const QKeyEvent &event);
// 1 Shift, 2 Ctrl, 4 Alt.
int ShiftState(Qt::KeyboardModifiers modifiers);

class KeyPreview : public QObject
{
public:
    using Handler = std::function<void(int &keyCode, int shift)>;
    KeyPreview(QWidget *window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    Handler handler_;
    // A press seen as a shortcut override, whose key press may follow.
    int pendingKey_ = 0;
    int pendingModifiers_ = 0;
    bool pendingSwallowed_ = false;
};

} // namespace kv::mainwindow
