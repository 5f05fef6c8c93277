// The cell editor of a loaded test's properties, in the main window's test
// grid and in the properties window: opens the text box, the correction
// norm list, the comments button or the ratio picture over a cell, and
// writes a committed value into the test's row of the test grid with the
// rule of its column, then saves and refreshes.
#pragma once

#include "mainapp/widgets/GRID.h"

#include <QObject>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace kv::testgrid
{

class MainTestGrid;

class grdProp : public QObject, public kv::grid::GridEvents
{
    Q_OBJECT
public:
    explicit grdProp(MainTestGrid &main);

    // Binds the host window and its controls. A grid of more than two
    // columns is the test grid (a cell's property is its column), else the
    // properties window's (row r shows column r + 1 in column 1).
    void inicializar(QWidget *form, bool &cargando, QTableWidget *grd, QLineEdit *txtGrd,
                     QComboBox *cmbCorrection, QPushButton *cmdComments, QPushButton *picCalcular);
    // Hides the text box and the list; the window's keys act again.
    void OcultarCajasGrid();

    // The property (test grid column) being edited, 0 when none.
    int columna = 0;
    QTableWidget *grid() const { return grd_; }

    // GridEvents
    void EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &valor) override;
    void ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &cancel) override;
    void OcultarCajas(kv::grid::GRID &grid) override;

    // The controls' commands.
    void cmbCorrection_Click();
    void cmdComments_Click();
    void picCalcular_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool testGrid() const;
    int propertyAt(int row, int col) const;
    void AbrirEditor();
    void AplicarCambio(int column, const QString &text);
    void placeButton(QPushButton *button, bool shown);

    MainTestGrid &main_;
    kv::grid::GRID grid_;
    QWidget *form_ = nullptr;
    bool *cargando_ = nullptr;
    QTableWidget *grd_ = nullptr;
    QLineEdit *txtGrd_ = nullptr;
    QComboBox *cmbCorrection_ = nullptr;
    QPushButton *cmdComments_ = nullptr, *picCalcular_ = nullptr;
};

} // namespace kv::testgrid
