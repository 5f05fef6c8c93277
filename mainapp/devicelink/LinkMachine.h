// Whether a brake controller answers on the open link and whether it should
// stream: the link states (0 disconnected, 1 probing, 3 idle, 4 streaming),
// the connect handshake as a clock-driven sequence of steps, and the
// watchdog duties of the run timer. Never waits: `poll()` performs the steps
// that fell due on the monotonic clock, and `hooks.schedule` asks the owner
// to call it again.
#pragma once

#include "CommandGate.h"
#include "DeviceLinkState.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace kv::common
{
class App;
}

namespace kv::devicelink
{

class DeviceLink;

struct LinkMachineHooks {
    // The status-bar panel "connect": picture and text.
    enum class Picture { Disconnected, Connecting, Connected };
    std::function<void(Picture picture, const QString &text)> ShowConnection;
    // The progress window.
    std::function<void()> ShowConnecting;
    std::function<void()> CloseConnecting;
    std::function<void()> ConnectingTimeout; // its background turns red
    // The Connections menu's "Reconnect" check mark.
    std::function<bool()> reconnectChecked;
    std::function<bool(int port, bool noMessage)> AbrirPuerto;
    // The run timer: started by a request to be connected, ticked at the end
    // of a handshake.
    std::function<void()> EnableRunTimer;
    std::function<void()> RunTimerTick;
    // Call poll() again in `ms`.
    std::function<void(int ms)> schedule;
    // Windows refreshed at the end of a handshake (and, forced, the PID
    // monitor's boxes after a link loss).
    std::function<void()> UpdateKVxEnables;
    std::function<void()> PIDMonitorChannels;
    // The tick's duties of other parts: popup, auxiliary state, relay
    // timers, grid buttons (before); alarms (after).
    std::function<void()> TickDuties;
    std::function<void()> CheckAlarms;
};

class LinkMachine
{
public:
    static constexpr std::int64_t kProbeSpacingMs = 1500;
    static constexpr std::int64_t kLinkDeadlineMs = kLinkSilenceMs;
    static constexpr std::int64_t kReconnectMs = 5000;
    static constexpr int kIdentityRounds = 101;
    static constexpr int kRoundMs = 200;

    LinkMachine(kv::common::App &app, DeviceLink &link);

    LinkMachineHooks hooks;
    bool connect_details = false; // keep the progress window open at the end

    void SetLinkState(int request);
    void ConnectSequence();
    void LinkTimeout();
    void ActualizaImgConexion(bool flag);
    // The link's part of the run timer's tick.
    void tmrRun_Timer();
    // A byte other than 0 and 255 arrived (from the receiver).
    void LinkByte(std::int64_t ms);
    // Performs the handshake steps that are due.
    void poll();

    bool handshakeRunning() const { return phase_ != Phase::Idle; }
    bool liveConsumer() const;
    // The status text of the "connect" panel.
    QString connectionText() const;

    std::int16_t probe_tries = 3;
    std::int64_t probe_deadline = 0; // monotonic ms
    std::int64_t reconnect_time = 0;

private:
    enum class Phase { Idle, Identity, TimeoutPause, AfterChannels, AfterVersion, Inquiry };

    void send(const char *letter, Sender sender);
    void progress(int item, const QString &text);
    void closeProgress();
    void identityWaited(bool timedOut);
    void askChannels();
    void inquiry(int attempt);
    void finishHandshake();
    // The controller that sends no frame answered the handshake: what it is
    // owed goes out.
    void controllerAnswered();
    void waitFor(Phase phase, int ms);

    kv::common::App &app_;
    DeviceLink &link_;
    Phase phase_ = Phase::Idle;
    std::int64_t phaseStart_ = 0;
    std::int64_t due_ = 0;
    int attempt_ = 0;
    bool deferred_ = false;
    // The bytes received when the handshake asked for the channel list:
    // its answer comes after them, whatever its arrival says.
    std::uint64_t channelsAsked_ = 0;
    // A byte received after the channel request: the answer.
    bool answeredChannels() const;
};

} // namespace kv::devicelink
