// A whole program on the test clock, loaded, with the run control reached
// directly and a controller that counts as connected and streaming.
#pragma once

#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/run/RunControl.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"

namespace kv::run::test
{

class RunTest : public kv::mainwindow::test::ProgramTest
{
protected:
    RunTest()
    {
        w().Form_Load({});
        asked.clear();
        app().cfg.firmware_ver = 5;
        app().cfg.device_model = 5;
    }

    RunControl &run() { return *program.run; }
    kv::chart::KVView38 &chart() { return *app().chart; }
    kv::devicelink::DeviceLinkState &state() { return program.link.state; }
    void connected(int linkState = 4)
    {
        state().link.connected = -1;
        state().link.link_state = std::int16_t(linkState);
    }
    // Arms and starts a test; the press times are 1 s apart.
    void startTest()
    {
        clock.advance(1000);
        connected();
        run().ButtonPressed();
        clock.advance(1000);
        run().ButtonPressed();
        clock.advance(1000);
    }

    kv::platform::TestClock clock;
};

} // namespace kv::run::test
