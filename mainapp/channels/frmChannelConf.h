// The channel settings window: one grid row per channel-table row, edited
// in place; the calibration curve or the formula of the selected row; the
// analog input set-up of the newer devices.
#pragma once

#include "CalibrationCurve.h"
#include "ChannelTable.h"

#include "chartcontrol/ChartTypes.h"
#include "mainapp/widgets/GRID.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace kv::channels
{

class frmChannelConf : public QDialog, private kv::grid::GridEvents
{
public:
    frmChannelConf(kv::common::App &app, ChannelTable &table, QWidget *parent = nullptr);
    ~frmChannelConf() override;

    // Frequency and voltage columns from the live table; ends a pending "C".
    void ActualizaFreqs();
    // The text a data cell's tool tip shows.
    QString toolTipFor(int row, int col) const;

    bool cargando = false;

    QTableWidget *grd1, *grd2;
    QLineEdit *txtGrd1, *txtGrd2;
    QCheckBox *chkVerTodo, *chkInterpolacion, *chkAddToNewTests;
    QPushButton *cmdAceptar;
    QComboBox *cmbPreset, *cmbFreq, *cmbVolt;
    QGroupBox *fraInterpolation, *fraCalculated;
    CalibrationCurve *picCurva;
    QPlainTextEdit *txtFormula;
    QMenu *mnChannels;
    QTimer *Timer1;

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Shown, the frame is known: the window keeps to the screen with it.
    void showEvent(QShowEvent *event) override;

private:
    // GridEvents
    void EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &valor) override;
    void ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &cancel) override;
    void OcultarCajas(kv::grid::GRID &grid) override;

    void buildLayout();
    void buildGrid();
    // Columns as wide as their texts; the window as large as the table,
    // first placed over its owner.
    void fitToTable();
    QSize needed_;
    void fillRow(int row);
    void setCell(int row, int col, const QString &text, int back, bool grey = false);
    void selectRow();
    void applyRowFilter();
    void interpolationChanged();
    void drawCurve();
    void presetChosen(int index);
    void analogChosen(QComboBox *list, kv::chart::CHTYPE item, int col, int index);
    void addToNewTestsChanged();
    void showAllChanged();
    void resetAllChannels();
    void validateName(int row, QString &valor);
    bool validateChannelCell(int row, int col, QString &valor);
    void storeFormula();
    int row() const;
    QString text(int n, const QString &english) const { return langText(app_, n, english); }

    kv::common::App &app_;
    ChannelTable &table_;
    kv::grid::GRID grid1_, grid2_;
};

} // namespace kv::channels
