// The alarm editor: one grid row per alarm (channel, warning and alarm
// levels) and the three switches of the evaluation. OK stores the rows as
// alarm lines and reloads the table; any other way out drops the edits.
#pragma once

#include "GaugesEnv.h"

#include "mainapp/widgets/GRID.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kv::gaugewin
{

class frmAlarms : public QDialog, private kv::grid::GridEvents
{
public:
    explicit frmAlarms(GaugesEnv &env, QWidget *parent = nullptr);
    ~frmAlarms() override;

    void CargarAlarmas();
    void GuardarAlarmas();

    // The grid's click: the add row adds a row, the last column deletes.
    void gridClicked(int row, int col);
    int alarmRows() const;

    bool cargando = false;
    QTableWidget *grd;
    QLineEdit *txtGrd;
    QComboBox *cmbChannel, *cmbHL, *cmbAction;
    QCheckBox *chkAlarmEnabled, *chkAutoClear, *chkNoWarning;
    QPushButton *cmdAceptar;

    static constexpr int kCols = 10;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void EditarCelda(kv::grid::GRID &grid, int row, int col, const QString &valor) override;
    void ValidarCelda(kv::grid::GRID &grid, int col, QString &valor, bool &cancel) override;
    void OcultarCajas(kv::grid::GRID &grid) override;

    void addAlarmRow(int row, const QStringList &cells);
    void addAddRow();
    void channelChosen();
    void comboChosen(QComboBox *cmb);
    void switchClicked(QCheckBox *box, i16 &value, const char *key);
    void accept() override;

    GaugesEnv &env_;
    kv::grid::GRID *grid_;
};

// A typed cell as a stored line can carry it: limits (columns 4 and 7) take
// a decimal comma as the point, other cells lose their commas.
QString CleanAlarmCell(int col, QString text);

// The number of an alarm line's key ("alarm12" gives 12); -1 for any other
// key.
std::int64_t AlarmLineNumber(const QString &key);

} // namespace kv::gaugewin
