// The gate's verdicts by sender, command and what the bench is doing: what
// closes the bench and an alarm's action always go out (a transfer is ended
// for them, a lost link owes them); a sender that names nobody is never
// taken for the operator.
#include "DeviceLinkFixture.h"

#include "chartcontrol/link/LinkTypes.h"

#include <optional>

namespace kv::devicelink::test
{
namespace
{

using kv::chart::CTRL_PID_REF;
using kv::chart::CTRL_RELAYS;
using kv::chart::CTRL_THR1;
using V = CommandGate::Verdict;

enum class Bench { Idle, Returned, Lost, Transfer, Closed };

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
    {"an alarm's fan on while lost: owed", Bench::Lost, Sender::Alarm, CTRL_RELAYS, 12, "",
     V::Drop},
    {"the operator's set point while lost", Bench::Lost, Sender::Operator, CTRL_PID_REF, 3000, "",
     V::Refuse},
    {"F9's closed throttle during a transfer", Bench::Transfer, Sender::Operator, CTRL_THR1, 0, "",
     V::EndTransfer},
    {"F9's open throttle during a transfer", Bench::Transfer, Sender::Operator, CTRL_THR1, 100, "",
     V::Refuse},
    {"the stop's S during a transfer", Bench::Transfer, Sender::Stream, std::nullopt, 0, "S",
     V::EndTransfer},
    {"the keep-alive during a transfer", Bench::Transfer, Sender::Stream, std::nullopt, 0, "R",
     V::Drop},
    {"an alarm's fan on during a transfer", Bench::Transfer, Sender::Alarm, CTRL_RELAYS, 12, "",
     V::EndTransfer},
    {"a relay timer's off during a transfer", Bench::Transfer, Sender::Automatic, CTRL_RELAYS, 0,
     "", V::EndTransfer},
    {"the transfer's own frame", Bench::Transfer, Sender::Transfer, kv::chart::CTRL_BRAKE_TABLE, 7,
     "", V::Send},
    {"a focused field's set point as the program closes", Bench::Closed, Sender::Operator,
     CTRL_PID_REF, 3000, "", V::Drop},
    {"the panel's set point as the program closes", Bench::Closed, Sender::Panel,
     kv::chart::CTRL_MAX_RPM, 9000, "", V::Drop},
    {"the stop's closed throttle as the program closes", Bench::Closed, Sender::Stop, CTRL_THR1, 0,
     "", V::Send},
    {"the close's S", Bench::Closed, Sender::Stream, std::nullopt, 0, "S", V::Send},
};

TEST(CommandGate, JudgesBySenderCommandAndBench)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DeviceLinkState state;
        CommandGate gate(state);
        {
            // Fan1 on (4 and 8 are Fan2 and Fan1) and the throttle closed
            // before whatever follows.
            const CommandGate::SentBy by(gate, Sender::Operator);
            gate.Sent(CTRL_RELAYS, 8);
            gate.Sent(CTRL_THR1, 0);
        }
        if (c.bench == Bench::Returned || c.bench == Bench::Lost)
            gate.LinkLost();
        if (c.bench == Bench::Returned)
            gate.LinkBack();
        if (c.bench == Bench::Closed)
            gate.Close();
        const CommandGate::SentBy by(gate, c.sender);
        EXPECT_EQ(int(gate.judge(c.key, c.value, QString::fromLatin1(c.letters),
                                 c.bench == Bench::Transfer)),
                  int(c.verdict));
    }
}

// What a lost link could not carry goes out once it is back, the closed
// throttle first: owed where the last throttle sent was open, even with
// no run.
TEST(CommandGate, WhatTheLostLinkCouldNotCarryIsOwedTheThrottleFirst)
{
    DeviceLinkState state;
    CommandGate gate(state);
    gate.Sent(CTRL_THR1, 100); // F9 at idle
    gate.Sent(CTRL_RELAYS, 8);
    gate.LinkLost();
    {
        const CommandGate::SentBy by(gate, Sender::Automatic);
        EXPECT_EQ(gate.judge(CTRL_RELAYS, 0, {}, false), V::Drop); // Fan1's timer
    }
    const std::vector<CommandGate::Owed> owed = gate.LinkBack();
    ASSERT_EQ(owed.size(), 2u);
    EXPECT_EQ(owed[0].key, CTRL_THR1);
    EXPECT_EQ(owed[0].value, 0);
    EXPECT_EQ(owed[1].key, CTRL_RELAYS);
    EXPECT_EQ(owed[1].value, 0);
    EXPECT_TRUE(gate.LinkBack().empty()) << "once";

    // A throttle closed before the loss owes nothing.
    CommandGate closed(state);
    closed.Sent(CTRL_THR1, 0);
    closed.LinkLost();
    EXPECT_TRUE(closed.LinkBack().empty());
}

// An automatic caller that names nobody never ends the hold after a loss;
// the operator does.
TEST_F(DeviceLinkTest, OnlyTheOperatorNamedEndsTheHold)
{
    link.gate.LinkLost();
    link.gate.LinkBack();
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
