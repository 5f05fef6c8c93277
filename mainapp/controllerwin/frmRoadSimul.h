// The road simulation: the road-load coefficients and their chart, the
// inertia constant sent as the mass is entered, the valve table (file, grid and curves),
// the brake map preview, and the transfers of the road table and the brake
// map with their progress overlay. Not translated.
#pragma once

#include "ControllerWinEnv.h"
#include "RoadLoad.h"
#include "TableTransfer.h"
#include "ValveFile.h"

#include "mainapp/widgets/GRID.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;

namespace kv::controllerwin
{

class frmRoadSimul : public QDialog, public kv::grid::GridEvents
{
    Q_OBJECT
public:
    explicit frmRoadSimul(ControllerWinEnv env, QWidget *parent = nullptr);
    ~frmRoadSimul() override;

    RoadModel model() const;
    // The constant of the mass typed, red while its key does not hold it.
    void ShowInertiaConstant();
    // Sends that constant when the mass was changed; a constant its key
    // does not hold is refused with a message, nothing goes out and the
    // mass last sent comes back.
    void SendInertiaConstant(bool tell = true);
    void chkEnableRoadSimul_Click();
    void LoadValveFile();
    void SaveValveFile();
    void FillValveGrid();
    // A coefficient cell: red from 10000 up, black below.
    static void markValveCell(QTableWidgetItem &item, double value);
    // Each grid column at least 900 twips and as wide as its widest text.
    void fitValveColumns();
    void PlotRoadLoad();
    void PlotValveCurves();
    void PlotPreview();
    void cmdRead_Click();
    void cmdWrite_Click();
    void cmdSendBrake_Click();
    void cmdVerifyBrake_Click();
    void cmdSendRoad_Click();
    void cmdVerifyRoad_Click();
    void cmdCerrar_Click();

    void EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &valor) override;
    void ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &cancel) override;

    ValveTable valveTable{};
    RoadTableT roadTable{};
    bool valve_changed = false;
    TableTransfer *transfer = nullptr;

    QCheckBox *chkEnableRoadSimul = nullptr;
    QTabWidget *tab1 = nullptr;
    std::array<QLineEdit *, 3> txtCoef{};
    QLineEdit *txtSimulMass = nullptr, *txtGrd = nullptr;
    QLabel *lblmin = nullptr, *lblcte = nullptr, *lblpath = nullptr, *lblValveNote = nullptr,
           *lblRoadNote = nullptr;
    QLabel *picRoad = nullptr, *picValve = nullptr, *picFinal = nullptr;
    QPushButton *cmdSendRoad = nullptr, *cmdVerifyRoad = nullptr, *cmdSendBrake = nullptr,
                *cmdVerifyBrake = nullptr, *cmdRead = nullptr, *cmdWrite = nullptr;
    QTableWidget *grd = nullptr;
    QGroupBox *fraTransmit = nullptr;
    QLabel *lblstate = nullptr;
    QProgressBar *pgr = nullptr;
    QPushButton *cmdCerrar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildSimulation();
    QWidget *buildLinearization();
    QWidget *buildOverlay();
    void showOverlay();
    // True, with a message, while a test records.
    bool refusedWhileRecording();
    // True, with a message naming the file, when the valve table was not
    // read from its file, holds no row, or no torque that rises above 0
    // N*m from one row to a later one: no brake map is made from it.
    bool refusedUnreadValves(const QString &action);
    // The road table holds no negative torque: the entries that would be
    // are named in the note, and the table is not sent.
    bool roadSendable() const;
    void showValveNote();
    void showTransfer();
    void tabChanged(int index);
    InertiaConstant inertiaConstant() const;

    ControllerWinEnv env_;
    kv::grid::GRID grid_;
    bool cargando_ = true;
    // How the table was last read (Read also once it was written to its file).
    ValveRead valveRead_ = ValveRead::Missing;
    ValveCells notNumbers_;
    float maxRoadTorque_ = 1;
    QString sentMass_;
};

} // namespace kv::controllerwin
