/*
 * Creates Qt controls carrying an object name and an optional language tag. It also reads and sets
 * their colours through the palette roles that backRole and textRole pick for each kind of widget.
 */
#include "WinControls.h"

#include "mainapp/common/TextContrast.h"
#include "mainapp/common/Translate.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv::controllerwin
{

namespace
{

// Returns the same widget, so each builder below can construct and name in one expression.
template <typename W> W *named(W *w, const char *name, int tag)
{
    w->setObjectName(QString::fromLatin1(name));
    if (tag >= 0)
        kv::common::setTag(w, QString::number(tag));
    return w;
}

// Line edits colour their text and base; other widgets their window.
QPalette::ColorRole backRole(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w)     ? QPalette::Base
           : qobject_cast<const QPushButton *>(w) ? QPalette::Button
                                                  : QPalette::Window;
}
QPalette::ColorRole textRole(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w)     ? QPalette::Text
           : qobject_cast<const QPushButton *>(w) ? QPalette::ButtonText
                                                  : QPalette::WindowText;
}

} // namespace

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, int tag)
{
    return named(new QPushButton(caption, parent), name, tag);
}

QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    return named(new QLineEdit(parent), name, -1);
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, int tag)
{
    return named(new QLabel(caption, parent), name, tag);
}

void setTextColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    // The text colour is not stored as given: it goes through LegibleOn together with the current
    // background colour.
    p.setColor(textRole(w), kv::common::LegibleOn(colour, p.color(backRole(w))));
    w->setPalette(p);
}

void setBackColour(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(backRole(w), colour);
    // Window is set as well for widgets whose back role is Base or Button. autoFillBackground
    // makes Qt paint it for child widgets too.
    p.setColor(QPalette::Window, colour);
    w->setAutoFillBackground(true);
    w->setPalette(p);
}

QColor textColour(const QWidget *w)
{
    return w->palette().color(textRole(w));
}

QColor backColour(const QWidget *w)
{
    return w->palette().color(backRole(w));
}

} // namespace kv::controllerwin
