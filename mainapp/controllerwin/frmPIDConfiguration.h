// The advanced controller configuration: every named controller parameter
// with the program's value, edited in place, and the four display slots of
// the controller's console. A parameter window while open: a burst of
// changes rebuilds the list once, within a second.
#pragma once

#include "ControllerWinEnv.h"

#include "mainapp/devicelink/ParamWindow.h"
#include "mainapp/widgets/GRID.h"

#include <QWidget>

#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace kv::controllerwin
{

class frmPIDConfiguration : public QWidget,
                            public kv::devicelink::ParamWindow,
                            private kv::grid::GridEvents
{
    Q_OBJECT
public:
    explicit frmPIDConfiguration(ControllerWinEnv env, QWidget *parent = nullptr);
    ~frmPIDConfiguration() override;

    void Update(std::int16_t &key, float &value) override;
    // Fills the lists and the grid again and asks for a fresh frame (also
    // after a configuration import).
    void Form_Load();
    void BuildGrid();
    void cmdRecall_Click();
    void cmdVersion_Click();
    void cmbDisplay_Click(int slot);
    // The version the controller reported, or an error when none came.
    void ShowFWVersion();

    bool cargando = false;
    QTabWidget *tab = nullptr;
    QTableWidget *grd = nullptr;
    QLineEdit *txtGrd = nullptr;
    std::array<QComboBox *, 4> cmbDisplay{};
    QPushButton *cmdRecall = nullptr, *cmdVersion = nullptr, *cmdAceptar = nullptr;
    QTimer *tmrUpdate = nullptr, *tmr_FWversion = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &valor) override;
    void ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &cancel) override;
    void fillDisplayLists();
    void leave();

    ControllerWinEnv env_;
    kv::grid::GRID oGrd;
    bool left_ = false;
};

} // namespace kv::controllerwin
