// Key and focus helpers of entry fields.
#pragma once

#include <QColor>
#include <QObject>

class QComboBox;
class QWidget;

namespace kv::common
{

// A typed "," becomes "."; Enter (13) moves the focus on and is swallowed
// (KeyAscii 0).
void NumericKeyPress(int &KeyAscii);

// Sends one Tab keystroke to the focused control of the active window
// (delivered from the event loop); nothing when no control has the focus.
void SendTab();

// Selects the whole text of the window's focused text box.
void SelectAllText(QWidget *window);

// A text box becomes read-only with `lockedColour` (default: the window
// colour) as background, or editable on white; any other control is
// disabled or enabled.
void LockControl(QWidget *control, bool locked, const QColor &lockedColour = {});

// Selects the first entry whose first n characters equal those of `text`;
// no match leaves the selection.
void SelectComboByPrefix(QComboBox *combo, const QString &text, int n);

// NumericKeyPress as an event filter of a numeric text box.
class NumericKeyFilter : public QObject
{
public:
    explicit NumericKeyFilter(QObject *parent = nullptr) : QObject(parent) {}
    // Installs a filter owned by the field.
    static void install(QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kv::common
