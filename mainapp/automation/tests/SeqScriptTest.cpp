// The script reader: items, labels, commands and the errors that keep a
// script from starting; the interpreter line by line.
#include "mainapp/automation/SeqScript.h"
#include "mainapp/automation/SeqScriptRun.h"

#include <gtest/gtest.h>

#include <charconv>
#include <string>
#include <vector>

namespace kv::automation::test
{
namespace
{

TEST(SeqScriptItems, CommasQuotesBlanksAndLineEnds)
{
    using V = std::vector<std::string>;
    // A CR LF line end is dropped whole, and the comma splits the line into two items.
    EXPECT_EQ(SeqScriptItems("REF=3,5\r\n"), (V{"REF=3", "5"}));
    // Leading blanks before an item are skipped, and an empty line between two others gives one
    // empty item.
    EXPECT_EQ(SeqScriptItems("  MODE=S\n\nTHR=10"), (V{"MODE=S", "", "THR=10"}));
    // A quoted item keeps its comma, the text after the closing quote up to the next comma is
    // dropped, and a lone CR ends a line as LF does.
    EXPECT_EQ(SeqScriptItems("\"A, B\" tail,C\rD"), (V{"A, B", "C", "D"}));
    // A quote that never closes runs to the end of the text.
    EXPECT_EQ(SeqScriptItems("\"open"), (V{"open"}));
    // A comma just before a line end adds no empty item.
    EXPECT_EQ(SeqScriptItems("X,\nY"), (V{"X", "Y"}));
}

TEST(SeqScriptRead, LabelsCommentsAndCommands)
{
    // There are twelve lines, with the label "start:" on the fourth; it is stored upper-cased as
    // START.
    const SeqScript s = ReadSeqScript("MODE=S\nREF = 3000 ; target\n\tRAMP=-5000\nstart:\n"
                                      "REL7 = on\nRELAY (3) = 1\nAUTO_START=on\nTHR=0 ; note: x\n"
                                      "GOTO START\nMIN_RPM=2500.5\nWAIT_CH 4A > 2.5\nLOOP 3\n");
    ASSERT_FALSE(s.error) << s.error->message;
    ASSERT_EQ(s.lines.size(), 12u);
    // The command keeps its blank before the semicolon, and the comment keeps its blank after it.
    EXPECT_EQ(s.lines[1].command, "REF = 3000 ");
    EXPECT_EQ(s.lines[1].comment, " target");
    EXPECT_EQ(s.lines[2].command, "RAMP=-5000") << "blanks before an item are skipped";
    // Labels map to 1-based line numbers, so "start:" on the fourth line gives 4.
    EXPECT_EQ(s.labels.at("START"), 4);
    EXPECT_EQ(s.labels.size(), 1u) << "a colon in a comment is no label";
    // Takes a 1-based line number, as labels do, and reads lines[line - 1].
    const auto cmd = [&](int line) { return s.lines[std::size_t(line - 1)].cmd; };
    EXPECT_EQ(cmd(1).op, SeqOp::Mode);
    EXPECT_EQ(cmd(1).key, 1);
    EXPECT_EQ(cmd(2).op, SeqOp::Param);
    EXPECT_EQ(cmd(2).key, 210);
    EXPECT_EQ(cmd(2).number, 3000);
    EXPECT_EQ(cmd(3).key, 193);
    EXPECT_EQ(cmd(3).number, -5000);
    // A label line carries no command of its own.
    EXPECT_EQ(cmd(4).op, SeqOp::None);
    EXPECT_EQ(cmd(5).op, SeqOp::Relay);
    EXPECT_EQ(cmd(5).relay, 7);
    EXPECT_TRUE(cmd(5).on) << "arguments are trimmed and upper-cased";
    EXPECT_EQ(cmd(6).relay, 3);
    EXPECT_TRUE(cmd(6).on);
    EXPECT_TRUE(cmd(7).on);
    EXPECT_EQ(cmd(9).op, SeqOp::Goto);
    // A GOTO's target is the line number of its label, here 4 for START.
    EXPECT_EQ(cmd(9).target, 4);
    EXPECT_EQ(cmd(11).op, SeqOp::WaitCh);
    ASSERT_TRUE(cmd(11).waitCh) << "parsed once, when read";
    // The channel code is read as hex: "4A" gives 0x4A, which is 74.
    EXPECT_EQ(cmd(11).waitCh->code, 0x4A);
    EXPECT_EQ(cmd(11).waitCh->op, '>');
    EXPECT_FLOAT_EQ(cmd(11).waitCh->value, 2.5f);
    EXPECT_EQ(cmd(12).op, SeqOp::Loop);
}

TEST(SeqScriptRead, BrokenScriptsNameTheirLine)
{
    struct Case {
        const char *script;
        int line;
        const char *says;
    };
    const Case cases[] = {
        {"MODE=S\nGOTO nowhere\n", 2, "label nowhere is not defined"},
        {"a:\nREF=1\nA:\n", 3, "defined twice"},
        {"REL8=ON\n", 1, "relay of REL8"},
        {"REL=ON\n", 1, "relay of REL"},
        {"RELAY 12 = ON\n", 1, "relay of RELAY 12"},
        {"MODE=S\nTIME=-1\n", 2, "time -1"},
        {"DELAY=1e999\n", 1, "out of range"},
        {"WAIT_CH 4A >\n", 1, "WAIT_CH needs"},
        {"WAIT_CH 4A ! 3\n", 1, "WAIT_CH needs"},
        {"WAIT_CH 1FF > 3\n", 1, "WAIT_CH needs"},
        {"WAIT_CH 4A = 100\n", 1, "WAIT_CH needs"},
        {"THR=1\nGOTO x\nREL9=1\n", 2, "label x"},
    };
    for (const Case &c : cases) {
        const SeqScript s = ReadSeqScript(c.script);
        ASSERT_TRUE(s.error) << c.script;
        EXPECT_EQ(s.error->line, c.line) << c.script;
        EXPECT_NE(s.error->message.find(c.says), std::string::npos) << s.error->message;
        // rfind with position 0 can only match at the start, so this checks that the message
        // begins with "Line N:".
        EXPECT_EQ(s.error->message.rfind("Line " + std::to_string(c.line) + ":", 0), 0u)
            << s.error->message;
    }
}

TEST(SeqWait, AnyLengthZeroAndNegative)
{
    // Seconds become whole milliseconds: 45 s gives 45000.
    EXPECT_EQ(SeqWaitMs(45), 45000) << "no 32 s cap";
    EXPECT_EQ(SeqWaitMs(3600), 3600000);
    EXPECT_EQ(SeqWaitMs(0), 0);
    // 0.0025 s is 2.5 ms, and the tie rounds to the even 2.
    EXPECT_EQ(SeqWaitMs(0.0025), 2) << "halves to even";
    // A negative time gives no wait at all: the result tests false.
    EXPECT_FALSE(SeqWaitMs(-0.5));
}

// Runs a script against recording callbacks.
class Interpreter : public ::testing::Test
{
protected:
    // If the script has a read error, the ASSERT returns early, so no callbacks are installed and
    // the run never starts.
    void load(const char *text)
    {
        script = ReadSeqScript(text);
        ASSERT_FALSE(script.error) << script.error->message;
        SeqScriptEnv &e = run.env;
        // Each parameter send is recorded as "key=value", and each relay change as "relayN+" or
        // "relayN-".
        e.SendParam = [this](int key, float v) { sent.push_back(std::to_string(key) + "=" + num(v)); };
        e.SetRelay = [this](int r, bool on) { sent.push_back("relay" + std::to_string(r) + (on ? "+" : "-")); };
        // Only channel 0x4A reports `live`; every other channel reads 0.
        e.ChannelValue = [this](int code) { return code == 0x4A ? live : 0.0f; };
        // The link never streams, so a WAIT_CH has to ask for records through RequestRecord.
        e.LinkStreaming = [] { return false; };
        e.RequestRecord = [this] { ++requests; };
        e.ShowLoop = [this](int count, bool visible) {
            loops.push_back(visible ? std::to_string(count) : "hidden");
        };
        // The run is given a pointer to the member `script`, so `script` must stay in place while
        // it runs; a later load replaces it and starts again.
        run.start(&script);
    }
    // The shortest text of the value, the same in every locale.
    static std::string num(float v)
    {
        char text[32];
        // to_chars writes the shortest text that reads back as the same float: 3000.0f gives
        // "3000".
        return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
    }
    // Steps until the script waits, ends or errs; the kinds on the way.
    SeqScriptRun::Step go(int limit = 1000)
    {
        // The limit ends a script that loops without waiting; it records a failure and returns a
        // default Step.
        for (int i = 0; i < limit; ++i) {
            const SeqScriptRun::Step s = run.step();
            if (s.kind != SeqScriptRun::Step::Next)
                return s;
        }
        ADD_FAILURE() << "no end";
        return {};
    }

