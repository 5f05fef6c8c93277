// One run of a sequencer script, a line at a time: each call runs the
// current line and says whether the script goes on, waits, ends or stops on
// an error. What a line does to the program goes through SeqScriptEnv.
// Plain C++, no Qt.
#pragma once

#include "SeqScript.h"

#include <cstdint>
#include <functional>
#include <string>

namespace kv::automation
{

// Run settings a script changes in memory.
enum class SeqRunSetting { AutomaticStart, AutomaticStop, StopMode, RpmRatio, AutoRpmStart, AutoRpmStop };

struct SeqScriptEnv {
    std::function<void(int key, float value)> SendParam;
    std::function<void(int relay, bool on)> SetRelay;
    std::function<void(SeqRunSetting which, double value)> SetRunSetting;
    // The live value of a channel code, and whether the controller streams
    // (otherwise each check asks for one record).
    std::function<float(int code)> ChannelValue;
    std::function<bool()> LinkStreaming;
    std::function<void()> RequestRecord;
    std::function<bool()> TestRunning;
    std::function<bool()> PostCountRunning;
    std::function<void()> StartOfTest;
    // RECORD ON waits while this holds (the operator is asked anything).
    std::function<bool()> RecordHeld;
    // RECORD OFF while streaming: the live window closes.
    std::function<void()> CloseLiveWindow;
    // A line entered (not a waiting line run again).
    std::function<void(int line, const std::string &command)> LineEntered;
    // The loop counter shown or hidden; a jump back to the loop's start.
    std::function<void(int count, bool visible)> ShowLoop;
    std::function<void(int line)> LoopJump;
    // The channel a WAIT_CH watches, and its live value; hidden when met.
    std::function<void(int code, float value)> ShowChannel;
    std::function<void()> HideChannel;
};

class SeqScriptRun
{
public:
    struct Step {
        enum Kind { Next, Wait, End, Error } kind = Next;
        std::int64_t waitMs = 0;
        std::string message;
        static Step next() { return Step{Next, 0, {}}; }
        static Step wait(std::int64_t ms) { return Step{Wait, ms, {}}; }
    };

    static constexpr std::int64_t kPollMs = 100;
    static constexpr std::int64_t kRecordMs = 200;

    SeqScriptEnv env;

    // A new run from line 1, loop state and waits cleared.
    void start(const SeqScript *script);
    // Runs the current line.
    Step step();

    int line() const { return line_; }
    bool waiting() const { return waiting_; }
    int loopCount() const { return loopCount_; }

private:
    Step waitCh(const SeqCommand &c);
    Step record(const SeqCommand &c);

    const SeqScript *script_ = nullptr;
    int line_ = 1;
    bool waiting_ = false;
    bool recordHeld_ = false; // a RECORD ON waits to start
    int loopStart_ = 0;
    int loopCount_ = 0;
};

} // namespace kv::automation
