// The box properties dialog: size, scroll speed, channel, colour and scale
// bounds of one box, and the decimals and scale factor of its channel.
// Every change applies at once; OK only closes. In channel-only mode (the
// PID monitor's boxes) just channel, colour and decimals are offered.
#pragma once

#include "GaugesEnv.h"

#include "gaugecontrols/GaugeBase.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kv::gaugewin
{

class frmGauge;

class frmBoxProperties : public QDialog
{
public:
    // `panel`: the gauge panel whose boxes take channel defaults (null for
    // the PID monitor's boxes).
    frmBoxProperties(GaugesEnv &env, bool only_channel, QWidget *parent = nullptr);
    ~frmBoxProperties() override;

    void actualizar(kv::gauges::GaugeBase *ctl_, frmGauge *panel);

    // Field validation, also run before the dialog closes.
    void validateDecimals();
    void validateUpper();
    void validateLower();
    void validateFactor();

    const bool only_channel;
    QLabel *lblBox;
    QComboBox *cmbType, *cmbSize, *cmbChannel, *cmbSpeed;
    QLabel *lblColor;
    QLineEdit *txtLowB, *txtUppB, *txtFactor, *txtDecimals;
    QGroupBox *Frame1;
    QPushButton *cmdAceptar;
    std::int16_t channel_row = -1;
    std::int16_t size_step = 900;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void sizeChosen(int index);
    void speedChosen(int index);
    void channelChosen();
    void chooseColour();
    void showSwatch(std::uint32_t colour);

    GaugesEnv &env_;
    QPointer<kv::gauges::GaugeBase> edited_box;
    QPointer<frmGauge> panel_;
    bool loading_ = false;
};

} // namespace kv::gaugewin
