// The gate's verdicts by sender, command and what the bench is doing: what
// closes the bench and an alarm's action always go through (during a
// transfer only what the bench needs at once ends it, and a window's
// throttle 0 where the throttle is at rest is none of that, while the
// stop's and an alarm's always are; a lost link owes them); a relay mask is
// judged bit by bit; a sender that names nobody is never taken for the
// operator. A throttle the controller reports open is open.
#include "DeviceLinkFixture.h"

#include "chartcontrol/link/LinkTypes.h"

#include <map>
#include <optional>

namespace kv::devicelink::test
{
namespace
{

using kv::chart::CTRL_PID_REF;
using kv::chart::CTRL_RELAYS;
using kv::chart::CTRL_SECURE_MODE;
using kv::chart::CTRL_THR1;
using kv::chart::CTRL_THR2;
using V = CommandGate::Verdict;

enum class Bench { Idle, Returned, Lost, Transfer, Closed, ClosedInTransfer, ClosedWhileLost };

struct Case {
    const char *what;
    Bench bench;
    Sender sender;
    std::optional<std::int16_t> key;
    float value;
    const char *letters;
    V verdict;
};

const Case kCases[] = {
    {"a set point, nobody named, after a return", Bench::Returned, Sender::Unnamed, CTRL_PID_REF,
     3000, "", V::Drop},
    {"the operator's set point after a return", Bench::Returned, Sender::Operator, CTRL_PID_REF,
     3000, "", V::Send},
    {"a relay timer's off after a return", Bench::Returned, Sender::Automatic, CTRL_RELAYS, 0, "",
     V::Send},
    {"a relay timer's on after a return", Bench::Returned, Sender::Automatic, CTRL_RELAYS, 12, "",
     V::Drop},
    {"an alarm's fan on after a return", Bench::Returned, Sender::Alarm, CTRL_RELAYS, 12, "",
     V::Send},
    {"an alarm's closed throttle after a return", Bench::Returned, Sender::Alarm, CTRL_THR1, 0, "",
     V::Send},
    {"a sequence's closed throttle after a return", Bench::Returned, Sender::Sequence, CTRL_THR1, 0,
     "", V::Send},
    {"a sequence's open throttle after a return", Bench::Returned, Sender::Sequence, CTRL_THR1, 50,
     "", V::Drop},
    {"the handshake's S while lost", Bench::Lost, Sender::Handshake, std::nullopt, 0, "S", V::Send},
    {"the stop's S while lost", Bench::Lost, Sender::Stop, std::nullopt, 0, "S", V::Send},
    {"an alarm's fan on while lost: owed", Bench::Lost, Sender::Alarm, CTRL_RELAYS, 12, "", V::Owe},
    {"the operator's set point while lost", Bench::Lost, Sender::Operator, CTRL_PID_REF, 3000, "",
     V::Refuse},
    {"F9's closed throttle while lost: owed", Bench::Lost, Sender::Operator, CTRL_THR1, 0, "",
     V::Owe},
    {"Fan1 clicked off while lost: owed", Bench::Lost, Sender::Operator, CTRL_RELAYS, 0, "",
     V::Owe},
    {"Fan2 clicked on beside Fan1 while lost", Bench::Lost, Sender::Operator, CTRL_RELAYS, 12, "",
     V::Refuse},
    {"a timer's Fan1 off that switches Fan2 on while lost", Bench::Lost, Sender::Automatic,
     CTRL_RELAYS, 4, "", V::Drop},
    {"the operator's relay off after a return", Bench::Returned, Sender::Operator, CTRL_RELAYS, 0,
     "", V::Send},
    {"a timer's Fan1 off that switches Fan2 on after a return", Bench::Returned, Sender::Automatic,
     CTRL_RELAYS, 4, "", V::Drop},
    {"F9's closed throttle during a transfer", Bench::Transfer, Sender::Operator, CTRL_THR1, 0, "",
     V::EndTransfer},
    {"F9's open throttle during a transfer", Bench::Transfer, Sender::Operator, CTRL_THR1, 100, "",
     V::Refuse},
    {"the stop's S during a transfer", Bench::Transfer, Sender::Stop, std::nullopt, 0, "S",
     V::EndTransfer},
    {"a disarm's S during a transfer", Bench::Transfer, Sender::Stream, std::nullopt, 0, "S",
     V::Wait},
    {"a window's S during a transfer", Bench::Transfer, Sender::Operator, std::nullopt, 0, "S",
     V::Wait},
    {"the stop's closed throttle during a transfer", Bench::Transfer, Sender::Stop, CTRL_THR1, 0,
     "", V::EndTransfer},
    {"an alarm's ignition off during a transfer", Bench::Transfer, Sender::Alarm, CTRL_RELAYS, 0,
     "", V::EndTransfer},
    {"the operator's relay on during a transfer", Bench::Transfer, Sender::Operator, CTRL_RELAYS,
     12, "", V::Refuse},
    {"the keep-alive during a transfer", Bench::Transfer, Sender::Stream, std::nullopt, 0, "R",
     V::Drop},
    {"an alarm's fan on during a transfer", Bench::Transfer, Sender::Alarm, CTRL_RELAYS, 12, "",
     V::EndTransfer},
    {"a relay timer's off during a transfer", Bench::Transfer, Sender::Automatic, CTRL_RELAYS, 0,
     "", V::Wait},
    {"the transfer's own frame", Bench::Transfer, Sender::Transfer, kv::chart::CTRL_BRAKE_TABLE, 7,
     "", V::Send},
    {"a throttle 0 at rest during a transfer", Bench::Transfer, Sender::Operator, CTRL_THR2, 0,
     "", V::Drop},
    {"the stop's throttle 0 at rest during a transfer", Bench::Transfer, Sender::Stop, CTRL_THR2,
     0, "", V::EndTransfer},
    {"an alarm's throttle 0 at rest during a transfer", Bench::Transfer, Sender::Alarm, CTRL_THR2,
     0, "", V::EndTransfer},
    {"the close's throttle 0 at rest during a transfer", Bench::ClosedInTransfer, Sender::Stop,
     CTRL_THR2, 0, "", V::EndTransfer},
    {"a throttle 0 at rest while lost", Bench::Lost, Sender::Operator, CTRL_THR2, 0, "",
     V::Drop},
    {"the stop's throttle 0 at rest while lost: owed", Bench::Lost, Sender::Stop, CTRL_THR2, 0, "",
     V::Owe},
    {"an alarm's throttle 0 at rest while lost: owed", Bench::Lost, Sender::Alarm, CTRL_THR2, 0,
     "", V::Owe},
    {"the close's throttle 0 at rest while lost", Bench::ClosedWhileLost, Sender::Stop, CTRL_THR2,
     0, "", V::Send},
    {"the close's protected mode off while lost", Bench::ClosedWhileLost, Sender::Stop,
     CTRL_SECURE_MODE, 0x5A, "", V::Send},
    {"a throttle 0 at rest on an idle bench", Bench::Idle, Sender::Operator, CTRL_THR2, 0, "",
     V::Send},
    {"a focused field's set point as the program closes", Bench::Closed, Sender::Operator,
     CTRL_PID_REF, 3000, "", V::Drop},
    {"the panel's set point as the program closes", Bench::Closed, Sender::Panel,
     kv::chart::CTRL_MAX_RPM, 9000, "", V::Drop},
    {"the stop's closed throttle as the program closes", Bench::Closed, Sender::Stop, CTRL_THR1, 0,
     "", V::Send},
    {"the close's S", Bench::Closed, Sender::Stream, std::nullopt, 0, "S", V::Send},
    {"the close's S during a transfer", Bench::ClosedInTransfer, Sender::Stop, std::nullopt, 0,
     "S", V::EndTransfer},
    {"the close's closed throttle during a transfer", Bench::ClosedInTransfer, Sender::Stop,
     CTRL_THR1, 0, "", V::EndTransfer},
    {"the transfer's protected mode off as the program closes", Bench::ClosedInTransfer,
     Sender::Transfer, CTRL_SECURE_MODE, 0x5A, "", V::Send},
    {"a focused field's set point as the program closes during a transfer",
     Bench::ClosedInTransfer, Sender::Operator, CTRL_PID_REF, 3000, "", V::Drop},
    {"protected mode off while lost: owed", Bench::Lost, Sender::Transfer, CTRL_SECURE_MODE,
     0x5A, "", V::Owe},
};

TEST(CommandGate, JudgesBySenderCommandAndBench)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DeviceLinkState state;
        CommandGate gate(state);
        {
            // Fan1 on (4 and 8 are Fan2 and Fan1) and the throttle open
            // before whatever follows; the second throttle at rest.
            const CommandGate::SentBy by(gate, Sender::Operator);
            gate.Sent(CTRL_RELAYS, 8);
            gate.Sent(CTRL_THR1, 40);
        }
        if (c.bench == Bench::Returned || c.bench == Bench::Lost ||
            c.bench == Bench::ClosedWhileLost)
            lose(gate);
        if (c.bench == Bench::Returned)
            back(gate);
        if (c.bench == Bench::Closed || c.bench == Bench::ClosedInTransfer ||
            c.bench == Bench::ClosedWhileLost)
            gate.Close();
        const CommandGate::SentBy by(gate, c.sender);
        EXPECT_EQ(int(gate.judge(c.key, c.value, QString::fromLatin1(c.letters),
                                 c.bench == Bench::Transfer ||
                                     c.bench == Bench::ClosedInTransfer)),
                  int(c.verdict));
    }
}

