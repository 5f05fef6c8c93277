// Soak of the controller link (not run by CI): the link state machine
// streams from the bench simulator over loopback TCP, in real time, while
// the simulator drops bytes, pauses, spoils parameter frame checks and
// drops the connection every few minutes. Reports reconnections, link
// losses, bytes and frames, the receiver's error counters and memory growth.
//
//   link_soak [minutes]   (default 60)
#include "BenchSim.h"
#include "Endpoints.h"

#include "mainapp/common/App.h"
#include "mainapp/common/Units.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/LinkMachine.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <thread>

namespace
{

// Scans /proc/self/status for the VmRSS line and parses its first run of digits; from_chars stops
// at the " kB" that follows. Gives 0 when the file, the line or the digits are missing.
long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) {
            long kib = 0;
            const std::size_t digits = line.find_first_of("0123456789");
            if (digits != std::string::npos)
                std::from_chars(line.data() + digits, line.data() + line.size(), kib);
            return kib;
        }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The platform must be set before QApplication is constructed, since it is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    int minutes = 60;
    // If the argument does not start with digits, from_chars leaves minutes at 60.
    if (argc > 1)
        std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), minutes);

    QTemporaryDir settings;
    kv::common::App app(settings.path());
    kv::chart::KVView38 chart;
    kv::devicelink::DeviceLink link(app);
    kv::devicelink::LinkMachine machine(app, link);
    app.chart = &chart;
    std::int16_t row = 0;
    // Sets up five channel rows, 0 to 4, each with factor 1 and maximum 100000; ch_count then
    // becomes 5.
    for (const int key : {48, 49, 65, 73, 74}) {
        chart.setGch(row, kv::chart::chkey, key);
        chart.setGch(row, kv::chart::chfactor, 1.0f);
        chart.setGch(row, kv::chart::chmaxv, 100000.0f);
        ++row;
    }
    app.channels.ch_count = row;
    app.cfg.device_model = 0;
    app.cfg.firmware_ver = 0;
    chart.Process(-1, -1);

    kv::benchsim::TcpEndpoint endpoint(0);
    if (!endpoint.ok()) {
        std::cerr << "link_soak: the simulator did not start: " << endpoint.error() << "\n";
        return 1;
    }
    kv::benchsim::Config config;
    config.networkPort = endpoint.boundPort();
    kv::benchsim::normalize(config);
    kv::benchsim::BenchSim sim(config);
    // Lets simulated time pass, moving bytes every tick of it.
    const auto step = [&](std::int64_t ms) {
        while (ms > 0) {
            const std::int64_t slice = std::min<std::int64_t>(ms, kv::benchsim::BenchSim::kTickMs);
            kv::benchsim::pump(endpoint, sim);
            sim.step(slice);
            kv::benchsim::pump(endpoint, sim);
            ms -= slice;
        }
    };
    // The teeth and prescaler come from the simulator and must be set before UpdateRpmConstant, so
    // that the rpm constant matches the simulated roller.
    app.cfg.roller_teeth = static_cast<std::int16_t>(sim.teeth());
    app.cfg.prescaler = sim.prescaler();
    kv::common::UpdateRpmConstant(app);
    chart.setSocket(0, 2);
    chart.setSocket(1, static_cast<std::int16_t>(endpoint.port()));
    chart.setRemoteHost(QStringLiteral("127.0.0.1"));

    long opens = 0, handshakes = 0, losses = 0, bytes = 0;
    // Counts every opening and clears the link deadline and the arrived-byte count before opening.
    // "S" is sent whether or not the open succeeded, and main_comm is recorded only on success.
    // The second argument is ignored.
    const auto open = [&](int port, bool) {
        ++opens;
        link.state.link.link_deadline = 0;
        link.decoder.shared.bytes_arrived = 0;
        link.state.link.port_open = chart.PortOpen(static_cast<std::int16_t>(port)) != 0;
        chart.PortOutput(QStringLiteral("S"), 1);
        if (link.state.link.port_open)
            app.cfg.main_comm = static_cast<std::int16_t>(port);
        return link.state.link.port_open;
    };
    bool runTimer = false;
    // Reconnection is always allowed. Enabling the run timer only sets a flag, and the main loop
    // then calls tmrRun_Timer every 1100 ms; only calls made through RunTimerTick are counted as
    // handshakes.
    machine.hooks.reconnectChecked = [] { return true; };
    machine.hooks.AbrirPuerto = open;
    machine.hooks.EnableRunTimer = [&] { runTimer = true; };
    machine.hooks.RunTimerTick = [&] {
        ++handshakes;
        machine.tmrRun_Timer();
    };
    // Every byte is counted and passed to the machine with its timestamp.
    link.hooks.LinkByte = [&](std::uint8_t, std::int64_t ms) {
        ++bytes;
        machine.LinkByte(ms);
    };
    bool wasConnected = false;
    // A loss is counted only on a change from connected to not connected; repeated reports while
    // disconnected add nothing.
    machine.hooks.ShowConnection = [&](kv::devicelink::LinkMachineHooks::Picture, const QString &) {
        const bool now = link.state.link.connected != 0;
        if (wasConnected && !now)
            ++losses;
        wasConnected = now;
    };
    link.state.windows.gauges_open = true; // a live window: the link streams
    // The first opening is made here; later ones come from the machine through the AbrirPuerto
    // hook.
    open(0, true);

    // A fixed seed makes the same sequence of faults repeat from run to run.
    std::mt19937 random(38);
    const long rssStart = residentKiB();
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::minutes(minutes);
    std::int64_t last = kv::platform::nowMs();
    // First run tick after 1.1 s, first fault after 3 s, a disconnect every 180 s and a report
    // every 60 s.
    std::int64_t nextTick = last + 1100, nextFault = last + 3000, nextDisconnect = last + 180000;
    std::int64_t nextReport = last + 60000;
    long faults = 0, disconnects = 0;
    // Each pass sleeps about 10 ms and then advances the simulator by the wall time that really
    // passed, so simulated time keeps up with real time.
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const std::int64_t now = kv::platform::nowMs();
        step(now - last);
        last = now;
        link.Oncom();
        machine.poll();
        // These direct timer calls do not go through RunTimerTick, so they are not counted as
        // handshakes.
        if (runTimer && now >= nextTick) {
            nextTick = now + 1100;
            machine.tmrRun_Timer();
        }
        kv::benchsim::Faults &f = sim.faults();
        if (now >= nextFault) {
            // The next fault comes 2 to 6 s later. Case 0 drops 1 to 5 bytes; case 1 pauses for
            // 200 to 1699 ms with a second argument of 0 to 2; the other case spoils the next
            // frame check.
            nextFault = now + 2000 + std::int64_t(random() % 4000);
            ++faults;
            switch (random() % 3) {
            case 0:
                f.dropBytes(1 + random() % 5);
                break;
            case 1:
                f.pause(200 + std::int64_t(random() % 1500), random() % 3);
                break;
            default:
                f.badCheckNextFrame();
                break;
            }
        }
        if (now >= nextDisconnect) {
            nextDisconnect = now + 180000;
            ++disconnects;
            f.disconnect();
        }
        if (now >= nextReport) {
            nextReport = now + 60000;
            std::printf("%3ld min: state %d, opens %ld, handshakes %ld, losses %ld, bytes %ld, "
                        "RSS %ld KiB\n",
                        long(std::chrono::duration_cast<std::chrono::minutes>(
                                 std::chrono::steady_clock::now() - start)
                                 .count()),
                        link.state.link.link_state, opens, handshakes, losses, bytes,
                        residentKiB());
            // Flushing makes each minute's line appear at once, even when output goes to a pipe.
            std::fflush(stdout);
        }
    }
    const kv::devicelink::RowCounters &r = link.state.rows;
    std::printf("soak of %d min: %ld faults injected, %ld disconnects\n", minutes, faults,
                disconnects);
    std::printf("port openings %ld, handshakes %ld, link losses %ld, final state %d\n", opens,
                handshakes, losses, link.state.link.link_state);
    std::printf("bytes %ld, rows missing (D+) %d, extra rows (D-) %d, bad frame checks (K) %d\n",
                bytes, r.count_dplus, r.count_dminus, link.decoder.shared.count_k);
    std::printf("resident memory %ld KiB at start, %ld KiB at end\n", rssStart, residentKiB());
    chart.PortClose();
    // The exit status is 0 only when the final link state is 3 or higher.
    return link.state.link.link_state >= 3 ? 0 : 1;
}
