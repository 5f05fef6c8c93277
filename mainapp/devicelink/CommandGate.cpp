#include "CommandGate.h"

#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <algorithm>
#include <initializer_list>

namespace kv::devicelink
{

using namespace kv::chart;

namespace
{

// What the bench is doing; more than one may hold.
enum class Bench : unsigned {
    Closing = 1u << 0,  // the program closes
    Transfer = 1u << 1, // a table transfer runs
    Lost = 1u << 2,     // the link is lost
    Held = 1u << 3,     // back after a loss, the operator has not acted
    Sequence = 1u << 4, // a sequence runs
};

// What a command does to the bench.
enum Act : unsigned {
    Halt = 1u << 0,         // the letter "S": the stream stops
    Letter = 1u << 1,       // any other letter
    ThrottleOff = 1u << 2,  // a throttle to 0
    ThrottleDown = 1u << 3, // a throttle lowered, still open
    RelaysOff = 1u << 4,    // relays off, none on
    ProtectOff = 1u << 5,   // protected mode off
    Drive = 1u << 6,        // mode, set points, a throttle up, relays on
    Param = 1u << 7,        // any other parameter
    AtRest = 1u << 8,       // a window's throttle 0 to a throttle at rest
    Keys = ThrottleOff | ThrottleDown | RelaysOff | ProtectOff | Drive | Param | AtRest,
    Rest = ThrottleOff | ThrottleDown | RelaysOff | ProtectOff | AtRest,
    Closing = Halt | Rest,
    AnyAct = Halt | Letter | Keys,
};

constexpr unsigned from(std::initializer_list<Sender> senders)
{
    unsigned set = 0;
    for (const Sender s : senders)
        set |= 1u << unsigned(s);
    return set;
}
constexpr unsigned AnySender = ~0u;

enum class Why { None, Transfer, Lost, Sequence };

struct Rule {
    Bench bench;
    unsigned senders;
    unsigned acts;
    CommandGate::Verdict verdict;
    Why why = Why::None;
};

using V = CommandGate::Verdict;
using S = Sender;

// The gate's verdicts: the first rule that names what the bench is doing,
// the sender and the act decides; none, and the command goes out.
constexpr Rule kRules[] = {
    // A table transfer: only what the bench needs at once ends it, also as
    // the program closes; a window's 0 to a throttle at rest needs nothing.
    {Bench::Transfer, from({S::Transfer}), AnyAct, V::Send},
    {Bench::Transfer, AnySender, AtRest, V::Drop},
    {Bench::Transfer, AnySender, ThrottleOff, V::EndTransfer},
    {Bench::Transfer, from({S::Alarm}), AnyAct, V::EndTransfer},
    {Bench::Transfer, from({S::Stop}), Halt, V::EndTransfer},
    // The program closes: the ends of what runs and what closes the bench.
    {Bench::Closing, AnySender, Closing, V::Send},
    {Bench::Closing, from({S::Alarm, S::Stop, S::Stream, S::Sequence, S::Transfer}), AnyAct,
     V::Send},
    {Bench::Closing, AnySender, AnyAct, V::Drop},
    // The rest of a transfer: what can wait for its end waits.
    {Bench::Transfer, from({S::Handshake, S::Panel, S::Ratio}), AnyAct, V::Drop},
    {Bench::Transfer, AnySender, Halt | RelaysOff, V::Wait},
    {Bench::Transfer, from({S::Automatic}), AnyAct, V::Wait},
    {Bench::Transfer, from({S::Operator}), Letter, V::Wait},
    {Bench::Transfer, from({S::Stream}), AnyAct, V::Drop},
    {Bench::Transfer, AnySender, AnyAct, V::Refuse, Why::Transfer},
    // The link lost: the handshake's and the stream's letters and the
    // stop's "S" go out; what closes and an alarm's action are owed, and a
    // window's 0 to a throttle at rest owes nothing.
    {Bench::Lost, from({S::Handshake, S::Stream}), Halt | Letter, V::Send},
    {Bench::Lost, AnySender, AtRest, V::Drop},
    {Bench::Lost, AnySender, Halt, V::Send},
    {Bench::Lost, AnySender, Rest, V::Owe},
    {Bench::Lost, from({S::Alarm}), Keys, V::Owe},
    {Bench::Lost, from({S::Operator}), AnyAct, V::Refuse, Why::Lost},
    {Bench::Lost, AnySender, AnyAct, V::Drop},
    // Back after a loss: nothing the program drove resumes until the
    // operator acts.
    {Bench::Held, AnySender, Closing, V::Send},
    {Bench::Held, from({S::Alarm, S::Operator, S::Arming, S::Transfer}), AnyAct, V::Send},
    {Bench::Held, AnySender, Keys, V::Drop},
    // A sequence owns the bench: arming and the panel send it nothing.
    {Bench::Sequence, from({S::Arming, S::Panel}), Drive, V::Refuse, Why::Sequence},
};

QString reason(Why why)
{
    switch (why) {
    case Why::Transfer:
        return QStringLiteral("A table transfer is running: nothing else goes to the "
                              "controller until it ends.");
    case Why::Lost:
        return QStringLiteral("The link to the controller is lost: nothing is sent until it "
                              "is back.");
    case Why::Sequence:
        return QStringLiteral("A sequence is running: arming and starting send it no brake "
                              "mode or set point.");
    case Why::None:
        break;
    }
    return {};
}

} // namespace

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

CommandGate::Verdict CommandGate::judge(std::optional<std::int16_t> key, float value,
                                        const QString &letters, bool transferRunning)
{
    if (shut_)
        return Verdict::Drop;
    // A closing difference owed since the loss goes out as it was taken.
    if (key && sender_ == Sender::Stop) {
        const auto owed = std::find(paying_.begin(), paying_.end(), BenchState::Write{*key, value});
        if (owed != paying_.end()) {
            paying_.erase(owed);
            return Verdict::Send;
        }
    }
    // The stop's and an alarm's throttle 0 always goes out: only another
    // sender's 0 to a throttle that neither the program's writes nor the
    // controller's report hold open is at rest.
    const bool closer = sender_ == Sender::Stop || sender_ == Sender::Alarm;
    const Act act = !key                          ? (letters.startsWith(u'S') ? Halt : Letter)
                    : !bench_.Closes(*key, value) ? (DrivesTheBench(*key) ? Drive : Param)
                    : *key == CTRL_SECURE_MODE    ? ProtectOff
                    : !bench_.IsThrottle(*key)    ? RelaysOff
                    : value > 0                   ? ThrottleDown
                    : closer || bench_.Open(*key) ? ThrottleOff
                                                  : AtRest;
    const auto doing = [](bool holds, Bench b) { return holds ? unsigned(b) : 0u; };
    const unsigned bench = doing(closed_, Bench::Closing) |
                           doing(transferRunning, Bench::Transfer) | doing(lost_, Bench::Lost) |
                           doing(held_, Bench::Held) |
                           doing(state_.windows.seq_running, Bench::Sequence);
    const unsigned sender = 1u << unsigned(sender_);
    for (const Rule &r : kRules) {
        if ((unsigned(r.bench) & bench) == 0 || (r.senders & sender) == 0 || (r.acts & act) == 0)
            continue;
        if (r.verdict == Verdict::Refuse) {
            refusal_ = reason(r.why);
            refusedUnderSequence_ = refusedUnderSequence_ || r.why == Why::Sequence;
        }
        return r.verdict;
    }
    return Verdict::Send;
}

void CommandGate::Sent(std::int16_t key, float value)
{
    const bool mustArrive = bench_.Closes(key, value) || sender_ == Sender::Alarm;
    bench_.Sent(key, value, kv::platform::nowMs(), mustArrive);
}

void CommandGate::LinkLost(std::int64_t lastByteMs)
{
    if (lost_)
        return;
    lost_ = true;
    held_ = true;
    paying_.clear();
    bench_.Lost(lastByteMs);
    // A run or a sequence the loss ended is owed a closed throttle, even
    // where the bench, not the program, opened it.
    if (state_.run.test_running || state_.windows.seq_running)
        bench_.MustClose(CTRL_THR1);
}

std::vector<BenchState::Write> CommandGate::Reported(const BenchState::Report &reported)
{
    if (!std::exchange(awaitingReport_, false))
        return {};
    paying_ = bench_.ClosingDifferences(reported);
    return paying_;
}

bool CommandGate::OperatorActs()
{
    if (lost_)
        return false;
    return std::exchange(held_, false);
}

} // namespace kv::devicelink
