// The program's link to a simulated controller, run on the test clock as the
// program runs it, and the program started again over the same settings.
#pragma once

#include "BenchSimHarness.h"
#include "WaitUntil.h"

#include "mainapp/common/App.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/LinkMachine.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/ChartLink.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace kv::config::test
{

// One run of the program's link: the port opened as the program opens it,
// the handshake driven by the link machine on the test clock.
class LinkRun
{
public:
    LinkRun(kv::common::App &app, kv::chart::KVView38 &chart, kv::devicelink::DeviceLink &link,
            kv::platform::TestClock &clock, kv::test::BenchSimHarness &sim)
        : chart_(chart), link_(link), clock_(clock), sim_(sim), machine_(app, link)
    {
        link.hooks.LinkByte = [this](std::uint8_t, std::int64_t ms) { machine_.LinkByte(ms); };
    }
    // Opens `port` (0: the TCP socket `tcpPort`, connected in the link's
    // own time); false when it did not open.
    bool open(int port, int tcpPort = 0)
    {
        if (tcpPort != 0) {
            chart_.setSocket(kv::chart::SC_Socket_Type, 2);
            chart_.setSocket(kv::chart::SC_TCP_port, std::int16_t(tcpPort));
            chart_.setRemoteHost(QStringLiteral("127.0.0.1"));
        }
        link_.state.link.link_state = 0;
        link_.state.link.link_deadline = 0;
        link_.decoder.shared.bytes_arrived = 0;
        link_.state.link.port_open = chart_.PortOpen(std::int16_t(port)) != 0;
        delivered_ = sim_.sentBytes();
        const auto by = link_.sentBy(kv::devicelink::Sender::Handshake);
        link_.SendLetters(QStringLiteral("S"));
        return link_.state.link.port_open;
    }
    // Lets `ms` pass in steps of 20 ms: the controller runs, what it sent
    // is delivered, the handshake's due steps are done.
    void run(int ms) { steps(ms, false); }
    // The same with a controller that answers within the millisecond the
    // program wrote in.
    void runAnswering(int ms) { steps(ms, true); }
    // Connected once the handshake has ended.
    bool connect()
    {
        for (int i = 0; i < 100 && sim_.receivedBytes().empty(); ++i)
            run(20); // a TCP connection is accepted first
        run(4000);
        return connected();
    }
    bool connected() const
    {
        return link_.state.link.link_state == 3 && !machine_.handshakeRunning();
    }
    // While the teeth set-up goes out, lets time pass as it passes for the
    // program, the test clock following real time in steps of 5 ms; then
    // lets `ms` pass for what waited for it.
    void finishSetUp(int ms = 1000)
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(kv::test::generousMs(1000));
        while (link_.teethSetUp.busy() && steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
            QCoreApplication::processEvents();
            steps(5, false, 5);
        }
        run(ms);
    }

private:
    void steps(int ms, bool answerAtOnce, int stepMs = 20)
    {
        for (int t = 0; t < ms; t += stepMs) {
            clock_.advance(stepMs);
            sim_.step(stepMs);
            deliver(sim_.sentBytes());
            link_.resendSteps.poll();
            machine_.poll();
            if (answerAtOnce) {
                sim_.pump();
                deliver(sim_.sentBytes());
            }
        }
    }
    // Delivers what the port holds until the controller's `sent` bytes in
    // all have arrived: they cross in real time.
    void deliver(std::uint64_t sent)
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(kv::test::generousMs(2000));
        while (delivered_ < sent && steady_clock::now() < deadline) {
            for (int b = chart_.PortInput(); b >= 0; b = chart_.PortInput(), ++delivered_)
                link_.deliver(static_cast<std::uint8_t>(b), chart_.link().InputArrival());
            link_.PortDrained();
            std::this_thread::sleep_for(microseconds(200));
        }
    }

    kv::chart::KVView38 &chart_;
    kv::devicelink::DeviceLink &link_;
    kv::platform::TestClock &clock_;
    kv::test::BenchSimHarness &sim_;
    kv::devicelink::LinkMachine machine_;
    // The controller's bytes delivered, or sent before the port opened.
    std::uint64_t delivered_ = 0;
};

// The program started again over the same settings folder.
struct Restarted {
    explicit Restarted(const QString &folder) : app(folder)
    {
        app.chart = &chart;
        kv::common::LoadSettings(app);
    }
    kv::common::App app;
    kv::chart::KVView38 chart;
    kv::devicelink::DeviceLink link{app};
};

} // namespace kv::config::test
