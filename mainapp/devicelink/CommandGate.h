// The one way out to the controller. Every command names who sends it, and
// the gate, knowing what the bench is doing (idle, a sequence running, a
// table transfer running, the link lost or back after a loss, the program
// closing) and what the command does to the bench's outputs, lets it out,
// keeps it until a transfer ends, takes it to be sent once the link is back,
// or drops it, saying why when someone is there to be told. What brings an
// output towards rest (a throttle down, relays off, the stop's "S") and an
// alarm's action always go through: during a transfer only what the bench
// needs at once ends it, and what a lost link cannot carry is owed until it
// is back.
#pragma once

#include "BenchState.h"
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
    Stop,      // the end of a run or of the program: the throttle closes, the stream stops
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
        Owe,         // taken, and sent once the lost link is back
    };

    explicit CommandGate(const DeviceLinkState &state) : state_(state) {}

    // The command goes to the controller now.
    static bool GoesOut(Verdict v) { return v == Verdict::Send || v == Verdict::EndTransfer; }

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
    // A parameter write judged Send or EndTransfer went out; one judged Owe
    // was taken.
    void Sent(std::int16_t key, float value);
    void Owed(std::int16_t key, float value) { bench_.Set(key, value); }
    QString refusal() const { return refusal_; }
    // The throttle may be open on the bench: what F9, the close and every
    // rule that asks whether the throttle is open read.
    bool ThrottleOpen(std::int16_t key) const { return bench_.Open(key); }
    // The controller reports a throttle (its item, or its parameter frame
    // less what was written since the frame was asked for).
    void ThrottleReported(std::int16_t key, float value) { bench_.Reports(key, value); }
    // Protected mode off went out where the controller may not have heard
    // it (a transfer a loss cut): the close owes it.
    bool ProtectedOffOwed() const { return bench_.OwesProtectedOff(); }

    // The controller fell silent after it had answered, its last byte at
    // `lastByteMs`: nothing but the handshake goes out until it is back,
    // what the program drove is owed a closed throttle, and a closing write
    // made since is not known to have arrived.
    void LinkLost(std::int64_t lastByteMs);
    // A handshake begins: the controller's first report after it is
    // compared with what is set.
    void HandshakeBegins() { awaitingReport_ = true; }
    // The handshake has ended, answered or not: commands go out again, the
    // hold stays, and what is owed waits for the controller's report.
    void HandshakeEnded() { lost_ = false; }
    // True from a loss until the handshake after it has ended.
    bool lost() const { return lost_; }
    // From a handshake's start until the controller reports after it.
    bool awaitingReport() const { return awaitingReport_; }
    // The controller's report after a handshake (its parameter frame, or
    // its answer where it sends none): each output's closing difference,
    // once, throttles first, to go out as the stop's own; none when no
    // handshake waits for a report. The hold stays.
    std::vector<BenchState::Write> Reported(const BenchState::Report &reported);
    // True from a loss until the operator arms, starts or changes a value
    // after the return: nothing the program drove is resumed.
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
    bool closing() const { return closed_; }
    // The close's last "S" has gone: from here nothing goes out at all.
    void Shut() { shut_ = true; }
    bool shut() const { return shut_; }

    // The keys that drive the bench: its mode, set points, throttle, relays.
    static bool DrivesTheBench(std::int16_t key);

private:
    const DeviceLinkState &state_;
    BenchState bench_;
    Sender sender_ = Sender::Unnamed;
    bool lost_ = false;
    bool held_ = false;
    bool closed_ = false;
    bool shut_ = false;
    bool awaitingReport_ = false;
    // The closing differences on their way out after a return.
    std::vector<BenchState::Write> paying_;
    bool resendWithheld_ = false;
    bool refusedUnderSequence_ = false;
    QString refusal_;
};

} // namespace kv::devicelink
