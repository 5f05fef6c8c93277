// A whole program on the test clock, loaded, with the run control reached
// directly and a controller that counts as connected and streaming.
#pragma once

#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/run/RunControl.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"

#include <QDir>

#include <functional>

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
        folder = QString::fromStdString(home.root()) + QStringLiteral("/runs/");
        QDir().mkpath(folder);
        app().cfg.test_folder = folder;
        // No box may open while the controller's byte decoder calls us.
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            if (insideDecoder)
                ADD_FAILURE() << "a modal box inside the decoder's callback: "
                              << r.text.toStdString();
            asked << r.title + "|" + r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = answer;
            return reply;
        });
    }
    // Calls `callback` as the byte decoder calls the run (a button press
    // or the end of a test from the sample path).
    void fromDecoder(const std::function<void()> &callback)
    {
        insideDecoder = true;
        callback();
        insideDecoder = false;
    }

    RunControl &run() { return *program.run; }
    kv::chart::KVView38 &chart() { return *app().chart; }
    kv::devicelink::DeviceLinkState &state() { return program.link.state; }
    void connected(int linkState = 4)
    {
        state().link.connected = -1;
        state().link.link_state = std::int16_t(linkState);
    }
    // Arms and starts a test; the press times are 1 s apart. `controller`:
    // the controller's start button pressed, through the byte decoder.
    void startTest(bool controller = false)
    {
        const auto press = [&] {
            if (controller)
                fromDecoder([&] { program.link.hooks.ButtonPressed(0); });
            else
                run().ButtonPressed();
        };
        clock.advance(1000);
        connected();
        press();
        clock.advance(1000);
        press();
        clock.advance(1000);
    }

    kv::platform::TestClock clock;
    QString folder; // the test folder
    bool insideDecoder = false;
};

} // namespace kv::run::test
