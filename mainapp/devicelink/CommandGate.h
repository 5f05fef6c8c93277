// The one way out to the controller. Every command names who sends it, and
// the gate, knowing what the bench is doing (idle, armed, recording, a
// sequence running, a table transfer running, the link lost or back after a
// loss), lets it out, keeps it until a transfer ends, or drops it, saying
// why when someone is there to be told.
#pragma once

#include "DeviceLinkState.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace kv::devicelink
{

enum class Sender {
    Operator,  // a value typed, a key or a button pressed (the default)
    Handshake, // the connect handshake's letters and its parameter resend
    Stream,    // the stream's start, stop and keep-alive ("R", "S")
    Arming,    // arming and starting a test, with the panel it opens
    Panel,     // the set-up panel's own set points as it refreshes
    Sequence,  // sequencer phases, playback and the step test
    Ratio,     // the measured ratio
    Stop,      // the end of a run: the throttle closes, the brake takes over
    Automatic, // alarm actions and relay timers
    Transfer,  // a table transfer's own frames
};

class CommandGate
{
public:
    enum class Verdict {
        Send,
        Drop,   // not sent, nobody to tell
        Refuse, // not sent; `refusal()` says why
        Wait,   // sent once the table transfer has ended
    };

    explicit CommandGate(const DeviceLinkState &state) : state_(state) {}

    // Who sends while it lives (scopes nest).
    class SentBy
    {
    public:
        SentBy(CommandGate &gate, Sender sender) : gate_(gate), was_(gate.sender_)
        {
            gate.sender_ = sender;
        }
        ~SentBy() { gate_.sender_ = was_; }
        SentBy(const SentBy &) = delete;
        SentBy &operator=(const SentBy &) = delete;

    private:
        CommandGate &gate_;
        Sender was_;
    };

    Sender sender() const { return sender_; }

    // A parameter write (`key` given) or a letter command (none).
    Verdict judge(std::optional<std::int16_t> key, float value, bool transferRunning);
    QString refusal() const { return refusal_; }

    // The controller fell silent after it had answered: nothing but the
    // handshake goes out until it is back, and what the program drove is
    // owed a closed throttle.
    void LinkLost();
    // The handshake after a loss has ended. True once: the closed throttle
    // is owed and goes out first.
    bool LinkBack();
    // True from a loss until the operator arms, starts or changes a value:
    // nothing the program drove is resumed.
    bool held() const { return held_; }
    // The operator acts: the hold ends. True when it was on.
    bool OperatorActs();
    // The handshake found the controller's parameters differ while held.
    void ResendWithheld() { resendWithheld_ = true; }
    bool TakeWithheldResend() { return std::exchange(resendWithheld_, false); }

    // Arming's or the panel's set points were refused under a sequence:
    // owed to a run armed under it. True once.
    bool TakeRefusedUnderSequence() { return std::exchange(refusedUnderSequence_, false); }

    // The keys that drive the bench: its mode, set points, throttle, relays.
    static bool DrivesTheBench(std::int16_t key);

private:
    Verdict refuse(const QString &text);

    const DeviceLinkState &state_;
    Sender sender_ = Sender::Operator;
    bool lost_ = false;
    bool held_ = false;
    bool throttleOwed_ = false;
    bool resendWithheld_ = false;
    bool refusedUnderSequence_ = false;
    QString refusal_;
};

} // namespace kv::devicelink
