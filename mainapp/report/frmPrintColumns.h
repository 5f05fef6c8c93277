// The print column chooser: one check box per titled test-grid column; OK
// stores the choice as the report's column flags and in the settings.
#pragma once

#include <QDialog>

class QAction;
class QListWidget;
class QPushButton;

namespace kv::common
{
class App;
}
namespace kv::analysis
{
class TestGrid;
}

namespace kv::report
{

class frmPrintColumns : public QDialog
{
    Q_OBJECT
public:
    frmPrintColumns(kv::common::App &app, const kv::analysis::TestGrid &grid,
                    QWidget *parent = nullptr);

    QListWidget *lst = nullptr;
    QPushButton *cmdAceptar = nullptr;
    QAction *mnShowAll = nullptr, *mnHideAll = nullptr;

private:
    void cmdAceptar_Click();
    void checkAll(bool checked);

    kv::common::App &app_;
};

} // namespace kv::report
