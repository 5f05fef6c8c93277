// What the run control uses of the automated tests: the sequencer's running
// flag, the stop request every stop goes through, and the step test's start
// and end.
#pragma once

#include <functional>
#include <memory>

namespace kv::common
{
class App;
}
namespace kv::devicelink
{
class DeviceLink;
}

namespace kv::automation
{

class StepTest;

struct AutomationHooks {
    // The main window's stop timer starts.
    std::function<void()> EnableStopTimer;
};

class Automation
{
public:
    Automation(kv::common::App &app, kv::devicelink::DeviceLink &link);
    ~Automation();

    AutomationHooks hooks;

    bool seq_running() const;
    // While a test runs: `post_count` more samples (at least 1) and the stop
    // timer; otherwise nothing.
    void SeqRequestStop();
    // The step test, when the program has one.
    std::unique_ptr<StepTest> stepTest;
    void StartStepTest();
    void EndStepTest();

private:
    kv::common::App &app_;
    kv::devicelink::DeviceLink &link_;
};

} // namespace kv::automation
