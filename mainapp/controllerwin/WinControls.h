// Small builders for the controller windows' controls: each control gets
// its name as objectName and its language text number as tag.
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace kv::controllerwin
{

// `tag` < 0: no language text.
QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, int tag = -1);
QLineEdit *makeEdit(QWidget *parent, const char *name);
QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, int tag = -1);

// Text and background colours of a control.
void setTextColour(QWidget *w, const QColor &colour);
void setBackColour(QWidget *w, const QColor &colour);
QColor textColour(const QWidget *w);
QColor backColour(const QWidget *w);

} // namespace kv::controllerwin
