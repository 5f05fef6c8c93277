// A device link over a fresh App and chart control in a temporary home,
// with a live channel table of the controller's usual channels, the test
// clock, and a pseudo-terminal to open as the controller port when a test
// needs to see what is sent.
#pragma once

#include "mainapp/devicelink/DeviceLink.h"

#include "mainapp/common/App.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"

#include "PtyPair.h"
#include "TempHome.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kv::devicelink::test
{

// Live table rows: roller, engine, first thermocouple, load cell, first
// analog input, power, torque.
inline constexpr int kLiveKeys[] = {48, 49, 65, 73, 74, 50, 51};

// Binds a device link to its App and chart with that live table, a
// streaming link and a controller of model 5.
inline void configureRig(kv::common::App &app, kv::chart::KVView38 &chart, DeviceLink &link)
{
    app.chart = &chart;
    chart.setTestsel(-1);
    std::int16_t row = 0;
    for (const int key : kLiveKeys) {
        chart.setGch(row, kv::chart::chkey, key);
        chart.setGch(row, kv::chart::chfactor, 1.0f);
        chart.setGch(row, kv::chart::chmaxv, 100000.0f);
        ++row;
    }
    app.channels.ch_count = row;
    app.cfg.device_clock = 921600;
    app.cfg.firmware_ver = 5;
    app.cfg.device_model = 5;
    app.cfg.prescaler = 1;
    link.state.link.link_state = 4;
    chart.Process(-1, -1);
}

// The controller falls silent; it had last spoken after every write so far.
inline void lose(CommandGate &gate)
{
    gate.LinkLost(kv::platform::nowMs() + 1);
}

// The handshake after a loss and the controller's report of each output
// (none: a report that cannot tell): the closing differences to pay.
inline std::vector<BenchState::Write> back(CommandGate &gate,
                                           const std::map<int, float> &report = {})
{
    gate.HandshakeBegins();
    gate.HandshakeEnded();
    return gate.Reported([&](std::int16_t key) -> std::optional<float> {
        const auto r = report.find(key);
        return r == report.end() ? std::nullopt : std::optional(r->second);
    });
}

// Starts recording into a new test of the chart, as the run control does.
inline void startRecording(kv::chart::KVView38 &chart, DeviceLink &link)
{
    chart.AddTest(5000);
    chart.setTestsel(0);
    for (const int key : {48, 49, 65, 73, 74})
        chart.AddCh(static_cast<std::int16_t>(key), 0);
    link.state.rows.sample_pos = 50;
    link.state.rows.frame_pos = 50;
    link.state.run.test_running = true;
    link.state.run.running_test = chart.model().loadedTest(0);
}

class DeviceLinkTest : public kv::test::TempHomeTest
{
protected:
    DeviceLinkTest()
    {
        configureRig(app, chart, link);
        link.hooks.EndOfTest = [this] { ++endOfTest; };
        link.hooks.SeqRequestStop = [this] { ++stopRequests; };
    }

    ~DeviceLinkTest() override
    {
        chart.PortClose();
        if (savedPorts_.has_value())
            ::setenv("KORVALINT_PORTS", savedPorts_->c_str(), 1);
        else
            ::unsetenv("KORVALINT_PORTS");
    }

    // Opens the controller port on a pseudo-terminal.
    void openPort()
    {
        if (const char *old = std::getenv("KORVALINT_PORTS"))
            savedPorts_ = old;
        ::setenv("KORVALINT_PORTS", ("9=" + pty.slavePath()).c_str(), 1);
        ASSERT_EQ(chart.PortOpen(9), 1);
        link.state.link.port_open = true;
    }

    // Lets the resent parameters and the request after them go out, in
    // test time.
    void finishResend()
    {
        while (link.resendSteps.busy()) {
            clock.advance(1);
            link.resendSteps.poll();
        }
    }

    // Feeds bytes at the test clock's present time.
    void feed(std::initializer_list<int> bytes)
    {
        for (const int b : bytes)
            link.decoder.feed(static_cast<std::uint8_t>(b), clock.nowMs());
    }
    void feedData(int key, int value) { feed({key, value & 0xFF, (value >> 8) & 0xFF}); }

    // Roller period frames: ticks of the controller clock and pulses.
    void feedPeriod(std::uint32_t ticks, int pulses)
    {
        feed({':', static_cast<int>(ticks & 0xFF), static_cast<int>((ticks >> 8) & 0xFF)});
        feed({';', static_cast<int>((ticks >> 16) & 0xFF), pulses});
    }

    // What reached the controller port: "key=value" per parameter frame,
    // the letter of any other byte.
    std::vector<std::string> sent()
    {
        std::vector<std::string> out;
        // Writes are done when the call returns; the bytes already wait.
        const std::vector<std::uint8_t> bytes = pty.drain(10);
        for (std::size_t i = 0; i < bytes.size();) {
            if (bytes[i] >= 192 && i + 3 < bytes.size() &&
                (bytes[i] ^ bytes[i + 1] ^ bytes[i + 2]) == bytes[i + 3]) {
                const float v =
                    chart.GetConvertedCommand(bytes[i], bytes[i + 1] + 256 * bytes[i + 2]);
                out.push_back(std::to_string(bytes[i]) + "=" + QString::number(v).toStdString());
                i += 4;
            } else {
                out.push_back(std::string(1, static_cast<char>(bytes[i])));
                ++i;
            }
        }
        return out;
    }

    float liveRow(int pos, int row = 0)
    {
        chart.setTestsel(-1);
        return chart.DataMatrix(pos, static_cast<std::int16_t>(row));
    }

    kv::platform::TestClock clock;
    kv::common::App app{QString::fromStdString(home.configDir())};
    kv::chart::KVView38 chart;
    DeviceLink link{app};
    kv::test::PtyPair pty;
    int endOfTest = 0;
    int stopRequests = 0;

    // The peer had sent `sentBefore` bytes when the port opened.
    void portOpened(std::uint64_t sentBefore)
    {
        sentAtOpen_ = sentBefore;
        deliveredSinceOpen_ = 0;
    }
    // Delivers what the link holds, as the main window's Oncom does, until
    // the bytes the peer has sent in all (`sent`) since the port opened have
    // arrived, or the port is closed: they cross the link in real time.
    void deliverSent(std::uint64_t sent)
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(kv::test::generousMs(2000));
        for (;;) {
            while (link.state.link.port_open) {
                const int b = chart.PortInput();
                if (b < 0) {
                    link.PortDrained();
                    break;
                }
                link.deliver(static_cast<std::uint8_t>(b), chart.link().InputArrival());
                ++deliveredSinceOpen_;
            }
            if (!link.state.link.port_open || sentAtOpen_ + deliveredSinceOpen_ >= sent ||
                steady_clock::now() > deadline)
                return;
            std::this_thread::sleep_for(microseconds(200));
        }
    }

private:
    std::optional<std::string> savedPorts_;
    std::uint64_t sentAtOpen_ = 0;
    std::uint64_t deliveredSinceOpen_ = 0;
};

} // namespace kv::devicelink::test
