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

bool CommandGate::Closes(std::optional<std::int16_t> key, float value, const QString &letters) const
{
    if (!key)
        return letters.startsWith(u'S');
    switch (*key) {
    case CTRL_THR1:
    case CTRL_THR2:
        return value <= 0;
    case CTRL_RELAYS: {
        const int mask = int(value);
        // Only bits cleared: a relay that was on goes off.
        return lastRelays_ >= 0 && mask != lastRelays_ && (mask & ~lastRelays_) == 0;
    }
    default:
        return false;
    }
}

CommandGate::Verdict CommandGate::judge(std::optional<std::int16_t> key, float value,
                                        const QString &letters, bool transferRunning)
{
    const bool closing = Closes(key, value, letters);
    // Goes out whatever the gate holds.
    const bool always = closing || sender_ == Sender::Alarm;
    // Closing, the program ends what runs and stops the stream; the
    // operator's fields and the panel send nothing more.
    if (closed_ && !always && sender_ != Sender::Stop && sender_ != Sender::Stream &&
        sender_ != Sender::Sequence && sender_ != Sender::Transfer)
        return Verdict::Drop;
    if (transferRunning) {
        if (sender_ == Sender::Transfer)
            return Verdict::Send;
        if (always)
            return Verdict::EndTransfer;
        switch (sender_) {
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
        if (!key && (closing || sender_ == Sender::Handshake || sender_ == Sender::Stream))
            return Verdict::Send;
        if (key && always) {
            owe(sender_, *key, value);
            return Verdict::Drop;
        }
        if (sender_ == Sender::Operator)
            return refuse(QStringLiteral("The link to the controller is lost: nothing is sent "
                                         "until it is back."));
        return Verdict::Drop;
    }
    if (held_ && key && !always && sender_ != Sender::Operator && sender_ != Sender::Arming &&
        sender_ != Sender::Transfer)
        return Verdict::Drop;
    if (state_.windows.seq_running && key && DrivesTheBench(*key) &&
        (sender_ == Sender::Arming || sender_ == Sender::Panel)) {
        refusedUnderSequence_ = true;
        return refuse(QStringLiteral("A sequence is running: arming and starting send it no "
                                     "brake mode or set point."));
    }
    return Verdict::Send;
}

void CommandGate::Sent(std::optional<std::int16_t> key, float value)
{
    if (key && *key == CTRL_THR1)
        lastThrottle_ = value;
    else if (key && *key == CTRL_RELAYS)
        lastRelays_ = int(value);
}

void CommandGate::owe(Sender sender, std::int16_t key, float value)
{
    // The latest of a key stands for all before it; the throttle goes first.
    std::erase_if(owed_, [key](const Owed &o) { return o.key == key; });
    const Owed o{sender, key, value};
    if (key == CTRL_THR1)
        owed_.insert(owed_.begin(), o);
    else
        owed_.push_back(o);
}

void CommandGate::LinkLost()
{
    if (lost_)
        return;
    lost_ = true;
    held_ = true;
    // What the program drove, or a throttle left open, is owed a closed one.
    if (state_.run.test_running || state_.windows.seq_running || lastThrottle_ > 0)
        owe(Sender::Stop, CTRL_THR1, 0);
}

std::vector<CommandGate::Owed> CommandGate::LinkBack()
{
    lost_ = false;
    return std::exchange(owed_, {});
}

bool CommandGate::OperatorActs()
{
    if (lost_)
        return false;
    return std::exchange(held_, false);
}

} // namespace kv::devicelink