// What a lost link could not carry goes out once it is back: each output's
// closing difference, the throttles first, once. A throttle open at the
// loss closes, either of them; relay bits switched off while lost go off
// beside those an alarm switched on.
TEST(CommandGate, WhatTheLostLinkOwesIsEachOutputsClosingDifference)
{
    using W = BenchState::Write;
    DeviceLinkState state;
    CommandGate gate(state);
    gate.Sent(CTRL_THR1, 100); // F9 at idle
    gate.Sent(CTRL_THR2, 40);
    gate.Sent(CTRL_RELAYS, 8); // Fan1
    lose(gate);
    {
        const CommandGate::SentBy by(gate, Sender::Alarm);
        ASSERT_EQ(gate.judge(CTRL_RELAYS, 12, {}, false), V::Owe); // Fan2 on
        gate.Owed(CTRL_RELAYS, 12);
    }
    {
        const CommandGate::SentBy by(gate, Sender::Automatic);
        ASSERT_EQ(gate.judge(CTRL_RELAYS, 4, {}, false), V::Owe); // Fan1's timer
        gate.Owed(CTRL_RELAYS, 4);
    }
    EXPECT_EQ(back(gate), (std::vector<W>{{CTRL_THR1, 0}, {CTRL_THR2, 0}, {CTRL_RELAYS, 4}}));
    // They go out as the stop's own, and the hold stays.
    {
        const CommandGate::SentBy by(gate, Sender::Stop);
        EXPECT_EQ(gate.judge(CTRL_RELAYS, 4, {}, false), V::Send);
        gate.Sent(CTRL_RELAYS, 4);
    }
    EXPECT_TRUE(gate.held());

    // During a transfer a throttle lowered but still open is refused; only
    // the throttle shut ends the transfer.
    {
        const CommandGate::SentBy by(gate, Sender::Operator);
        gate.Sent(CTRL_THR1, 100);
        EXPECT_EQ(gate.judge(CTRL_THR1, 30, {}, true), V::Refuse);
        EXPECT_EQ(gate.judge(CTRL_THR1, 0, {}, true), V::EndTransfer);
        // Shut, it needs nothing more: a second 0 ends no transfer.
        gate.Sent(CTRL_THR1, 0);
        EXPECT_EQ(gate.judge(CTRL_THR1, 0, {}, true), V::Drop);
    }

    // A throttle closed before the loss and relays as they were owe nothing.
    CommandGate closed(state);
    closed.Sent(CTRL_THR1, 0);
    closed.Sent(CTRL_RELAYS, 8);
    lose(closed);
    EXPECT_TRUE(back(closed).empty());
}

