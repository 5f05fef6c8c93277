// What goes out to the controller: every command passes the gate, which
// sends it, ends a table transfer for it, keeps it until a transfer ends,
// or drops it.
#include "DeviceLink.h"

#include "mainapp/common/App.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <array>

namespace kv::devicelink
{

CommandGate::Verdict DeviceLink::admit(std::optional<std::int16_t> key, float value,
                                       const QString &letters, short len)
{
    const CommandGate::Verdict verdict = gate.judge(key, value, letters, bool(streamOwner));
    switch (verdict) {
    case CommandGate::Verdict::EndTransfer: {
        // However the owner lets go, the transfer was cut.
        const QScopedValueRollback<bool> cutting(cutting_, true);
        if (const auto interrupt = streamInterrupt)
            interrupt();
        ReleaseStream();
    }
        [[fallthrough]];
    case CommandGate::Verdict::Send:
        if (key) {
            gate.Sent(*key, value);
            frameRequests_.Written(*key);
        }
        if (gate.sender() == Sender::Operator)
            OperatorActs();
        break;
    case CommandGate::Verdict::Owe:
        if (key)
            gate.Owed(*key, value);
        break;
    case CommandGate::Verdict::Wait:
        // The latest of a key or a letter stands for all before it.
        std::erase_if(waiting_, [&](const Waiting &w) {
            return w.key == key && (key || w.letters == letters);
        });
        waiting_.push_back({gate.sender(), key, value, letters, len});
        break;
    case CommandGate::Verdict::Refuse:
        if (hooks.CommandRefused)
            hooks.CommandRefused(gate.refusal());
        break;
    case CommandGate::Verdict::Drop:
        break;
    }
    return verdict;
}

std::optional<float> DeviceLink::WaitingValue(std::int16_t key) const
{
    const auto w = std::find_if(waiting_.begin(), waiting_.end(),
                                [key](const Waiting &x) { return x.key == key; });
    return w == waiting_.end() ? std::nullopt : std::optional<float>(w->value);
}

void DeviceLink::CloseBench(bool stop)
{
    const auto by = sentBy(Sender::Stop);
    // Every throttle closes, whatever the bench is believed to hold.
    for (const std::int16_t key : BenchState::kThrottles)
        SendParamValue(key, 0);
    // The end of a transfer a loss cut, which the controller may not have
    // heard.
    if (gate.ProtectedOffOwed())
        SetSecureMode(0);
    if (stop || streamOwner)
        SendLetters(QStringLiteral("S"));
}

bool DeviceLink::SendLetters(const QString &letters, short len)
{
    if (app_.chart == nullptr || !CommandGate::GoesOut(admit(std::nullopt, 0, letters, len)))
        return false;
    app_.chart->PortOutput(letters, len);
    return true;
}

void DeviceLink::ReleaseStream()
{
    if (!streamOwner)
        return;
    streamOwner = nullptr;
    streamInterrupt = nullptr;
    // The stream the transfer held is a gap no row bridges.
    state.period.last_period_ms = -1;
    state.period.periods_dropped = false;
    state.bridge.last_roller_ms = -1;
    cleanPoints_.clear();
    for (const Waiting &w : std::exchange(waiting_, {})) {
        const auto by = sentBy(w.sender);
        if (w.key)
            SendParamValue(*w.key, w.value);
        else
            SendLetters(w.letters, w.len);
    }
    if (hooks.StreamReleased)
        hooks.StreamReleased(cutting_);
}

void DeviceLink::LinkLost()
{
    const std::int64_t lastByteMs = decoder.shared.last_byte_ms;
    // A transfer the silence cut ends first; its end, like every closing
    // write made since the controller's last byte, is owed.
    if (const auto lost = transferLost) {
        const QScopedValueRollback<bool> cutting(cutting_, true);
        lost(lastByteMs);
    }
    gate.LinkLost(lastByteMs);
}

void DeviceLink::HandshakeBegins()
{
    gate.HandshakeBegins();
    frameRequests_.Forget();
}

void DeviceLink::ControllerReported(bool frame)
{
    const auto reported = [this, frame](std::int16_t key) -> std::optional<float> {
        if (!frame || app_.chart == nullptr)
            return std::nullopt;
        const float value = app_.chart->ReadConfig(kv::chart::CFG_TEMP_VALUE, key);
        return value > kNoValue ? std::optional(value) : std::nullopt;
    };
    const auto by = sentBy(Sender::Stop);
    for (const BenchState::Write &w : gate.Reported(reported))
        SendParamValue(w.key, w.value);
}

void DeviceLink::OperatorActs()
{
    if (!gate.OperatorActs() || !gate.TakeWithheldResend() || app_.chart == nullptr)
        return;
    std::int16_t onlyDiffs = -1;
    const auto by = sentBy(Sender::Handshake);
    ResendConfig(onlyDiffs, [](std::int16_t key) { return !CommandGate::DrivesTheBench(key); });
}

void DeviceLink::withholdResend()
{
    using namespace kv::chart;
    logLine({});
    logLine(QStringLiteral("Resend withheld: the link is back after a loss"));
    connecting(7, QStringLiteral("OK"));
    gate.ResendWithheld();
    // The program's parameters stay its own: the frame closes unadopted, and
    // the controller's values stay as reported, to be brought to the
    // program's when the operator acts. Its mode and set points, which are
    // never resumed, are what the bench runs: those the program takes.
    KVView38 &chart = *app_.chart;
    std::array<float, CTRL_MAX_KEY - CTRL_MIN_KEY + 1> reported{};
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key)
        reported[std::size_t(key - CTRL_MIN_KEY)] = chart.ReadConfig(CFG_TEMP_VALUE, key);
    chart.SetConfig(CFG_END_OF_FRAME_NOK, 0, 0);
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key) {
        const float value = reported[std::size_t(key - CTRL_MIN_KEY)];
        chart.SetConfig(CFG_TEMP_VALUE, key, value);
        if (CommandGate::DrivesTheBench(key) && value > kNoValue)
            SetParamLocal(key, value);
    }
    state.params.config_answered = -1;
}

} // namespace kv::devicelink
