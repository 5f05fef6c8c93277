// Changes of controller parameters: shown in the open parameter windows,
// stored as the program's copy, and sent when the controller can take them.
#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/common/Units.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTest.h"
#include "chartcontrol/model/SteadyRatio.h"
#include "platform/MonoClock.h"

#include <algorithm>
#include <cmath>

namespace kv::devicelink
{
namespace
{

using namespace kv::chart;

constexpr float kMaxReadValue = 100000;
// BrakeKeyControl accepts at most one key per 100 ms and drops the keys pressed in between, so a
// held key steps the set point ten times a second at most.
constexpr std::int64_t kKeySpacingMs = 100;

// Virtual key codes compared in BrakeKeyControl; Page Up and Page Down trade roles when
// invert_pgup is set.
enum KeyCode : std::int16_t {
    kPause = 19,
    kPageUp = 33,
    kPageDown = 34,
    kF8 = 119,
    kF9 = 120,
    kScrollLock = 145,
};

// Marks the broadcasts of the program's own values while it lives.
class OwnBroadcast
{
public:
    // The counter stays raised while the guard lives; nested guards stack, so it returns to zero
    // only after the outermost one ends.
    explicit OwnBroadcast(int &depth) : depth_(depth) { ++depth_; }
    ~OwnBroadcast() { --depth_; }
    OwnBroadcast(const OwnBroadcast &) = delete;
    OwnBroadcast &operator=(const OwnBroadcast &) = delete;

private:
    int &depth_;
};

} // namespace

// Key and value are references because each open window may correct them. The result is true when
// the value is kept locally, whether sent now or owed, and false when nothing is kept.
bool DeviceLink::SendParam(std::int16_t &key, float &value, int decimals)
{
    // While the main form is loading, changes are neither shown, stored nor sent.
    if (app_.frmMain.cargando)
        return false;
    // Not a number: nothing to show, store or send; the throttle closes.
    if (std::isnan(value)) {
        if (key != CTRL_THR1)
            return false;
        value = 0.0f;
    }
    // The value is first brought to what the key can hold on this model at the given decimals.
    value = kv::common::HeldParam(key, value, app_.cfg.device_model, decimals);
    // Refused, dropped or kept for later: nothing kept or sent now, and
    // every window shows the value in force again.
    const CommandGate::Verdict verdict = admit(key, value);
    if (!CommandGate::GoesOut(verdict) && verdict != CommandGate::Verdict::Owe) {
        // A key with no kept value leaves the windows showing whatever they hold.
        if (float kept = KeptValue(key); kept > kNoValue) {
            const OwnBroadcast own(ownBroadcast_);
            windows.broadcast(key, kept);
        }
        return false;
    }
    {
        const OwnBroadcast own(ownBroadcast_);
        // Broadcasting before storing lets a window's correction reach both the local copy and the
        // controller.
        BroadcastParam(key, value);
    }
    SetParamLocal(key, value);
    // Owed: shown and kept, sent once the link is back.
    if (verdict == CommandGate::Verdict::Owe || !state.link.port_open ||
        app_.cfg.firmware_ver < 3 || value <= kNoValue || app_.chart == nullptr)
        return true;
    // The controller receives the load cell scale without its sign; the local copy keeps the sign.
    app_.chart->SendCommand(key, key == CTRL_LC_SCALE ? std::fabs(value) : value);
    return true;
}

void DeviceLink::BroadcastParam(std::int16_t &key, float &value)
{
    if (value <= kNoValue)
        return;
    // On models 4 and up, the teeth are brought to what the key holds before they become the
    // roller setting.
    if (key == CTRL_TEETH && app_.cfg.device_model >= 4) {
        value = kv::common::HeldParam(key, value, app_.cfg.device_model);
        // A count of 0 teeth measures no speed: the roller's stay.
        if (value >= 1)
            app_.cfg.roller_teeth = kv::common::toInteger(value);
    }
    if (key == CTRL_RATIO)
        kv::common::SetRpmRatio(app_, value);
    windows.broadcast(key, value);
}

// One guard covers the whole loop, so every broadcast here counts as the program's own.
void DeviceLink::BroadcastAllParams()
{
    const OwnBroadcast own(ownBroadcast_);
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key) {
        float value = ReadParam(key);
        if (value > kNoValue) {
            // A copy is passed because a window may rewrite the key, which would otherwise derail
            // the loop.
            std::int16_t k = key;
            BroadcastParam(k, value);
        }
    }
}

float DeviceLink::KeptValue(std::int16_t key) const
{
    // The ratio comes from the settings, not from the chart's copy.
    return key == CTRL_RATIO ? app_.cfg.rpm_ratio : ReadParam(key);
}

float DeviceLink::ReadParam(std::int16_t key) const
{
    if (app_.chart == nullptr)
        return kNoValue;
    const float value = app_.chart->ReadConfig(CFG_CURR_VALUE, key);
    if (value <= kNoValue)
        return kNoValue;
    // Reads are capped: a stored 250000 is returned as 100000.
    return std::min(value, kMaxReadValue);
}

// The hook's ratio wins when it yields one; otherwise the chart's histogram value is used, or 0
// without a chart.
float DeviceLink::MeasuredRatio() const
{
    if (hooks.StepTestRatio)
        if (const std::optional<float> ratio = hooks.StepTestRatio())
            return *ratio;
    return app_.chart != nullptr ? app_.chart->Histo() : 0.0f;
}

