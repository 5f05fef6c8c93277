// The ratio tool: the engine speed held by the operator (typed or read over
// OBD-II) over the live roller speed gives the ratio that Continue stores,
// hands to the controller and starts the test with. A folding panel works
// the ratio out of the top gear's ratio and the wheel's rolling length.
// Topmost and not modal; the controller streams while it is open.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kv::common
{
class App;
}
namespace kv::devicelink
{
class DeviceLink;
}
namespace kv::gauges
{
class gauge;
}

namespace kv::postrun
{

class ObdRpm;

struct RatioEnv {
    kv::common::App &app;
    kv::devicelink::DeviceLink &link;
    // The link state machine decides again whether the controller streams.
    std::function<void()> SetLinkState;
    // The main window's start button logic.
    std::function<void(std::int16_t)> ButtonPressed;
    // The OBD-II library, or null when the program has none.
    ObdRpm *obd = nullptr;
};

class frmRatio : public QDialog
{
    Q_OBJECT
public:
    explicit frmRatio(RatioEnv env, QWidget *parent = nullptr);
    ~frmRatio() override;

    void cmdTerminar_Click();
    void cmdMostrar_Click();
    void chkRpmOBDII_Click();
    void Timer1_Timer();
    void ComputeGearRatio();

    QLineEdit *txtRPM = nullptr, *txtNum = nullptr, *txtLongitud = nullptr;
    QCheckBox *chkRpmOBDII = nullptr;
    QLabel *lblRatio = nullptr, *lblRatio2 = nullptr;
    QPushButton *cmdTerminar = nullptr, *cmdMostrar = nullptr;
    QGroupBox *Frame2 = nullptr;
    kv::gauges::gauge *gauge = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    void Form_Load();
    void Form_Unload();
    void fitHeight();
    void followObd();

    RatioEnv env_;
    bool unloaded_ = false;
};

} // namespace kv::postrun