// After a loss the controller's report decides what is owed: a throttle
// shut into the silence (after the controller's last byte) that it still
// reports open is shut again, relay bits it reports on that are set off go
// off, and protected mode, which it never reports, stays owed where its end
// went out after that byte. A controller back at its power-on state is owed
// only that; one whose report cannot tell, every closing write in doubt.
// Nothing is paid before a report has come, across a second loss.
TEST_F(DeviceLinkTest, TheControllersReportDecidesWhatALossOwes)
{
    using W = BenchState::Write;
    using Report = std::map<int, float>;
    const struct {
        const char *what;
        Report report;
        std::vector<W> owed;
    } cases[] = {
        {"the controller as it was", {{CTRL_THR1, 100}, {CTRL_THR2, 0}, {CTRL_RELAYS, 8}},
         {{CTRL_THR1, 0}, {CTRL_RELAYS, 0}, {CTRL_SECURE_MODE, 0x5A}}},
        {"the controller restarted", {{CTRL_THR1, 0}, {CTRL_THR2, 0}, {CTRL_RELAYS, 0}},
         {{CTRL_SECURE_MODE, 0x5A}}},
        {"a report that cannot tell", {}, {{CTRL_THR1, 0}, {CTRL_RELAYS, 0}, {CTRL_SECURE_MODE, 0x5A}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DeviceLinkState state;
        CommandGate gate(state);
        gate.Sent(CTRL_THR1, 100); // F9, Fan1 on
        gate.Sent(CTRL_RELAYS, 8);
        clock.advance(20);
        const std::int64_t lastByte = kv::platform::nowMs();
        clock.advance(300);
        {
            const CommandGate::SentBy by(gate, Sender::Operator);
            ASSERT_EQ(gate.judge(CTRL_THR1, 0, {}, false), V::Send); // into the silence
            gate.Sent(CTRL_THR1, 0);
            gate.Sent(CTRL_RELAYS, 0);
        }
        {
            const CommandGate::SentBy by(gate, Sender::Transfer);
            gate.Sent(CTRL_SECURE_MODE, 0x5A); // a table transfer's end
        }
        EXPECT_FALSE(gate.ThrottleOpen(CTRL_THR1));
        gate.LinkLost(lastByte);
        EXPECT_TRUE(gate.ThrottleOpen(CTRL_THR1)) << "not known to have closed";
        // The return's handshake ends unanswered, and the link is lost again.
        gate.HandshakeBegins();
        gate.HandshakeEnded();
        clock.advance(2000);
        gate.LinkLost(kv::platform::nowMs());
        const std::vector<W> owed = back(gate, c.report);
        EXPECT_EQ(owed, c.owed);
        for (const W &w : owed) {
            const CommandGate::SentBy by(gate, Sender::Stop);
            EXPECT_EQ(gate.judge(w.key, w.value, {}, false), V::Send);
            gate.Sent(w.key, w.value);
        }
        EXPECT_FALSE(gate.ThrottleOpen(CTRL_THR1));
        EXPECT_TRUE(gate.Reported([](std::int16_t) { return std::nullopt; }).empty())
            << "paid once";
    }
    // At a first connect the program drove nothing: the frame's open
    // throttle is owed nothing, and is open on the bench for F9.
    DeviceLinkState state;
    CommandGate first(state);
    EXPECT_TRUE(back(first, {{CTRL_THR1, 100}, {CTRL_RELAYS, 8}}).empty());
    EXPECT_TRUE(first.ThrottleOpen(CTRL_THR1));
}

// Every throttle value the controller reports may be what the bench holds,
// until the program writes that throttle again: a report of an open throttle
// makes a window's 0 a closing one (it ends a transfer, a loss owes it) and
// the throttle one a loss leaves owed; a report of 0 closes nothing the
// program opened. After the return the frame's report stands.
TEST(CommandGate, AThrottleTheControllerReportsOpenIsOpen)
{
    using W = BenchState::Write;
    DeviceLinkState state;
    CommandGate gate(state);
    const CommandGate::SentBy by(gate, Sender::Operator);
    EXPECT_EQ(gate.judge(CTRL_THR1, 0, {}, true), V::Drop) << "at rest";
    gate.ThrottleReported(CTRL_THR1, 100);
    EXPECT_TRUE(gate.ThrottleOpen(CTRL_THR1));
    EXPECT_FALSE(gate.ThrottleOpen(CTRL_THR2));
    EXPECT_EQ(gate.judge(CTRL_THR1, 0, {}, true), V::EndTransfer);
    gate.Sent(CTRL_THR1, 0);
    EXPECT_FALSE(gate.ThrottleOpen(CTRL_THR1)) << "the program's write comes after the report";
    EXPECT_EQ(gate.judge(CTRL_THR1, 0, {}, true), V::Drop);

    gate.Sent(CTRL_THR2, 40);
    gate.ThrottleReported(CTRL_THR2, 0);
    EXPECT_TRUE(gate.ThrottleOpen(CTRL_THR2)) << "the program opened it";

    // Reported open at the loss: closed after the return, by what the
    // controller then reports or, where it cannot tell, at once.
    for (const bool frame : {true, false}) {
        SCOPED_TRACE(frame ? "a frame" : "no frame");
        CommandGate lost(state);
        lost.ThrottleReported(CTRL_THR1, 60);
        lose(lost);
        {
            const CommandGate::SentBy op(lost, Sender::Operator);
            EXPECT_EQ(lost.judge(CTRL_THR2, 0, {}, false), V::Drop) << "at rest";
            EXPECT_EQ(lost.judge(CTRL_THR1, 0, {}, false), V::Owe);
        }
        const std::map<int, float> report =
            frame ? std::map<int, float>{{CTRL_THR1, 0}, {CTRL_THR2, 0}} : std::map<int, float>{};
        const std::vector<W> owed = back(lost, report);
        EXPECT_EQ(owed, (frame ? std::vector<W>{} : std::vector<W>{{CTRL_THR1, 0}}));
        const CommandGate::SentBy stop(lost, Sender::Stop);
        for (const W &w : owed) {
            EXPECT_EQ(lost.judge(w.key, w.value, {}, false), V::Send);
            lost.Sent(w.key, w.value);
        }
        EXPECT_FALSE(lost.ThrottleOpen(CTRL_THR1));
    }
}

// An automatic caller that names nobody never ends the hold after a loss;
// the operator does.
TEST_F(DeviceLinkTest, OnlyTheOperatorNamedEndsTheHold)
{
    lose(link.gate);
    back(link.gate);
    ASSERT_TRUE(link.gate.held());
    link.SendParamValue(CTRL_PID_REF, 3000);
    EXPECT_TRUE(link.gate.held()) << "nobody named";
    {
        const auto by = link.sentByOperator();
        link.SendParamValue(CTRL_PID_REF, 3000);
    }
    EXPECT_FALSE(link.gate.held());
}

} // namespace
} // namespace kv::devicelink::test
