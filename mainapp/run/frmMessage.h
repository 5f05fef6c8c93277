// The message window: panel 1 the warm-up message (closes itself after
// 5 s), panel 2 the automatic start of an inertial run, which shows the live
// speed with a traffic light, arms when the engine is held below the start
// value and presses the start button when it accelerates through it.
// Closing it is its unload: the next panel opens in a fresh window.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTimer;

namespace kv::common
{
class App;
}
namespace kv::devicelink
{
class DeviceLink;
}
namespace kv::gaugewin
{
struct GaugesShared;
}

namespace kv::run
{

class RunControl;

// One update of the automatic start: whether the light turns green (arms)
// and whether the start button is pressed.
struct AutoStartStep {
    bool arm = false;
    bool press = false;
};
AutoStartStep autoStartStep(std::int32_t value, std::int32_t startValue, std::int32_t stopValue,
                            std::int32_t stopmode, bool rpmMode, bool armed);

class frmMessage : public QWidget
{
public:
    frmMessage(kv::common::App &app, kv::gaugewin::GaugesShared &shared,
               kv::devicelink::DeviceLink &link, RunControl &run, QWidget *parent = nullptr);
    ~frmMessage() override;

    void vermensaje(int mensaje);
    void actualizar();
    // The tick of Timer1: the window closes.
    void Timer1_Timer();

    // The traffic light's colour value (0xBBGGRR).
    int semaforoColour() const { return semaforoColour_; }

    static constexpr int kRed = 255, kGreen = 65280;
    static constexpr int kDesignWidth = 6630, kDesignHeight = 4650;

    std::array<QFrame *, 3> fraMensaje{}; // 1 warm-up, 2 automatic start
    QLabel *Label1 = nullptr;
    QCheckBox *chkMensaje = nullptr;
    QLabel *lblMensaje = nullptr;
    QLineEdit *txtActual = nullptr;
    QLabel *lblRpm = nullptr;
    QFrame *semaforo = nullptr;
    QCheckBox *chkDesactivar = nullptr;
    QTimer *Timer1 = nullptr;
    bool start_armed = false;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildPanels();
    void setLight(int colour);

    kv::common::App &app_;
    kv::gaugewin::GaugesShared &shared_;
    kv::devicelink::DeviceLink &link_;
    RunControl &run_;
    int semaforoColour_ = kRed;
};

} // namespace kv::run