float DeviceLink::SteadyRatio() const
{
    if (!state.run.test_running || app_.chart == nullptr)
        return MeasuredRatio();
    if (hooks.StepTestRatio)
        if (const std::optional<float> ratio = hooks.StepTestRatio())
            return *ratio;
    // The running test is found by pointer among the loaded tests; it yields 0 if it is not loaded
    // or lacks a roller or engine.
    kv::chart::ChartModel &model = app_.chart->model();
    for (std::int16_t i = 0; i < app_.chart->testcount(); ++i)
        if (const kv::chart::ChartTest *test = model.loadedTest(i);
            test != nullptr && test == state.run.running_test)
            return test->roller() != nullptr && test->engine() != nullptr
                       ? kv::chart::SteadyRatio(*test->roller(), *test->engine(),
                                                state.rows.sample_pos - 1)
                       : 0.0f;
    return 0.0f;
}

void DeviceLink::SetParamLocal(std::int16_t key, float value)
{
    if (app_.chart != nullptr)
        app_.chart->SetConfig(CFG_CURR_VALUE, key, value);
}

void DeviceLink::SetSecureMode(std::int16_t mode)
{
    // The mode sits above the low byte: mode 1 sends 256 plus kSecureGuard.
    SendParamValue(CTRL_SECURE_MODE, static_cast<float>(mode * 256 + kSecureGuard));
}

void DeviceLink::SendDeviceOptions()
{
    const auto by = sentByOperator();
    // The options go out only between enabling and disabling secure mode.
    SetSecureMode(1);
    SendParamValue(CTRL_KVX_OPTIONS, static_cast<float>(state.params.device_options));
    SetSecureMode(0);
}

void DeviceLink::InquiryConfig()
{
    // The answer flag is cleared even when the port is closed and nothing is asked.
    state.params.config_answered = 0;
    if (state.link.port_open) {
        const auto by = sentBy(Sender::Handshake);
        // The request is counted only when the letter was actually sent.
        if (SendLetters(QStringLiteral("&")))
            frameRequests_.Asked();
    }
}

void DeviceLink::SetDeviceModel(std::int16_t model)
{
    kv::common::SettingsState &cfg = app_.cfg;
    // On Auto the model the controller announced stays, whatever a profile
    // says.
    if (cfg.auto_model != 0 && state.identity.announced_model > 0)
        model = state.identity.announced_model;
    // Only in auto mode does a new model replace the setting and refresh the connection image.
    if (cfg.auto_model != 0 && model != cfg.device_model) {
        cfg.device_model = model;
        kv::common::runHook(hooks.ActualizaImgConexion);
    }
    // The prescaler follows the model, whether or not the dialog shows it.
    cfg.prescaler = kv::common::CalcPrescaler(app_, cfg.roller_teeth);
    if (state.windows.frmConfiguration_open)
        kv::common::runHook(hooks.ConfigDialogModel);
}

void DeviceLink::SendTeethSetUp(int teeth, std::int32_t prescaler)
{
    QByteArray frame;
    frame.append('X');
    frame.append(static_cast<char>(teeth));
    // Only the prescaler's low byte travels: 0x1234 is sent as 0x34.
    frame.append(static_cast<char>(prescaler & 0xFF));
    frame.append('\x01');
    teethSetUp.send(frame);
}

void DeviceLink::ResetControlPanels()
{
    if (state.windows.frmPIDMonitor_open)
        kv::common::runHook(hooks.PIDMonitorClear);
    kv::common::runHook(hooks.LimpiarRelays);
    if (state.windows.gauges_open)
        kv::common::runHook(hooks.ResetThrottleBar);
}

void DeviceLink::BrakeKeyControl(std::int16_t keyCode)
{
    const std::int64_t now = kv::platform::nowMs();
    if (now < state.params.next_key_time)
        return;
    // The next accepted time is set before any early return below, so rejected steps still use up
    // the spacing.
    state.params.next_key_time = now + kKeySpacingMs;
    const auto by = sentByOperator();
    kv::common::SettingsState &cfg = app_.cfg;
    const std::int16_t lowering = cfg.invert_pgup != 0 ? kPageDown : kPageUp;
    const std::int16_t raising = cfg.invert_pgup != 0 ? kPageUp : kPageDown;
    if (cfg.pid_rpm_step == 0)
        cfg.pid_rpm_step = 500;
    const float step = cfg.pid_rpm_step;

    if (keyCode == lowering || keyCode == raising) {
        const float current = ReadParam(CTRL_PID_REF);
        // No set point known: nothing to step from.
        if (current <= kNoValue)
            return;
        // The set point is floored to a step multiple: 1730 with a step of 500 gives 1500, so
        // lowering sends 1000 and raising sends 2000.
        const float m = std::floor(kv::common::toLong(current) / step) * step;
        // A step stops at what the target key holds, in whole RPM as the PID
        // window shows it: from 0 up to 16383.
        const double target = HeldValue(CTRL_PID_REF, keyCode == lowering ? m - step : m + step, 0);
        SendParamValue(CTRL_PID_REF, static_cast<float>(target));
        return;
    }
    const float mode = ReadParam(CTRL_MODE);
    if (keyCode == kScrollLock) {
        // Scroll Lock toggles between modes 0 and 1; any positive mode counts as on.
        SendParamValue(CTRL_MODE, mode > 0 ? 0.0f : 1.0f);
    } else if ((keyCode == kPause && cfg.pid_brake_key == 1) ||
               (keyCode == kF8 && cfg.pid_brake_key == 2)) {
        // Pause or F8, whichever pid_brake_key selects, toggles mode 4 against 0.
        SendParamValue(CTRL_MODE, mode == 4 ? 0.0f : 4.0f);
    } else if (keyCode == kF9) {
        // F9 fully opens a closed throttle and closes an open one.
        SendParamValue(CTRL_THR1, gate.ThrottleOpen(CTRL_THR1) ? 0.0f : 100.0f);
    }
}

} // namespace kv::devicelink
