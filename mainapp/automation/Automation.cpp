/*
 * Passes the step test's start and end on to the step test when there is one, reads the
 * sequencer's running flag from the link's state, and turns a stop request into a post-trigger
 * sample count and the stop timer.
 */
#include "Automation.h"
#include "StepTest.h"

#include "mainapp/common/App.h"
#include "mainapp/devicelink/DeviceLink.h"

namespace kv::automation
{

Automation::Automation(kv::common::App &app, kv::devicelink::DeviceLink &link)
    : app_(app), link_(link)
{
}

Automation::~Automation() = default;

void Automation::StartStepTest()
{
    if (stepTest)
        stepTest->StartStepTest();
}

void Automation::EndStepTest()
{
    if (stepTest)
        stepTest->EndStepTest();
}

bool Automation::seq_running() const
{
    return link_.state.windows.seq_running;
}

void Automation::SeqRequestStop()
{
    kv::devicelink::RunFlags &run = link_.state.run;
    if (!run.test_running)
        return;
    // What waited in the port came before the stop: rows of the test, not
    // its post-trigger.
    link_.TakeWaitingBytes();
    if (!run.test_running)
        return;
    // A post_count of 0 or less still asks for 1 sample; 5 asks for 5.
    run.post_count_left = app_.cfg.post_count > 0 ? app_.cfg.post_count : 1;
    kv::common::runHook(hooks.EnableStopTimer);
}

} // namespace kv::automation
