/*
 * Turns Qt key events into Windows virtual-key codes with a Shift/Ctrl/Alt mask, and passes each
 * press in one window to a handler through an application-wide event filter. A ShortcutOverride
 * and the KeyPress that follows for the same key count as one press: the first calls the handler,
 * and the second reuses its verdict. A code that is 0 after the handler has run swallows the key.
 */
#include "KeyPreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kv::mainwindow
{

int VirtualKeyCode(const QKeyEvent &event)
{
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // 65..90
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : key;
    switch (key) {
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    case Qt::Key_Plus:
        // Keypad operators take the numeric-pad codes, and the main keyboard's keys take the
        // punctuation codes.
        return keypad ? 107 : 187;
    case Qt::Key_Minus:
        return keypad ? 109 : 189;
    case Qt::Key_Asterisk:
        return 106;
    case Qt::Key_Slash:
        return keypad ? 111 : 191;
    case Qt::Key_Period:
        return keypad ? 110 : 190;
    case Qt::Key_Comma:
        return 188;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_ScrollLock:
        return 145;
    default:
        return 0;
    }
}

int ShiftState(Qt::KeyboardModifiers modifiers)
{
    // Shift is 1, Control 2 and Alt 4, so Ctrl+Shift gives 3.
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0) |
           (modifiers & Qt::AltModifier ? 4 : 0);
}

KeyPreview::KeyPreview(QWidget *window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler))
{
    // Filtering the whole application sees each press before any widget handles it, and the
    // destructor removes the filter.
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    qApp->removeEventFilter(this);
}

bool KeyPreview::eventFilter(QObject *watched, QEvent *event)
{
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (!override && event->type() != QEvent::KeyPress)
        return false;
    // Once per press: where it is delivered first, not again as it
    // propagates to the parents.
    QWidget *first = QApplication::focusWidget();
    // With focus outside the window, only events sent to the window itself count.
    if (!first || first->window() != window_)
        first = window_;
    if (watched != first)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // This KeyPress follows the ShortcutOverride already handled for the same key and modifiers,
    // so the handler is not called twice.
    if (!override && pendingKey_ == key->key() && pendingModifiers_ == int(key->modifiers())) {
        // The handler saw this press as its shortcut override.
        pendingKey_ = 0;
        return pendingSwallowed_;
    }
    int code = VirtualKeyCode(*key);
    if (code == 0)
        return false;
    handler_(code, ShiftState(key->modifiers()));
    // A swallowed key is one whose code is 0 after the handler has run.
    const bool swallowed = code == 0;
    if (override) {
        pendingKey_ = key->key();
        pendingModifiers_ = int(key->modifiers());
        pendingSwallowed_ = swallowed;
        if (swallowed)
            event->accept(); // no shortcut runs for a swallowed key
        // The override returns false so Qt still sends the KeyPress, which is then answered from
        // the stored result.
        return false;
    }
    return swallowed;
}

} // namespace kv::mainwindow
