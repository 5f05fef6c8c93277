// The external sources window: a serial port for each external instrument,
// applied at once, and each instrument's link status and readings.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace kv::common
{
class App;
}

namespace kv::auxsources
{

class AuxLink;

// The lamp colour (a Windows colour value) of a link status on a port.
std::uint32_t LampColour(std::int16_t status, std::int16_t port);

class frmCOMMs : public QWidget
{
    Q_OBJECT
public:
    frmCOMMs(kv::common::App &app, AuxLink &aux, QWidget *parent = nullptr);

    // The status refresh of every instrument.
    void trmStatus_Timer();
    void cmdUpdate_Click();

    // After OK: the main window's channel list is refilled.
    std::function<void()> LoadChannelListCtrl;

    QComboBox *cmbEGA, *cmbPWS, *cmbEXT;
    std::array<QComboBox *, 3> cmbIR{};
    QLabel *shpEGA, *shpPWS, *shpEXT;
    std::array<QLabel *, 3> shpIR{};
    QLabel *lblEGA, *lblPWS, *lblEXT;
    std::array<QLabel *, 3> lblIR{};
    QPushButton *cmdUpdate, *cmdAceptar;
    QTimer *trmStatus;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildControls();
    // A port chosen for connection `connection`: saved, opened, marked, lamp.
    void choosePort(QComboBox *combo, std::int16_t &port, std::int16_t connection, QLabel *lamp,
                    const std::function<void()> &mark);

    kv::common::App &app_;
    AuxLink &aux_;
    std::int16_t simulation_ = 0;
    bool busy_ = false;
};

} // namespace kv::auxsources
