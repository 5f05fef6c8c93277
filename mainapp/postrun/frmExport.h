// The channel chooser of the raw data export: every channel of the selected
// test, all checked, and whether power and torque are compensated.
#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace kv::common
{
class App;
}
namespace kv::chart
{
class KVView38;
}

namespace kv::postrun
{

class frmExport : public QDialog
{
    Q_OBJECT
public:
    frmExport(kv::common::App &app, kv::chart::KVView38 &chart, QWidget *parent = nullptr);

    // True unless the window was closed with the button.
    bool abort = true;
    // The chosen channel indexes, in list order.
    QList<int> canales;
    bool compensar = true;

    QLabel *lblInfo = nullptr;
    QListWidget *lstCanales = nullptr;
    QCheckBox *chkCompensate = nullptr;
    QPushButton *cmdAceptar = nullptr;

private:
    void chkCompensate_Click();
    void cmdAceptar_Click();

    kv::common::App &app_;
    bool loading_ = true;
};

} // namespace kv::postrun
