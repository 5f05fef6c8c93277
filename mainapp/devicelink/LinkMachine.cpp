#include "LinkMachine.h"

#include "DeviceLink.h"

#include "mainapp/common/App.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

namespace kv::devicelink
{

using kv::common::runHook;
using kv::platform::nowMs;

namespace
{

constexpr int kAfterChannelsMs = 100;
constexpr int kAfterCommandMs = 200;
constexpr int kTimeoutPauseMs = 1000;
constexpr int kInquiries = 3;
constexpr int kResendCheckMs = 10;

} // namespace

LinkMachine::LinkMachine(kv::common::App &app, DeviceLink &link) : app_(app), link_(link) {}

bool LinkMachine::liveConsumer() const
{
    const WindowFlags &w = link_.state.windows;
    return link_.state.run.test_running || w.seq_running || w.frmSequencer_open ||
           w.frmOnLine_open || w.frmLoadCell_open || w.frmPIDMonitor_open || w.frmRatio_open ||
           w.gauges_open || w.frmThrottle_open;
}

void LinkMachine::send(const char *letter, Sender sender)
{
    const auto by = link_.sentBy(sender);
    link_.SendLetters(QString::fromLatin1(letter));
}

void LinkMachine::progress(int item, const QString &text)
{
    if (link_.state.windows.frmConnecting_open && link_.hooks.ConnectingUpdate)
        link_.hooks.ConnectingUpdate(item, text);
}

void LinkMachine::closeProgress()
{
    if (link_.state.windows.frmConnecting_open)
        runHook(hooks.CloseConnecting);
}

void LinkMachine::SetLinkState(int request)
{
    LinkFlags &l = link_.state.link;
    if (request == 1 && probe_tries == 0)
        request = 2;
    if (request == 0) {
        // The controller's identity stays until another one reports.
        probe_tries = 3;
    } else if (request == 1) {
        if (l.link_state < 3 && probe_tries > 0) {
            send("S", Sender::Handshake);
            probe_deadline = nowMs() + kProbeSpacingMs;
            --probe_tries;
        }
    } else if (request == 2) {
        runHook(hooks.EnableRunTimer);
        if (liveConsumer()) {
            request = 4;
            if (l.link_state != 4) {
                send("R", Sender::Stream);
                link_.StreamAsked();
            }
        } else {
            request = 3;
            if (l.link_state != 3)
                send("S", Sender::Stream);
        }
    }
    const int old = l.link_state;
    l.link_state = static_cast<std::int16_t>(request);
    if (old == 1 && request > 1)
        ActualizaImgConexion(true);
    progress(9, {});
}

QString LinkMachine::connectionText() const
{
    const kv::common::SettingsState &cfg = app_.cfg;
    if (link_.state.link.connected == 0)
        return app_.lang_text(173);
    QString model = QStringLiteral(" (KV?)");
    if (cfg.device_model > 0) {
        model = QStringLiteral(" (KV") + QString::number(cfg.device_model);
        if (cfg.device_model == 1)
            model += QStringLiteral(" v") + QString::number(cfg.firmware_ver);
        model += QLatin1Char(')');
    }
    // 469 is the connecting window's "Connecting"; 460 names the raw values.
    return app_.lang_text(link_.state.link.link_state >= 3 ? 172 : 469) + model;
}

void LinkMachine::ActualizaImgConexion(bool flag)
{
    LinkFlags &l = link_.state.link;
    l.connected = flag ? -1 : 0;
    if (flag && l.link_state == 0 && nowMs() > probe_deadline)
        SetLinkState(1);
    if (!hooks.ShowConnection)
        return;
    using P = LinkMachineHooks::Picture;
    const P picture = l.connected == 0 ? P::Disconnected
                      : l.link_state >= 3 ? P::Connected
                                          : P::Connecting;
    hooks.ShowConnection(picture, connectionText());
}

void LinkMachine::LinkTimeout()
{
    LinkFlags &l = link_.state.link;
    const std::int64_t now = nowMs();
    // A probing link whose probes are spent unanswered is lost as well.
    const bool probesSpent = l.link_state == 1 && probe_tries == 0 && now > probe_deadline;
    if (now <= link_.state.link.link_deadline || (l.link_state == 1 && !probesSpent))
        return;
    closeProgress();
    // From here on nothing but the handshake goes out: what the run's end
    // would send is owed until the controller is back.
    if (l.connected != 0)
        link_.LinkLost();
    if (link_.hooks.LinkLost)
        link_.hooks.LinkLost(link_.decoder.arrivalMs());
    SetLinkState(0);
    ActualizaImgConexion(false);
    LiveValues &live = link_.state.live;
    live.roller_rpm = live.roller_measured = 0;
    live.ch_value.fill(0);
    live.ch_raw.fill(-1);
    const WindowFlags &w = link_.state.windows;
    if (w.gauges_open)
        runHook(link_.hooks.UpdateGauges);
    if (w.frmPIDMonitor_open)
        runHook(hooks.PIDMonitorChannels);
    link_.BroadcastAllParams();
    link_.state.link.link_deadline = now + kLinkDeadlineMs;
}

void LinkMachine::LinkByte(std::int64_t ms)
{
    LinkFlags &l = link_.state.link;
    if (l.connected == 0 && !handshakeRunning()) {
        // Not before the deadline: the handshake waits for it.
        if (ms > link_.state.link.link_deadline)
            ConnectSequence();
        else if (!deferred_) {
            deferred_ = true;
            if (hooks.schedule)
                hooks.schedule(int(link_.state.link.link_deadline - ms + 1));
        }
    }
    if (l.link_state == 1 && ms > probe_deadline)
        SetLinkState(1);
    // A controller that sends no frame at the handshake has answered it with
    // its first byte after the "C", however late that came.
    if (l.connected != 0 && !handshakeRunning() && app_.cfg.device_model < 4 &&
        link_.gate.awaitingReport() && answeredChannels())
        controllerAnswered();
}

bool LinkMachine::answeredChannels() const
{
    return link_.lastBytePlace() > channelsAsked_;
}

void LinkMachine::controllerAnswered()
{
    link_.ControllerReported(false);
    if (!link_.gate.held())
        link_.PayUnreportedOwed();
}

void LinkMachine::ConnectSequence()
{
    deferred_ = false;
    link_.state.params.config_tries = 0;
    link_.state.params.bad_frame_tries = 0;
    if (!link_.state.windows.frmAutoComms_open) {
        ActualizaImgConexion(true);
        if (app_.cfg.disable_connection_window == 0)
            runHook(hooks.ShowConnecting);
    }
    link_.LoadOwed();
    link_.HandshakeBegins();
    phase_ = Phase::Identity;
    phaseStart_ = nowMs();
    due_ = phaseStart_;
    poll();
}

void LinkMachine::waitFor(Phase phase, int ms)
{
    phase_ = phase;
    due_ = nowMs() + ms;
    if (hooks.schedule)
        hooks.schedule(ms);
}

void LinkMachine::poll()
{
    const std::int64_t now = nowMs();
    if (phase_ == Phase::Idle) {
        if (deferred_ && now > link_.state.link.link_deadline && link_.state.link.connected == 0)
            ConnectSequence();
        return;
    }
    if (phase_ == Phase::Identity) {
        const kv::common::SettingsState &cfg = app_.cfg;
        const std::int64_t waited = now - phaseStart_;
        if (cfg.device_model > 0 && cfg.firmware_ver > 0)
            identityWaited(waited >= std::int64_t(kIdentityRounds - 1) * kRoundMs);
        else if (waited >= std::int64_t(kIdentityRounds) * kRoundMs)
            identityWaited(true);
        else if (hooks.schedule)
            hooks.schedule(kRoundMs);
        return;
    }
    if (link_.resendSteps.busy() || link_.teethSetUp.busy()) {
        // Parameters being resent (the teeth set-up first) and the request
        // after them go out before the handshake's next command.
        if (hooks.schedule)
            hooks.schedule(kResendCheckMs);
        return;
    }
    if (now < due_)
        return;
    switch (phase_) {
    case Phase::TimeoutPause:
        askChannels();
        break;
    case Phase::AfterChannels:
        if (app_.cfg.device_model >= 4) {
            progress(10, QStringLiteral("FW VERSION?"));
            send("V", Sender::Handshake);
            waitFor(Phase::AfterVersion, kAfterCommandMs);
        } else {
            finishHandshake();
        }
        break;
    case Phase::AfterVersion:
        inquiry(1);
        break;
    case Phase::Inquiry:
        if (link_.state.params.config_answered != 0 || attempt_ >= kInquiries)
            finishHandshake();
        else
            inquiry(attempt_ + 1);
        break;
    default:
        break;
    }
}

void LinkMachine::identityWaited(bool timedOut)
{
    if (app_.cfg.device_model <= 4)
        closeProgress();
    if (timedOut) {
        progress(10, QStringLiteral("CONNECT TIMEOUT"));
        if (link_.state.windows.frmConnecting_open)
            runHook(hooks.ConnectingTimeout);
        waitFor(Phase::TimeoutPause, kTimeoutPauseMs);
        return;
    }
    askChannels();
}

void LinkMachine::askChannels()
{
    progress(10, QStringLiteral("Channels?"));
    link_.state.link.chlist_lock = 0;
    channelsAsked_ = link_.bytesReceived();
    send("C", Sender::Handshake);
    waitFor(Phase::AfterChannels, kAfterChannelsMs);
}

void LinkMachine::inquiry(int attempt)
{
    attempt_ = attempt;
    progress(10, QStringLiteral("InquiryConfig (") + QString::number(attempt) + QLatin1Char(')'));
    link_.InquiryConfig();
    waitFor(Phase::Inquiry, kAfterCommandMs);
}

void LinkMachine::finishHandshake()
{
    phase_ = Phase::Idle;
    link_.state.link.link_deadline = nowMs() + kLinkDeadlineMs;
    // Nothing owed goes into a silence: a controller that sends no frame at
    // the handshake reports by answering it (a byte later than this is taken
    // as it comes); one that does, by its frame. The hold stays until the
    // operator acts.
    link_.gate.HandshakeEnded();
    if (app_.cfg.device_model < 4 && answeredChannels())
        controllerAnswered();
    SetLinkState(2);
    if (connect_details)
        progress(10, QStringLiteral("(End)"));
    else
        closeProgress();
    link_.decoder.shared.bytes_arrived = -1;
    const WindowFlags &w = link_.state.windows;
    if (w.gauges_open) {
        // The panel shows the controller again; it drives nothing by it.
        const auto by = link_.sentBy(Sender::Panel);
        runHook(hooks.UpdateKVxEnables);
    }
    if (w.frmPIDMonitor_open) {
        runHook(hooks.PIDMonitorChannels);
        link_.BroadcastAllParams();
    }
    runHook(hooks.RunTimerTick);
}

void LinkMachine::tmrRun_Timer()
{
    // The closed program watches no link.
    if (link_.gate.shut())
        return;
    runHook(hooks.TickDuties);
    LinkFlags &l = link_.state.link;
    std::int16_t &arrived = link_.decoder.shared.bytes_arrived;
    const std::int64_t now = nowMs();
    if (l.connected == 0 && hooks.reconnectChecked && hooks.reconnectChecked()) {
        // The port detection owns the port while it probes.
        if (link_.state.windows.frmAutoComms_open)
            return;
        if (reconnect_time == 0) {
            reconnect_time = now + kReconnectMs;
        } else if (now > reconnect_time) {
            reconnect_time = now + kReconnectMs;
            if (hooks.AbrirPuerto)
                hooks.AbrirPuerto(app_.cfg.main_comm, true);
        }
        return;
    }
    // The silence is the controller's, judged on the bytes' arrivals, never
    // on when this tick came: only once every byte that arrived was taken
    // (the system's buffer included) and the last came longer ago than the
    // limit. A tick before the reader moved what waited judges nothing.
    if (!link_.state.windows.frmAutoComms_open)
        link_.Oncom();
    const bool silent = link_.ControllerSilent();
    if (silent && l.link_state == 4 && l.connected != 0)
        LinkTimeout();
    const bool tool = link_.state.windows.tool_window_open;
    if (link_.state.run.test_running || l.link_state == 4) {
        if (!tool)
            send("R", Sender::Stream);
    } else if (!tool) {
        if (arrived != 0) {
            if (!link_.state.windows.frmAutoComms_open)
                ActualizaImgConexion(true);
        } else if (silent && l.connected != 0) {
            LinkTimeout();
        }
    }
    arrived = 0;
    runHook(hooks.CheckAlarms);
}

} // namespace kv::devicelink
