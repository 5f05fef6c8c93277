// A small topmost window of number fields bound to the chart control: any
// change applies at once; leaving a field writes its number back, applies
// all fields and, once changed, redraws and re-reads them from the chart.
// Esc closes, OK applies and closes, closing redraws the chart.
#pragma once

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kv::postrun
{

struct ToolEnv;

class ChartFieldsWindow : public QWidget
{
public:
    QList<QLineEdit *> txtCampo;
    QPushButton *cmdAceptar = nullptr;
    bool changed = false;

protected:
    ChartFieldsWindow(ToolEnv &env, QWidget *parent);
    // Adds a field; `changed` follows its text.
    QLineEdit *addField(const QString &name, const QString &text);
    // Makes the OK button (text 79) and sizes and places the window.
    void finish(const QString &okText, QSize design);

    // Fills the controls from the chart.
    virtual void Form_Load() = 0;
    // Applies every control to the chart.
    virtual void apply() = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

    ToolEnv &env_;

private:
    void txtCampo_LostFocus(QLineEdit *field);
};

} // namespace kv::postrun
