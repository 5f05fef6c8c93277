// The one way out to the controller. Every command names who sends it, and
// the gate, knowing what the bench is doing (idle, armed, recording, a
// sequence running, a table transfer running, the link lost or back after a
// loss, the program closing), lets it out, keeps it until a transfer ends,
// or drops it, saying why when someone is there to be told. A command that
// closes something (the throttle to 0, a relay off, the stop's "S") and an
// alarm's action always go out: a transfer is ended for them, and what a
// lost link cannot carry is owed until it is back.
#pragma once

#include "DeviceLinkState.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kv::devicelink
{

enum class Sender {
    Unnamed,   // nobody said: never taken for the operator
    Operator,  // a value typed, a key or a button pressed
    Handshake, // the connect handshake's letters and its parameter resend
    Stream,    // the stream's start, stop and keep-alive ("R", "S")
    Arming,    // arming and starting a test, with the panel it opens
    Panel,     // the set-up panel's own set points as it refreshes
    Sequence,  // sequencer phases, playback and the step test
    Ratio,     // the measured ratio
    Stop,      // the end of a run: the throttle closes, the brake takes over
    Automatic, // relay timers and the alarms' record request
    Alarm,     // an alarm's action
    Transfer,  // a table transfer's own frames
};

class CommandGate
{
public:
    enum class Verdict {
        Send,
        Drop,        // not sent, nobody to tell
        Refuse,      // not sent; `refusal()` says why
        Wait,        // sent once the table transfer has ended
        EndTransfer, // the table transfer ends first, then it is sent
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
    Verdict judge(std::optional<std::int16_t> key, float value, const QString &letters,
                  bool transferRunning);
    // A command judged Send went out.
    void Sent(std::optional<std::int16_t> key, float value);
    // The command closes something: the throttle to 0, a relay off that
    // was sent on, the stop's "S".
    bool Closes(std::optional<std::int16_t> key, float value, const QString &letters) const;
    QString refusal() const { return refusal_; }

    // The controller fell silent after it had answered: nothing but the
    // handshake goes out until it is back, and what the program drove is
    // owed a closed throttle.
    void LinkLost();
    // A closing command or an alarm's action the lost link could not carry.
    struct Owed {
        Sender sender;
        std::int16_t key;
        float value;
    };
    // The handshake after a loss has ended: what is owed, once, the closed
    // throttle first.
    std::vector<Owed> LinkBack();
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

    // The program closes: only the ends of what runs, the stream's stop and
    // what closes the bench go out, so no field that loses its focus as its
    // window goes sends anything after the close's last "S".
    void Close() { closed_ = true; }
    // The close was cancelled.
    void Reopen() { closed_ = false; }

    // The keys that drive the bench: its mode, set points, throttle, relays.
    static bool DrivesTheBench(std::int16_t key);

private:
    Verdict refuse(const QString &text);
    void owe(Sender sender, std::int16_t key, float value);

    const DeviceLinkState &state_;
    Sender sender_ = Sender::Unnamed;
    bool lost_ = false;
    bool held_ = false;
    bool closed_ = false;
    // The last throttle and relay mask that went out (-1: none yet).
    float lastThrottle_ = 0;
    int lastRelays_ = -1;
    std::vector<Owed> owed_;
    bool resendWithheld_ = false;
    bool refusedUnderSequence_ = false;
    QString refusal_;
};

} // namespace kv::devicelink
