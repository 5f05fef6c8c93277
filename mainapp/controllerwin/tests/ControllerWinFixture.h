// A controller window's surroundings: a device link over a fresh program
// state, the link state machine, answered dialogs, the channel table, and
// the bench simulator as the controller on a pseudo-terminal. What the
// simulator received is read back as parsed commands.
#pragma once

#include "mainapp/controllerwin/ControllerWinEnv.h"
#include "mainapp/devicelink/tests/DeviceLinkFixture.h"
#include "mainapp/devicelink/tests/SimulatedController.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/devicelink/LinkMachine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

namespace kv::controllerwin::test
{

using Write = std::pair<int, int>; // key, raw 16-bit value

class ControllerWinTest : public kv::devicelink::test::DeviceLinkTest
{
protected:
    static constexpr int kCom = 23;

    ControllerWinTest()
    {
        dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked << r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = answer;
            return reply;
        });
    }

    ControllerWinEnv env()
    {
        return ControllerWinEnv{app, dialogs, channels, link, [this] { machine.SetLinkState(2); }, {}};
    }

    // The simulator as a connected, idle controller of that model and
    // firmware; the program knows its identity.
    void connect(int model = 5, int firmware = 5)
    {
        ASSERT_TRUE(controller.connect(kCom, model, firmware));
        app.cfg.device_model = static_cast<std::int16_t>(model);
        app.cfg.firmware_ver = static_cast<std::int16_t>(firmware);
        link.state.link.link_state = 3;
        controller.run(40);
        controller.sim().clearReceived();
    }

    // Parameter writes the simulator received, in order.
    std::vector<Write> writes()
    {
        std::vector<Write> out;
        for (const auto &c : controller.sim().commands())
            if (c.command.kind == kv::benchsim::Command::Kind::ParamWrite)
                out.emplace_back(c.command.bytes[0], c.command.bytes[1] + 256 * c.command.bytes[2]);
        return out;
    }
    std::vector<int> writesOf(int key)
    {
        std::vector<int> out;
        for (const Write &w : writes())
            if (w.first == key)
                out.push_back(w.second);
        return out;
    }
    // One-letter commands the simulator received, in order.
    std::string letters()
    {
        std::string out;
        for (const auto &c : controller.sim().commands())
            if (c.command.kind == kv::benchsim::Command::Kind::Letter)
                out += static_cast<char>(c.command.bytes[0]);
        return out;
    }
    void forget() { controller.sim().clearReceived(); }

    // Closes a window that deletes itself on close, and deletes it now.
    static void finish(QWidget *w)
    {
        QPointer<QWidget> alive(w);
        if (alive && (alive->isVisible() || !alive->testAttribute(Qt::WA_DeleteOnClose)))
            alive->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete alive.data();
    }

    kv::common::Dialogs dialogs;
    kv::channels::ChannelTable channels{app};
    kv::devicelink::LinkMachine machine{app, link};
    kv::devicelink::test::SimulatedController controller{app, chart, link, clock};
    QStringList asked;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

} // namespace kv::controllerwin::test
