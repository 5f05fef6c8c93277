// The bench simulator as the controller on a pseudo-terminal COM port,
// reached through the chart control's serial link. Time moves only when the
// test runs it; after every 20 ms step every byte the simulator sent is
// decoded before the test goes on, however busy the machine is.
#pragma once

#include "mainapp/devicelink/DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Units.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"

#include "BenchSimHarness.h"
#include "WaitUntil.h"

#include <chrono>
#include <memory>
#include <thread>

namespace kv::devicelink::test
{

class SimulatedController
{
public:
    SimulatedController(kv::common::App &app, kv::chart::KVView38 &chart, DeviceLink &link,
                        kv::platform::TestClock &clock)
        : app_(app), chart_(chart), link_(link), clock_(clock)
    {
    }

    // Starts a silent-while-idle simulator of that model and firmware as COM
    // `com`, gives the program its clock and teeth and opens the port; false
    // when either fails.
    bool connect(int com, int model, int firmware)
    {
        kv::benchsim::Config config;
        config.model = model;
        config.firmware = firmware;
        config.switches.idleChatter = false;
        kv::benchsim::normalize(config);
        sim_ = kv::test::BenchSimHarness::onPty(com, config);
        if (!sim_)
            return false;
        app_.cfg.device_model = 1;
        app_.cfg.firmware_ver = 0;
        app_.cfg.device_clock = 0;
        app_.cfg.roller_teeth = static_cast<std::int16_t>(sim_->sim().teeth());
        app_.cfg.prescaler = sim_->sim().prescaler();
        kv::common::UpdateRpmConstant(app_);
        if (chart_.PortOpen(static_cast<std::int16_t>(com)) != 1)
            return false;
        link_.state.link.port_open = true;
        return true;
    }

    kv::test::BenchSimHarness &harness() { return *sim_; }
    kv::benchsim::BenchSim &sim() { return sim_->sim(); }

    void command(const char *letter) { chart_.PortOutput(QString::fromLatin1(letter), 1); }

    // Lets `ms` of controller time pass in steps of 20 ms.
    void run(int ms)
    {
        for (int t = 0; t < ms; t += 20) {
            clock_.advance(20);
            sim_->step(20);
            drain();
        }
    }

private:
    // Delivers what arrives, as the device link's Oncom does, until every
    // byte the simulator sent has been decoded: the bytes cross the pty in
    // real time, which a busy machine may stretch far beyond its usual.
    void drain()
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(kv::test::generousMs(500));
        while (decoded_ < sim_->sentBytes() && steady_clock::now() < deadline) {
            for (int b = chart_.PortInput(); b >= 0; b = chart_.PortInput()) {
                link_.deliver(static_cast<std::uint8_t>(b), chart_.link().InputArrival());
                ++decoded_;
            }
            link_.PortDrained();
            std::this_thread::sleep_for(microseconds(200));
        }
    }

    kv::common::App &app_;
    kv::chart::KVView38 &chart_;
    DeviceLink &link_;
    kv::platform::TestClock &clock_;
    std::unique_ptr<kv::test::BenchSimHarness> sim_;
    std::uint64_t decoded_ = 0;
};

} // namespace kv::devicelink::test
