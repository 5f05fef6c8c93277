// The manual throttle and brake, the controller's parameters as they reach
// the panel, and the set points stepped with the mouse wheel.
#include "frmTestData.h"

#include "SetPointRules.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace kv::setup
{

using namespace kv::chart;
using kv::common::readNumber;

namespace
{

constexpr std::int16_t kBrakeMode = 4;
constexpr std::int64_t kModePauseMs = 1000;
// The throttle and brake sliders move in whole percent.
constexpr int kSliderDecimals = 0;

// A held throttle or brake shows as its nearest whole percent.
QString percent(float value, const char *gap)
{
    return kv::common::plainInt(static_cast<std::int64_t>(std::nearbyint(value))) +
           QString::fromLatin1(gap) + QLatin1Char('%');
}

// A control named by the panel (not a part of a compound control).
bool isControl(const QWidget *w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

} // namespace

void frmTestData::connectSliders()
{
    connect(vThrottle, &QScrollBar::valueChanged, this, [this] { vThrottle_Change(); });
    connect(vBrake, &QScrollBar::valueChanged, this, [this] { vBrake_Change(); });
}

void frmTestData::vThrottle_Change()
{
    if (!cargando)
        send(CTRL_THR1, static_cast<float>(vThrottle->value()), kSliderDecimals);
}

void frmTestData::vBrake_Change()
{
    if (cargando)
        return;
    const int level = vBrake->value();
    // A mode not taken leaves the controller's mode as it was.
    if (last_mode != kBrakeMode && send(CTRL_MODE, kBrakeMode) && level >= 2)
        last_mode = kBrakeMode;
    send(CTRL_BRAKE, static_cast<float>(level), kSliderDecimals);
}

void frmTestData::setSlider(QScrollBar *bar, QLabel *label, float &value, const QString &gap)
{
    // The sliders run from 0 to 100 %.
    value = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 100.0f);
    const bool was = cargando;
    cargando = true;
    bar->setValue(static_cast<int>(std::nearbyint(value)));
    label->setText(percent(value, gap.toLatin1().constData()));
    cargando = was;
}

void frmTestData::Update(std::int16_t &key, float &value)
{
    const kv::common::SettingsState &c = env_.app.cfg;
    switch (key) {
    case CTRL_PID_REF: {
        txtSteady->setText(ParamText(value));
        const std::optional<double> speed =
            TargetSpeed(kv::common::SpeedPerRpm(env_.app, c.roller_diameter), value, c.rpm_ratio);
        txtTargetSpeed->setText(speed ? kv::common::plainDouble(*speed) : QString());
        break;
    }
    case CTRL_MIN_RPM:
        txtRAMP_RPM_ini->setText(ParamText(value));
        break;
    case CTRL_RATIO:
        txtRatio->setText(kv::common::FormatNum(value, 3));
        ShowTargetSpeed();
        break;
    case CTRL_THR1:
        setSlider(vThrottle, lblTHR, value, {});
        break;
    case CTRL_BRAKE:
        setSlider(vBrake, lblBRK, value, {});
        break;
    case CTRL_MODE:
        ModeFeedback(value);
        break;
    default:
        break;
    }
}

void frmTestData::ModeFeedback(float reported)
{
    // A report far outside the modes is no mode: kept out of the integer's
    // range, where it becomes "above 5" or "below 0" as it is.
    auto mode = static_cast<std::int16_t>(std::clamp(reported, -1.0f, 6.0f));
    const QString gap = QStringLiteral(" ");
    if (mode == 0) {
        last_mode = 0;
        if (vBrake->value() > 0) {
            float zero = 0;
            setSlider(vBrake, lblBRK, zero, gap);
        }
    }
    // The program's own sends pass here too: they are no report of the
    // controller, and a report of the mode last sent selects no type.
    if (env_.link.ownBroadcast()) {
        sent_mode = mode;
        return;
    }
    if (env_.app.cfg.disable_feedback != 0)
        return;
    if (mode > 5)
        mode = 0;
    const std::int64_t now = kv::platform::nowMs();
    if (!mode_time_set || last_mode_time + kModePauseMs < now) {
        last_mode = -1;
        last_mode_time = now;
        mode_time_set = true;
        return;
    }
    last_mode_time = now;
    if (mode != last_mode && mode != sent_mode && mode >= 0)
        selectTestType(mode);
    last_mode = mode;
    float level = 0;
    if (mode == kBrakeMode)
        level = std::min(env_.link.ReadParam(CTRL_BRAKE), 100.0f);
    setSlider(vBrake, lblBRK, level, gap);
}

void frmTestData::mousewheel(int &, int &rotation, int &xpos, int &ypos)
{
    for (QWidget *w : findChildren<QWidget *>()) {
        if (!isControl(w) || !w->isVisible() || !kv::common::IsOverWindow(w, xpos, ypos))
            continue;
        const auto *bar = qobject_cast<QScrollBar *>(w);
        const bool steps = qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
                           qobject_cast<QListWidget *>(w) ||
                           (bar && bar->orientation() == Qt::Vertical);
        if (!steps)
            continue;
        if (w->isEnabled()) {
            w->setFocus();
            WheelStepControl(w, rotation);
        }
        return;
    }
}

double frmTestData::StepForControl(const QWidget *control) const
{
    if (control == txtTargetSpeed)
        return 10;
    if (control == txtSteady || control == txtRPMini || control == txtRPMend)
        return env_.app.cfg.pid_rpm_step;
    if (control == txtRAMP)
        return 100;
    if (control == vThrottle || control == vBrake)
        return 10;
    return 0;
}

bool frmTestData::WheelStepControl(QWidget *control, int rotation)
{
    auto *box = qobject_cast<QLineEdit *>(control);
    auto *bar = qobject_cast<QScrollBar *>(control);
    if (rotation == 0 || (!box && !(bar && bar->orientation() == Qt::Vertical)))
        return false;
    const double step = StepForControl(control);
    if (step == 0)
        return false;
    const double signedStep = rotation > 0 ? step : -step;
    if (box) {
        box->setText(kv::common::FormatNum(readNumber(box->text()) + signedStep, 0));
    } else {
        const double next = bar->value() + signedStep;
        if (next >= bar->minimum() && next <= bar->maximum())
            bar->setValue(static_cast<int>(next));
    }
    SendControlValue(control);
    return true;
}

void frmTestData::SendControlValue(QWidget *control)
{
    if (auto *box = qobject_cast<QLineEdit *>(control);
        box && control != txtRAMP && readNumber(box->text()) < 0)
        box->setText(QStringLiteral("0"));
    // A step stops at what the set point's key holds.
    if (control == txtSteady || control == txtRAMP) {
        auto *box = static_cast<QLineEdit *>(control);
        const int key = control == txtSteady ? CTRL_PID_REF : CTRL_RAMP_RATE;
        box->setText(kv::common::plainDouble(HeldValue(key, readNumber(box->text()), 0)));
    }
    // A stepped speed is a changed one.
    txtTargetSpeed->setModified(control == txtTargetSpeed);
    if (control == txtTargetSpeed)
        txtTargetSpeed_Validate();
    else if (control == txtSteady)
        txtSteady_Validate();
    else if (control == txtRAMP)
        send(CTRL_RAMP_RATE, kv::common::readSingle(txtRAMP->text()));
    else if (control == txtRPMini)
        txtRPMini_Validate();
    else if (control == txtRPMend)
        txtRPMend_Validate();
    else if (control == vThrottle)
        send(CTRL_THR1, static_cast<float>(vThrottle->value()), kSliderDecimals);
    else if (control == vBrake)
        send(CTRL_BRAKE, static_cast<float>(vBrake->value()), kSliderDecimals);
}

} // namespace kv::setup
