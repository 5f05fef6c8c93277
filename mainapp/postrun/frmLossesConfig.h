// The "Add Static Losses" window: the static losses table of the default
// (the settings) or of a loaded test in a grid of 15 points, the choice of
// table and the static losses switch. "Ok" stores the switch and the shown
// table; Esc drops the edits of the shown table.
#pragma once

#include "LossesTable.h"

#include "mainapp/widgets/GRID.h"

#include <QDialog>
#include <QList>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv::common
{
class Dialogs;
}

namespace kv::postrun
{

class frmLossesConfig : public QDialog, private kv::grid::GridEvents
{
public:
    frmLossesConfig(LossesEnv &env, kv::common::Dialogs &dialogs, QWidget *parent = nullptr);

    bool cargando = false;
    bool table_changed = false;
    int shown_choice = 0;

    QComboBox *cmbTest;
    QTableWidget *grd;
    QLineEdit *txtGrd;
    QCheckBox *chkEnableLosses;
    QPushButton *cmdAceptar;

    static constexpr int kRows = 15;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &valor) override;
    void ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &cancel) override;

    // `entry`: the choice's entry; `table`: 0 the default, a test's index + 1.
    int tableOf(int entry) const;
    void LoadLossesTable(int entry);
    void SaveLossesTable(int table);
    void ApplyLossesTable(int entry);
    void cmbTest_Click();
    void cmdAceptar_Click();
    void fitGrid();

    LossesEnv &env_;
    kv::common::Dialogs &dialogs_;
    kv::grid::GRID *grid_;
    QList<std::uint64_t> tests_; // the choice's tests, by identity
};

} // namespace kv::postrun
