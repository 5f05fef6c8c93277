// The load-cell wizard: the zero with the cell unloaded, then the factor
// from a known weight on the calibration bar; applied values are stored,
// set on the live load-cell channel and sent to the controller. The
// controller streams while it is open; closing without OK puts back the
// calibration last applied.
#pragma once

#include "ControllerWinEnv.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace kv::controllerwin
{

class frmLoadCell : public QDialog
{
    Q_OBJECT
public:
    explicit frmLoadCell(ControllerWinEnv env, QWidget *parent = nullptr);
    ~frmLoadCell() override;

    void cmdZero_Click();
    void cmdCalc_Click();
    void cmdOK_Click();
    void ApplyCalibration();
    void ShowReferenceTorque();
    void Timer1_Timer();

    QTabWidget *stab = nullptr;
    QPushButton *cmdZero = nullptr, *cmdSiguiente = nullptr, *cmdCalc = nullptr,
                *cmdBack = nullptr, *cmdOK = nullptr;
    QLineEdit *lblZero = nullptr, *txtLever = nullptr, *txtWeight = nullptr, *lblFactor = nullptr,
              *txtRatio = nullptr;
    QLabel *lblTorque = nullptr, *lblWarning = nullptr, *lblLoadCell = nullptr,
           *lblRatio = nullptr, *lblRatioHint = nullptr;
    QCheckBox *chkRatio = nullptr;
    QTimer *Timer1 = nullptr;

    void done(int r) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildStep1();
    QWidget *buildStep2();
    void chkRatio_Click();
    void loadSettings();
    void leave();

    ControllerWinEnv env_;
    // The calibration last applied (or found at opening).
    float appliedZero_ = 0, appliedScale_ = 0;
    bool closing_ = false;
    bool left_ = false;
};

} // namespace kv::controllerwin
