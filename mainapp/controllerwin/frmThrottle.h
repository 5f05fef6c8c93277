// The throttle set-up: moves throttle 1 by hand, edits its travel limits
// and rates, shows those of throttle 2, and finds the limits of throttle 1
// by itself from the position sensor's voltage ("self tune"). A parameter
// window while open; the controller streams while a tune runs, and the
// throttle is sent to 0 whenever a tune ends.
#pragma once

#include "ControllerWinEnv.h"

#include "mainapp/devicelink/ParamWindow.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTimer;

namespace kv::controllerwin
{

class frmThrottle : public QDialog, public kv::devicelink::ParamWindow
{
    Q_OBJECT
public:
    explicit frmThrottle(ControllerWinEnv env, QWidget *parent = nullptr);
    ~frmThrottle() override;

    void Update(std::int16_t &key, float &value) override;

    // 0 stopped, 1 tuning the minimum, 2 tuning the maximum.
    void SetTuneState(int state);
    int tuneState() const { return tuneState_; }
    void CmdSelfTune_Click();
    void optThrottle_Click(int index);
    void tmrTune_Timer();

    QScrollBar *vThrottle = nullptr;
    QLabel *lblTHR = nullptr, *lblVolt = nullptr, *picUP = nullptr, *picDN = nullptr;
    std::array<QRadioButton *, 3> optThrottle{};
    QLineEdit *txtTHR1min = nullptr, *txtTHR1max = nullptr, *txtTHR2min = nullptr,
              *txtTHR2max = nullptr, *txtThr1_opr = nullptr, *txtThr1_clr = nullptr;
    QComboBox *cmbInputChannel = nullptr;
    QPushButton *CmdSelfTune = nullptr, *cmdAceptar = nullptr;
    QTimer *tmrTune = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildLimits();
    QWidget *buildTune();
    QLineEdit *box(QWidget *parent, const char *name, std::int16_t key);
    void send(std::int16_t key, float value);
    void showLimit(QLineEdit *box, std::int16_t key, double value);
    void stepArrow(QLineEdit *box, double delta);
    void leave();

    ControllerWinEnv env_;
    bool updating_ = false;
    int tuneState_ = 0;
    // The limit under tune, before it is brought to a whole count.
    double tuneLimit_ = 0;
    double filtered_ = 0;
    // Cleared when a tune stops: the label keeps "-" until the next tune.
    bool showVolt_ = true;
    double reference_ = 0;
    std::int16_t steady_ = 0;
    double detectFrom_ = 0;
    bool left_ = false;
};

} // namespace kv::controllerwin
