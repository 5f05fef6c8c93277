/*
 * Owns the gauge subsystem's windows and wires the alarm table's hooks to the device link, the
 * relays and the warning window. Each window is created on first request, marked delete-on-close
 * and tracked by a QPointer, so a closed window reads as null and the next request builds a new
 * one. A frame that is still closing is instead moved to released_ and freed in the destructor.
 */
#include "GaugesWindows.h"

#include "MDIgauge.h"
#include "frmAlarmWarning.h"
#include "frmAlarms.h"
#include "frmBoxProperties.h"
#include "frmGauge.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/Relays.h"

namespace kv::gaugewin
{

GaugesWindows::GaugesWindows(kv::common::App &app, kv::common::Dialogs &dialogs,
                             kv::devicelink::DeviceLink &link, kv::devicelink::Relays &relays)
    : env(app, dialogs, link)
{
    AlarmHooks &a = env.alarms.hooks;
    using kv::devicelink::Sender;
    // Each send happens while the value returned by sentBy(Sender::Alarm) is in scope.
    a.SendParam = [this](std::int16_t key, float value) {
        const auto by = env.link.sentBy(Sender::Alarm);
        env.link.SendParamValue(key, value);
    };
    a.SetRelay = [this, &relays](int bit, bool on) {
        const auto by = env.link.sentBy(Sender::Alarm);
        relays.SetRelay(bit, on);
    };
    // The relay word is broadcast as a float under kCtrlRelays, and only while the PID
    // configuration window is open.
    a.BroadcastRelays = [this, &relays] {
        if (!env.link.state.windows.frmPIDConfiguration_open)
            return;
        std::int16_t key = kv::devicelink::Relays::kCtrlRelays;
        float word = relays.relay_bits;
        env.link.BroadcastParam(key, word);
    };
    // The inner block ends the automatic sender's scope before the auxiliary read with -1 runs.
    a.RequestRecord = [this] {
        {
            const auto by = env.link.sentBy(Sender::Automatic);
            env.link.SendLetters(QStringLiteral("D"));
        }
        if (env.link.hooks.LeerValoresAux)
            env.link.hooks.LeerValoresAux(-1);
    };
    env.alarms.hooks.ShowWarning = [this] {
        WarningActualizar();
        if (env.hooks.WarningPanelVisible)
            env.hooks.WarningPanelVisible(true);
    };
    // Hides the status panel and destroys the warning window; a later ShowWarning creates it again
    // through WarningActualizar.
    env.alarms.hooks.HideWarning = [this] {
        if (env.hooks.WarningPanelVisible)
            env.hooks.WarningPanelVisible(false);
        delete warning_;
    };
}

// The QPointer members are null once their window is gone, so only live windows are deleted; the
// frame is closed before it is deleted.
GaugesWindows::~GaugesWindows()
{
    delete boxProperties_;
    delete warning_;
    delete alarms_;
    if (frame_) {
        frame_->close();
        delete frame_;
    }
    for (const QPointer<MDIgauge> &f : std::as_const(released_))
        delete f;
}

MDIgauge *GaugesWindows::ShowGaugesWindow(const QString &mode)
{
    // A frame closed a moment ago is released later; a new one opens.
    if (frame_ && frame_->isClosing()) {
        released_ << frame_;
        frame_ = nullptr;
    }
    if (!frame_) {
        frame_ = new MDIgauge(env, mode);
        // A properties request from the panel opens the shared dialog with this panel as its
        // owner.
        frame_->gaugePanel->showBoxProperties = [this](kv::gauges::GaugeBase *box) {
            ShowBoxProperties(box, false, panel());
        };
        // When the frame is destroyed, an open properties dialog is closed with it.
        QObject::connect(frame_, &QObject::destroyed, [this] {
            if (boxProperties_ && env.shared.frmBoxProperties_open)
                boxProperties_->close();
        });
    }
    frame_->show();
    frame_->raise();
    return frame_;
}

void GaugesWindows::CloseGaugesWindow()
{
    if (frame_)
        frame_->close();
}

MDIgauge *GaugesWindows::frame() const
{
    return frame_;
}

frmAlarmWarning *GaugesWindows::warningWindow() const
{
    return warning_;
}

frmBoxProperties *GaugesWindows::boxProperties() const
{
    return boxProperties_;
}

frmGauge *GaugesWindows::panel() const
{
    return frame_ ? frame_->gaugePanel : nullptr;
}

frmAlarms *GaugesWindows::ShowAlarms()
{
    if (!alarms_) {
        alarms_ = new frmAlarms(env);
        alarms_->setAttribute(Qt::WA_DeleteOnClose);
    }
    alarms_->show();
    alarms_->raise();
    return alarms_;
}

frmAlarmWarning *GaugesWindows::WarningActualizar()
{
    if (!warning_) {
        warning_ = new frmAlarmWarning(env);
        warning_->setAttribute(Qt::WA_DeleteOnClose);
    }
    warning_->actualizar();
    return warning_;
}

void GaugesWindows::CheckAlarms()
{
    // Evaluates the alarms against the link's live channel values and link state.
    env.alarms.CheckAlarms(env.link.state.live.ch_value, env.link.state.link.link_state);
}

frmBoxProperties *GaugesWindows::ShowBoxProperties(kv::gauges::GaugeBase *box, bool onlyChannel,
                                                   frmGauge *owner)
{
    // The restriction is fixed when the dialog loads.
    if (!boxProperties_) {
        // Owned by the gauges window: first shown centred over it.
        boxProperties_ = new frmBoxProperties(env, onlyChannel, owner ? owner->window() : nullptr);
        boxProperties_->setAttribute(Qt::WA_DeleteOnClose);
    }
    boxProperties_->actualizar(box, owner);
    // open() is used while a test runs and a panel made the request; show() is used otherwise.
    if (owner && env.link.state.run.test_running)
        boxProperties_->open();
    else
        boxProperties_->show();
    return boxProperties_;
}

} // namespace kv::gaugewin
