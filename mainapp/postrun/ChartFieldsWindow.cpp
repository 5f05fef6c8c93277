/*
 * Base for small topmost windows of number fields bound to the chart. A subclass adds its fields
 * with addField, then calls finish, and implements Form_Load and apply. Any text edit sets
 * `changed`. When a field loses focus, the event filter rewrites its number, applies every field
 * and, once `changed` is set, redraws the chart and re-reads the fields. OK applies and closes,
 * Esc closes, and every close redraws the chart.
 */
#include "ChartFieldsWindow.h"

#include "ToolEnv.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/EntryFields.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Translate.h"
#include "mainapp/common/WindowPlacement.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

namespace kv::postrun
{

ChartFieldsWindow::ChartFieldsWindow(ToolEnv &env, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), env_(env)
{
    // The widget is deleted once closed, so no caller may use its pointer after close.
    setAttribute(Qt::WA_DeleteOnClose);
}

QLineEdit *ChartFieldsWindow::addField(const QString &name, const QString &text)
{
    auto *field = new QLineEdit(text, this);
    field->setObjectName(name);
    kv::common::NumericKeyFilter::install(field);
    // Routes the field's focus-out to eventFilter, which only reacts to fields listed in txtCampo.
    field->installEventFilter(this);
    connect(field, &QLineEdit::textChanged, this, [this] { changed = true; });
    txtCampo << field;
    return field;
}

void ChartFieldsWindow::finish(const QString &okText, QSize design)
{
    cmdAceptar = new QPushButton(okText, this);
    cmdAceptar->setObjectName(QStringLiteral("cmdAceptar"));
    cmdAceptar->setDefault(true);
    kv::common::setTag(cmdAceptar, QStringLiteral("79"));
    connect(cmdAceptar, &QPushButton::clicked, this, [this] {
        apply();
        close();
    });
    layout()->addWidget(cmdAceptar);
    layout()->setAlignment(cmdAceptar, Qt::AlignRight);
    kv::common::TranslateForm(env_.app, this);
    // Form_Load fills the fields from the chart here, so every field must already have been added
    // before finish is called.
    Form_Load();
    kv::common::SetDesignSize(this, design, true);
    kv::common::PlaceOnFirstShow(this);
}

bool ChartFieldsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus-out of this window's own fields is handled. Every event, handled or not, still
    // goes on to the base filter.
    if (event->type() == QEvent::FocusOut)
        if (auto *field = qobject_cast<QLineEdit *>(watched); field && txtCampo.contains(field))
            txtCampo_LostFocus(field);
    return QWidget::eventFilter(watched, event);
}

void ChartFieldsWindow::txtCampo_LostFocus(QLineEdit *field)
{
    // Keeps only the leading number in its padded form. If that changes the text, textChanged also
    // sets `changed`.
    field->setText(kv::common::paddedSingle(kv::common::readSingle(field->text())));
    apply();
    if (changed) {
        env_.app.chart->Refresh();
        Form_Load();
    }
}

void ChartFieldsWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ChartFieldsWindow::closeEvent(QCloseEvent *e)
{
    // Runs however the window closes (OK, Esc or the title bar), so the chart is always redrawn.
    env_.app.chart->Refresh();
    QWidget::closeEvent(e);
}

} // namespace kv::postrun
