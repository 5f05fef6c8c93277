// The OBD-II window: the adapter's port, filter and baud rate, the link's
// state step by step, the vehicle's supported PIDs with those polled
// ticked, their live values, the protocol and the engine-speed-to-road-speed
// ratio.
#pragma once

#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QCheckBox;
class QGroupBox;
class QStatusBar;
class QTableWidget;
class QTimer;

namespace kv::auxsources
{

class OBDII;

class frmOBDII : public QWidget
{
public:
    frmOBDII(OBDII &obd, QWidget *parent = nullptr);

    void Form_Load();
    void FillPortList();
    void FillPidGrid();
    void ApplyPidSelection();
    void ShowValues();
    void ShowRatio();
    void Timer1_Timer();
    void tmrBuscar_Timer();
    void cmbCOM_Click();
    void cmbFilter_Click();
    void cmbBaud_Click();
    void grd_Click(int row, int col);
    void cmdSearch_Click();
    void SearchStart();
    void SearchNext();
    void SearchStop();
    std::int16_t PidFromCell(int row) const;
    // The window's text of a library state; empty for states left as they are.
    static QString StateText(std::int16_t state);
    // The protocol line of the adapter's answer, without its prompt.
    static QString ProtocolLine(const QString &answer);

    QGroupBox *fraOBDII = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QComboBox *cmbCOM = nullptr, *cmbFilter = nullptr, *cmbBaud = nullptr;
    QLabel *picOBDII = nullptr;
    QPushButton *cmdSearch = nullptr;
    QCheckBox *chkReconnect = nullptr;
    QLabel *lblStatusName = nullptr, *lblStatus = nullptr;
    QTableWidget *grd = nullptr;
    QStatusBar *estado = nullptr;
    QLabel *statusPanel = nullptr, *ratioPanel = nullptr;
    QTimer *Timer1 = nullptr, *tmrBuscar = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool ticked(int row) const;
    void setTicked(int row, bool on);
    void setStatusLine(const QString &title, const QString &text);
    void selectQuietly(QComboBox *box, int index);

    OBDII &obd_;
    bool cargando = false;
    bool searching_ = false;
    bool gridFilled_ = false;
    int slotRow_[15] = {};
    float keptRatio_ = 0;
    std::int16_t searchTicks_ = 0;
};

} // namespace kv::auxsources
