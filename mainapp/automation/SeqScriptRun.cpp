/*
 * Runs a read script one line per step() after start(), keeping the current line, a waiting flag,
 * one loop's start and count, and whether a RECORD ON is held. A step advances, asks to be called
 * again after a delay, ends past the last line, or reports an error. A waiting line runs again
 * with waiting_ set, so LineEntered is not repeated. Every effect goes through env, and call()
 * skips an unset callback.
 */
#include "SeqScriptRun.h"

#include "chartcontrol/link/LinkTypes.h"

#include <cmath>

namespace kv::automation
{

namespace
{

template <class F, class... A> void call(const F &f, A &&...a)
{
    if (f)
        f(std::forward<A>(a)...);
}

int rounded(double v)
{
    return int(std::nearbyint(v)); // halves to even; the reader bounds v
}

} // namespace

void SeqScriptRun::start(const SeqScript *script)
{
    script_ = script;
    line_ = 1;
    waiting_ = false;
    recordHeld_ = false;
    loopStart_ = 0;
    loopCount_ = 0;
}

SeqScriptRun::Step SeqScriptRun::step()
{
    using namespace kv::chart;
    // Any line outside 1..size ends the run, which is how stepping past the last line finishes.
    if (!script_ || line_ < 1 || line_ > int(script_->lines.size()))
        return Step{Step::End, 0, {}};
    const SeqScriptLine &l = script_->lines[std::size_t(line_ - 1)];
    if (!waiting_)
        call(env.LineEntered, line_, l.command);
    const SeqCommand &c = l.cmd;
    const float value = float(c.number);
    switch (c.op) {
    case SeqOp::None:
        break;
    case SeqOp::Mode:
        call(env.SendParam, int(CTRL_MODE), float(c.key));
        break;
    case SeqOp::Param:
        call(env.SendParam, c.key, value);
        break;
    case SeqOp::AutoStart:
        call(env.SetRunSetting, SeqRunSetting::AutomaticStart, c.on ? 1.0 : 0.0);
        break;
    case SeqOp::AutoStop:
        call(env.SetRunSetting, SeqRunSetting::AutomaticStop, c.on ? 1.0 : 0.0);
        break;
    case SeqOp::StopMode:
        if (c.stopmode >= 0)
            call(env.SetRunSetting, SeqRunSetting::StopMode, double(c.stopmode));
        break;
    case SeqOp::Ratio:
        call(env.SetRunSetting, SeqRunSetting::RpmRatio, c.number);
        call(env.SendParam, int(CTRL_RATIO), value);
        break;
    case SeqOp::MinRpm:
    case SeqOp::MaxRpm: {
        const double rpm = std::nearbyint(c.number); // the reader bounds the number
        const bool min = c.op == SeqOp::MinRpm;
        call(env.SetRunSetting, min ? SeqRunSetting::AutoRpmStart : SeqRunSetting::AutoRpmStop, rpm);
        call(env.SendParam, int(min ? CTRL_MIN_RPM : CTRL_MAX_RPM), float(rpm));
        break;
    }
    case SeqOp::Time:
        // The first visit asks for the wait (0 ms when SeqWaitMs refuses the time); the visit
        // after it advances.
        if (!waiting_) {
            waiting_ = true;
            return Step::wait(SeqWaitMs(c.number).value_or(0));
        }
        waiting_ = false;
        break;
    case SeqOp::Goto:
        // The increment below resumes on the line after the label's line.
        line_ = c.target;
        break;
    case SeqOp::Loop:
        // There is one loop state only: a nested LOOP replaces it. A non-finite count, or one of
        // 1e9 or more, becomes 0.
        loopStart_ = line_ + 1;
        loopCount_ = std::isfinite(c.number) && std::fabs(c.number) < 1e9 ? rounded(c.number) : 0;
        call(env.ShowLoop, loopCount_, true);
        break;
    case SeqOp::EndLoop:
        --loopCount_;
        call(env.ShowLoop, loopCount_, true);
        if (loopCount_ > 0) {
            line_ = loopStart_ - 1;
            call(env.LoopJump, loopStart_);
        } else {
            call(env.ShowLoop, loopCount_, false);
        }
        break;
    case SeqOp::WaitCh:
        if (Step s = waitCh(c); s.kind != Step::Next)
            return s;
        break;
    case SeqOp::Record:
        if (Step s = record(c); s.kind != Step::Next)
            return s;
        break;
    case SeqOp::WaitEndOfTest:
        waiting_ = env.TestRunning && env.TestRunning();
        if (waiting_)
            return Step::wait(kPollMs);
        break;
    case SeqOp::Relay:
        call(env.SetRelay, c.relay, c.on);
        break;
    }
    ++line_;
    return Step::next();
}

// Any operator but '<' and '>' compares for exact equality. While the condition is unmet it polls
// every kPollMs; without streaming, each poll requests one record so the value is fresh.
SeqScriptRun::Step SeqScriptRun::waitCh(const SeqCommand &c)
{
    const std::optional<SeqWaitCh> &w = c.waitCh;
    if (!w) {
        waiting_ = false;
        return {Step::Error, 0,
                "Line " + std::to_string(line_) + ": WAIT_CH needs a channel code, an operator "
                "(<, > or =) and a value"};
    }
    const float live = env.ChannelValue ? env.ChannelValue(w->code) : 0.0f;
    call(env.ShowChannel, w->code, live);
    if (!(env.LinkStreaming && env.LinkStreaming()))
        call(env.RequestRecord);
    const bool met = w->op == '<' ? live < w->value : w->op == '>' ? live > w->value : live == w->value;
    if (!met) {
        waiting_ = true;
        return Step::wait(kPollMs);
    }
    waiting_ = false;
    call(env.HideChannel);
    return Step::next();
}

// A held RECORD ON waits kRecordMs and checks again on each visit. Otherwise, short of the last
// line, it waits kRecordMs once. That visit, with waiting_ set and nothing held, keeps waiting
// while the post count runs, then advances. On the last line it advances at once.
SeqScriptRun::Step SeqScriptRun::record(const SeqCommand &c)
{
    if (waiting_ && !recordHeld_) {
        if (env.PostCountRunning && env.PostCountRunning())
            return Step::wait(kRecordMs);
        waiting_ = false;
        return Step::next();
    }
    if (c.argument == "ON") {
        const bool running = env.TestRunning && env.TestRunning();
        recordHeld_ = !running && env.RecordHeld && env.RecordHeld();
        waiting_ = recordHeld_;
        if (recordHeld_)
            return Step::wait(kRecordMs);
        if (!running)
            call(env.StartOfTest);
    } else if (c.argument == "OFF") {
        if (env.LinkStreaming && env.LinkStreaming())
            call(env.CloseLiveWindow);
    }
    if (line_ < int(script_->lines.size())) {
        waiting_ = true;
        return Step::wait(kRecordMs);
    }
    return Step::next();
}

} // namespace kv::automation