    SeqScript script;
    SeqScriptRun run;
    std::vector<std::string> sent, loops;
    float live = 0;
    int requests = 0;
};

TEST_F(Interpreter, SendsEachCommandAndWaitsOnTheClock)
{
    load("MODE=S\nREF=3000\nTIME=45\nRAMP=-5000\nREL7 = ON\nRELAY (2)=0\nTIME=0\n");
    SeqScriptRun::Step s = go();
    // The first go stops at TIME=45, so only MODE and REF have gone out; MODE=S is sent as 205=1.
    EXPECT_EQ(sent, (std::vector<std::string>{"205=1", "210=3000"}));
    ASSERT_EQ(s.kind, SeqScriptRun::Step::Wait);
    EXPECT_EQ(s.waitMs, 45000);
    s = go();
    EXPECT_EQ(s.kind, SeqScriptRun::Step::Wait);
    // TIME=0 still yields a Wait step, with 0 ms.
    EXPECT_EQ(s.waitMs, 0) << "TIME=0 goes on at the next tick";
    EXPECT_EQ(go().kind, SeqScriptRun::Step::End);
    EXPECT_EQ(sent, (std::vector<std::string>{"205=1", "210=3000", "193=-5000", "relay7+", "relay2-"}));
}

TEST_F(Interpreter, LoopsRunTheirBodyAndEveryStartResetsThem)
{
    load("LOOP 3\nTHR=5\nENDLOOP\nTHR=0\n");
    for (int pass = 0; pass < 2; ++pass) {
        sent.clear();
        loops.clear();
        // Starting the same script again gives the same output on both passes, so a start resets
        // the loop state.
        run.start(&script);
        EXPECT_EQ(go().kind, SeqScriptRun::Step::End);
        EXPECT_EQ(sent, (std::vector<std::string>{"212=5", "212=5", "212=5", "212=0"})) << pass;
        EXPECT_EQ(loops, (std::vector<std::string>{"3", "2", "1", "0", "hidden"})) << pass;
    }
    // A loop left by a jump leaves its count behind; the next start clears it.
    load("LOOP 5\nTHR=1\nGOTO out\nENDLOOP\nout:\n");
    EXPECT_EQ(go().kind, SeqScriptRun::Step::End);
    EXPECT_EQ(run.loopCount(), 5);
    sent.clear();
    run.start(&script);
    EXPECT_EQ(run.loopCount(), 0);
}

TEST_F(Interpreter, GotoContinuesAfterTheLabel)
{
    // Every go stops at TIME=1. The first go sends 212=1 and 212=2; each later go jumps back past
    // the label and sends 212=2 again, so three goes record four sends.
    load("THR=1\nagain:\nTHR=2\nTIME=1\nGOTO again\n");
    go();
    go();
    go();
    EXPECT_EQ(sent, (std::vector<std::string>{"212=1", "212=2", "212=2", "212=2"}));
}

TEST_F(Interpreter, WaitChWatchesTheLiveValue)
{
    load("WAIT_CH 4A > 2.5\nTHR=9\n");
    SeqScriptRun::Step s = go();
    EXPECT_EQ(s.kind, SeqScriptRun::Step::Wait);
    // While the condition fails, the step waits kPollMs and the run reports that it is waiting.
    EXPECT_EQ(s.waitMs, SeqScriptRun::kPollMs);
    EXPECT_EQ(requests, 1) << "a record asked for while the link does not stream";
    EXPECT_TRUE(run.waiting());
    // 2.6 exceeds 2.5, so the next go passes the WAIT_CH and sends THR=9.
    live = 2.6f;
    EXPECT_EQ(go().kind, SeqScriptRun::Step::End);
    EXPECT_EQ(sent, (std::vector<std::string>{"212=9"}));
}

} // namespace
} // namespace kv::automation::test
