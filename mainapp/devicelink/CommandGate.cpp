#include "CommandGate.h"

#include "chartcontrol/link/LinkTypes.h"

namespace kv::devicelink
{

using namespace kv::chart;

bool CommandGate::DrivesTheBench(std::int16_t key)
{
    switch (key) {
    case CTRL_MODE:
    case CTRL_PID_REF:
    case CTRL_MIN_RPM:
    case CTRL_MAX_RPM:
    case CTRL_RAMP_RATE:
    case CTRL_BRAKE:
    case CTRL_THR1:
    case CTRL_THR2:
    case CTRL_RELAYS:
        return true;
    default:
        return false;
    }
}

CommandGate::Verdict CommandGate::refuse(const QString &text)
{
    refusal_ = text;
    return Verdict::Refuse;
}

CommandGate::Verdict CommandGate::judge(std::optional<std::int16_t> key, float value,
                                        bool transferRunning)
{
    const bool closesThrottle = key && *key == CTRL_THR1 && value <= 0;
    if (transferRunning) {
        switch (sender_) {
        case Sender::Transfer:
            return Verdict::Send;
        case Sender::Automatic:
            return Verdict::Wait;
        case Sender::Handshake:
        case Sender::Stream:
        case Sender::Panel:
        case Sender::Ratio:
            return Verdict::Drop;
        default:
            return refuse(QStringLiteral("A table transfer is running: nothing else goes to the "
                                         "controller until it ends."));
        }
    }
    if (lost_) {
        if (!key && (sender_ == Sender::Handshake || sender_ == Sender::Stream))
            return Verdict::Send;
        if (closesThrottle) {
            throttleOwed_ = true;
            return Verdict::Drop;
        }
        if (sender_ == Sender::Operator)
            return refuse(QStringLiteral("The link to the controller is lost: nothing is sent "
                                         "until it is back."));
        return Verdict::Drop;
    }
    if (held_ && key && !closesThrottle && sender_ != Sender::Operator &&
        sender_ != Sender::Arming && sender_ != Sender::Transfer)
        return Verdict::Drop;
    if (state_.windows.seq_running && key && DrivesTheBench(*key) &&
        (sender_ == Sender::Arming || sender_ == Sender::Panel)) {
        refusedUnderSequence_ = true;
        return refuse(QStringLiteral("A sequence is running: arming and starting send it no "
                                     "brake mode or set point."));
    }
    return Verdict::Send;
}

void CommandGate::LinkLost()
{
    if (lost_)
        return;
    lost_ = true;
    held_ = true;
    if (state_.run.test_running || state_.windows.seq_running)
        throttleOwed_ = true;
}

bool CommandGate::LinkBack()
{
    lost_ = false;
    return std::exchange(throttleOwed_, false);
}

bool CommandGate::OperatorActs()
{
    if (lost_)
        return false;
    return std::exchange(held_, false);
}

} // namespace kv::devicelink
