/*
 * Helpers for entry fields: a key rule for numeric input, a deferred Tab that moves the focus,
 * select-all and locking for text boxes, and a combo match by prefix. NumericKeyFilter applies
 * NumericKeyPress to real key events, so a key is rewritten or swallowed before the field sees it.
 */
#include "EntryFields.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv::common
{

// Works on a character code, and any code other than comma and 13 passes unchanged.
void NumericKeyPress(int &KeyAscii)
{
    if (KeyAscii == ',') {
        KeyAscii = '.';
    } else if (KeyAscii == 13) {
        SendTab();
        KeyAscii = 0;
    }
}

void SendTab()
{
    // The Tab is posted rather than sent, so it is handled after the current key event finishes;
    // it goes to the widget that has the focus now.
    if (QWidget *focus = QApplication::focusWidget())
        QCoreApplication::postEvent(focus,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

void SelectAllText(QWidget *window)
{
    QWidget *focus = window->focusWidget();
    // Only line edits and the two text edit kinds are handled; any other focused widget, or none
    // at all, is left alone.
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        line->selectAll();
    else if (auto *text = qobject_cast<QTextEdit *>(focus))
        text->selectAll();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        plain->selectAll();
}

void LockControl(QWidget *control, bool locked, const QColor &lockedColour)
{
    auto *line = qobject_cast<QLineEdit *>(control);
    if (!line) {
        control->setEnabled(!locked);
        return;
    }
    line->setReadOnly(locked);
    QPalette palette = line->palette();
    const QColor back =
        lockedColour.isValid() ? lockedColour : QApplication::palette().color(QPalette::Window);
    // Unlocking always sets a white base; it does not restore whatever base the field had before.
    palette.setColor(QPalette::Base, locked ? back : QColor(255, 255, 255));
    line->setPalette(palette);
}

void SelectComboByPrefix(QComboBox *combo, const QString &text, int n)
{
    const QString prefix = text.left(n);
    for (int i = 0; i < combo->count(); ++i) {
        // With n 3 and text "Metric", the first item beginning "Met" is chosen. When n exceeds a
        // string's length, left returns the whole string.
        if (combo->itemText(i).left(n) == prefix) {
            combo->setCurrentIndex(i);
            return;
        }
    }
}

void NumericKeyFilter::install(QWidget *field)
{
    field->installEventFilter(new NumericKeyFilter(field));
}

bool NumericKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Return and Enter become 13, and a key that produces exactly one character gives that
    // character's code. Anything else gives -1, which NumericKeyPress leaves alone.
    int ascii = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                    ? 13
                    : (key->text().size() == 1 ? key->text()[0].unicode() : -1);
    const int typed = ascii;
    NumericKeyPress(ascii);
    // An unchanged key goes on to the field as usual.
    if (ascii == typed)
        return false;
    // A comma is resent as a new event with "." as its text and the original key and modifiers.
    // That new event passes through this filter again unchanged and so reaches the field. A
    // swallowed Enter (0) sends nothing, and in both cases the original event is stopped.
    if (ascii != 0) {
        QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), QString(QChar(ascii)));
        QCoreApplication::sendEvent(watched, &replaced);
    }
    return true;
}

} // namespace kv::common
