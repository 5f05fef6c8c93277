// The link state machine, the connect handshake and the watchdog against
// the bench simulator over a pseudo-terminal, on the test clock.
#include "DeviceLinkFixture.h"

#include "BenchSimHarness.h"

#include "mainapp/devicelink/LinkMachine.h"

#include "chartcontrol/link/ChartLink.h"
#include "chartcontrol/link/LinkTypes.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::devicelink::test
{
namespace
{

// The pseudo-terminal port number that both the simulator and openPort use.
constexpr int kCom = 12;

enum class Transport { Pty, Tcp, Udp };

// A loopback UDP port free at the moment.
int freeUdpPort()
{
    // The address is zeroed, so the port is 0 and the system picks a free ephemeral port.
    // getsockname reads that port back before the socket is closed, so another socket may take it
    // before onUdp binds it.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class LinkMachineTest : public DeviceLinkTest
{
protected:
    void startSim(int model, bool idleChatter = true, Transport transport = Transport::Pty)
    {
        // normalize runs after the model and chatter switch are set, so the rest of the
        // configuration is completed from them.
        kv::benchsim::Config config;
        config.model = model;
        config.switches.idleChatter = idleChatter;
        kv::benchsim::normalize(config);
        int port = kCom;
        if (transport == Transport::Pty) {
            sim = kv::test::BenchSimHarness::onPty(kCom, config);
        } else if (transport == Transport::Tcp) {
            sim = kv::test::BenchSimHarness::onTcp(config);
            ASSERT_TRUE(sim);
            // Network transports select the socket type and ports on the chart, then open port 0
            // instead of kCom.
            chart.setSocket(kv::chart::SC_Socket_Type, 2);
            chart.setSocket(kv::chart::SC_TCP_port, std::int16_t(sim->tcpPort()));
            port = 0;
        } else {
            const int in = freeUdpPort();
            sim = kv::test::BenchSimHarness::onUdp(in, config);
            ASSERT_TRUE(sim);
            chart.setSocket(kv::chart::SC_Socket_Type, 1);
            chart.setSocket(kv::chart::SC_UDP_in_port, std::int16_t(in));
            chart.setSocket(kv::chart::SC_UDP_out_port, std::int16_t(sim->udpPort()));
            port = 0;
        }
        ASSERT_TRUE(sim);
        chart.setRemoteHost(QStringLiteral("127.0.0.1"));
        // Model, firmware and link state are cleared so the handshake has to rediscover the
        // controller.
        app.cfg.device_model = 0;
        app.cfg.firmware_ver = 0;
        link.state.link.link_state = 0;
        // Each delivered byte is counted and its arrival time is passed to the state machine,
        // which is how received bytes drive the handshake and watchdog.
        link.hooks.LinkByte = [this](std::uint8_t, std::int64_t ms) {
            ++received;
            machine.LinkByte(ms);
        };
        // The machine's hooks are wired to the fixture. Reconnecting follows the reconnect flag,
        // opening goes through openPort (so every reopen is counted), and the connecting window is
        // modelled by a flag.
        machine.hooks.reconnectChecked = [this] { return reconnect; };
        machine.hooks.AbrirPuerto = [this](int port, bool) { return openPort(port); };
        machine.hooks.EnableRunTimer = [this] { runTimer = true; };
        machine.hooks.ShowConnecting = [this] { link.state.windows.frmConnecting_open = true; };
        machine.hooks.CloseConnecting = [this] { link.state.windows.frmConnecting_open = false; };
        // Progress items are recorded as "item:text", for example "10:CONNECT TIMEOUT".
        link.hooks.ConnectingUpdate = [this](int item, const QString &text) {
            progress << QString::number(item) + QLatin1Char(':') + text;
        };
        ASSERT_TRUE(openPort(port));
    }

    bool openPort(int port)
    {
        // Every attempt is counted, including those that fail, as when the simulator is gone.
        ++opens;
        link.state.link.port_open = chart.PortOpen(static_cast<std::int16_t>(port)) != 0;
        // portOpened gets the simulator's sent-byte count so far, or 0 when there is no simulator.
        portOpened(sim ? sim->sentBytes() : 0);
        // Every opening writes an "S" first, which is why the handshake tests read the simulator's
        // input after its first byte.
        chart.PortOutput(QStringLiteral("S"), 1);
        if (link.state.link.port_open)
            app.cfg.main_comm = static_cast<std::int16_t>(port);
        // Clearing the deadline and the arrival count makes each opening start from the same link
        // state.
        link.state.link.link_deadline = 0;
        link.decoder.shared.bytes_arrived = 0;
        return link.state.link.port_open;
    }

    // Lets `ms` pass in steps of 20 ms: the simulator runs, the link is
    // drained, due handshake steps are done, and the run timer ticks every
    // 1100 ms once enabled.
    void run(int ms)
    {
        // ms is handled in whole 20 ms steps, so a value that is not a multiple of 20 is rounded
        // up. Within a step, pending resend steps are polled before the machine, so handshake
        // commands queue behind a resend in progress.
        for (int t = 0; t < ms; t += 20) {
            clock.advance(20);
            if (sim)
                sim->step(20);
            drain();
            link.resendSteps.poll();
            machine.poll();
            // nextTick starts at 0, so the first step after runTimer is set ticks at once, and
            // every 1100 ms after that.
            if (runTimer && clock.nowMs() >= nextTick) {
                nextTick = clock.nowMs() + 1100;
                machine.tmrRun_Timer();
            }
        }
    }
    void drain()
    {
        // Without a simulator, link.Oncom reads the port directly. That is how an unplugged device
        // is noticed.
        if (sim)
            deliverSent(sim->sentBytes());
        else
            link.Oncom();
    }

    // What the simulator received after the first `skip` bytes.
    std::vector<int> sentAfter(std::size_t skip)
    {
        const auto bytes = sim->receivedBytes();
        // skip is clamped to the size, so a skip past the end gives an empty vector instead of a
        // bad iterator.
        return {bytes.begin() + std::min(skip, bytes.size()), bytes.end()};
    }

    // The machine works on the same app and link objects the tests inspect.
    LinkMachine machine{app, link};
    // Empty after reset, which stands for an unplugged adapter; run and drain then skip the
    // simulator.
    std::unique_ptr<kv::test::BenchSimHarness> sim;
    long received = 0;
    int opens = 0;
    // Read by the reconnectChecked hook each time it is called, so a test can change it mid-run.
    bool reconnect = true;
    bool runTimer = false;
    std::int64_t nextTick = 0;
    QStringList progress;
};

// A model together with the bytes it should receive after the opening "S".
struct ModelBytes {
    int model;
    std::vector<int> sent;
};

class HandshakeBytes : public LinkMachineTest, public ::testing::WithParamInterface<ModelBytes>
{
};

// After the opening "S", models 5 and 4 receive S, C, V, & and S, while model 3 receives only S, C
// and S. The link must end in state 3 with the connecting window closed and a status naming the
// model.
TEST_P(HandshakeBytes, CommandsAfterTheFirstByteFollowTheModel)
{
    startSim(GetParam().model);
    run(20); // the opening "S" reaches the simulator
    ASSERT_EQ(sentAfter(0), std::vector<int>{'S'});
    run(3000);
    EXPECT_EQ(sentAfter(1), GetParam().sent);
    EXPECT_EQ(link.state.link.link_state, 3);
    EXPECT_NE(link.state.link.connected, 0);
    EXPECT_EQ(app.cfg.device_model, GetParam().model);
    EXPECT_FALSE(machine.handshakeRunning());
    EXPECT_FALSE(link.state.windows.frmConnecting_open) << "closed at the end";
    EXPECT_EQ(machine.connectionText(),
              app.lang_text(172) + QStringLiteral(" (KV%1)").arg(GetParam().model));
}

// The byte values are the ASCII codes of the letters S (0x53), C (0x43), V (0x56) and & (0x26).
INSTANTIATE_TEST_SUITE_P(Models, HandshakeBytes,
                         ::testing::Values(ModelBytes{5, {0x53, 0x43, 0x56, 0x26, 0x53}},
                                           ModelBytes{4, {0x53, 0x43, 0x56, 0x26, 0x53}},
                                           ModelBytes{3, {0x53, 0x43, 0x53}}),
                         [](const auto &info) {
                             return "model" + std::to_string(info.param.model);
                         });

TEST_F(LinkMachineTest, HandshakeCommandsWaitForParametersBeingResent)
{
    startSim(5);
    // A resend still going out (here a stand-in byte after 0.8 s): the
    // handshake's next commands follow it, as when the resend held the
    // thread.
    link.resendSteps.pause(800);
    // The queued step runs only after the 800 ms pause, so the 'x' goes out between the
    // handshake's "C" and its "V".
    link.resendSteps.then([this] { chart.PortOutput(QStringLiteral("x"), 1); });
    run(3000);
    EXPECT_EQ(sentAfter(1), (std::vector<int>{'S', 'C', 'x', 'V', '&', 'S'}));
    EXPECT_EQ(link.state.link.link_state, 3);
}

class NetworkLink : public LinkMachineTest, public ::testing::WithParamInterface<Transport>
{
};

// Over TCP or UDP the same commands as over the pseudo-terminal go out. A live window then
// switches to streaming, with more than 150 bytes arriving in 1.5 s.
TEST_P(NetworkLink, ConnectsAndStreams)
{
    startSim(5, true, GetParam());
    // Waits up to 100 × 20 = 2000 ms for the simulator's first received byte before the
    // handshake's time runs.
    for (int i = 0; i < 100 && sim->receivedBytes().empty(); ++i)
        run(20); // a TCP connection is accepted first
    run(3000);
    EXPECT_EQ(sentAfter(1), (std::vector<int>{0x53, 0x43, 0x56, 0x26, 0x53}));
    EXPECT_EQ(link.state.link.link_state, 3);
    link.state.windows.frmOnLine_open = true;
    machine.SetLinkState(2);
    const long before = received;
    run(1500);
    EXPECT_GT(received - before, 150);
    EXPECT_NE(link.state.link.connected, 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, NetworkLink, ::testing::Values(Transport::Tcp, Transport::Udp),
                         [](const auto &info) {
                             return info.param == Transport::Tcp ? "tcp" : "udp";
                         });

// The program held up past a run timer tick while the controller went on
// sending: the tick comes before the port's poll and finds the bytes
// waiting there, idle or streaming for a live window.
class HeldUpTick : public LinkMachineTest, public ::testing::WithParamInterface<bool>
{
};

// The ticks are driven by hand. The first tick after a quiet 600 ms leaves bytes_arrived at 0.
// Then 1100 ms of the simulator's output reaches the port without being drained, and the next tick
// must still count the link as connected, in state 4 when streaming or 3 when idle.
TEST_P(HeldUpTick, FindsTheBytesWaitingInThePort)
{
    const bool streaming = GetParam();
    startSim(5);
    run(3000);
    ASSERT_EQ(link.state.link.link_state, 3);
    if (streaming) {
        link.state.windows.frmOnLine_open = true;
        machine.SetLinkState(2);
        run(500);
        ASSERT_EQ(link.state.link.link_state, 4);
    }
    runTimer = false; // the test ticks
    run(600);
    machine.tmrRun_Timer();
    ASSERT_NE(link.state.link.connected, 0);
    ASSERT_EQ(link.decoder.shared.bytes_arrived, 0);
    // 1100 ms of the controller's bytes cross into the port; nobody reads
    // them before the tick.
    clock.advance(1100);
    sim->step(1100);
    // Waits up to 2 s for the chart link to report that bytes are waiting at the port before the
    // tick runs.
    ASSERT_TRUE(kv::test::waitUntil([&] { return chart.link().PollLink(); }, 2000));
    machine.tmrRun_Timer();
    EXPECT_NE(link.state.link.connected, 0);
    EXPECT_EQ(link.state.link.link_state, streaming ? 4 : 3);
}

INSTANTIATE_TEST_SUITE_P(Links, HeldUpTick, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "streaming" : "idle"; });

// A connected value of -1 with link state 2 is the connecting case. The status must come from text
// 469 followed by the model, whatever text 460 holds.
TEST_F(LinkMachineTest, WhileConnectingTheStatusSaysSo)
{
    // Text 460 names the raw values of the on-line channels.
    app.lang.lang_text[460] = QStringLiteral("Raw Value");
    app.lang.lang_text[469] = QStringLiteral("Connecting");
    link.state.link.connected = -1;
    link.state.link.link_state = 2;
    app.cfg.device_model = 4;
    EXPECT_EQ(machine.connectionText(), QStringLiteral("Connecting (KV4)"));
}

// The first live window moves the state straight to 4 and sends one "R"; a second window sends
// nothing more. While streaming, more than 300 bytes arrive in 3 s, along with at least three "R"
// keep-alives. Closing both windows returns the state to 3 with a single "S" as the last byte
// sent.
TEST_F(LinkMachineTest, LiveConsumerStreamsThenIdlesAndKeepAliveFlows)
{
    startSim(5);
    run(3000);
    ASSERT_EQ(link.state.link.link_state, 3);
    const std::size_t before = sim->receivedBytes().size();
    link.state.windows.gauges_open = true;
    machine.SetLinkState(2);
    EXPECT_EQ(link.state.link.link_state, 4);
    link.state.windows.frmPIDMonitor_open = true;
    machine.SetLinkState(2); // a second live window sends nothing
    run(20);
    EXPECT_EQ(sentAfter(before), std::vector<int>{'R'});
    const long bytesBefore = received;
    run(3000);
    EXPECT_GT(received - bytesBefore, 300) << "data frames flow";
    const auto streaming = sentAfter(before);
    EXPECT_GE(std::count(streaming.begin(), streaming.end(), 'R'), 3) << "keep-alive";
    link.state.windows.gauges_open = false;
    link.state.windows.frmPIDMonitor_open = false;
    const std::size_t idle = sim->receivedBytes().size();
    machine.SetLinkState(2);
    run(2500);
    EXPECT_EQ(link.state.link.link_state, 3);
    // A keep-alive may still have been on its way; nothing follows the "S".
    const auto stopped = sentAfter(idle);
    ASSERT_FALSE(stopped.empty());
    EXPECT_EQ(stopped.back(), 'S');
    EXPECT_EQ(std::count(stopped.begin(), stopped.end(), 'S'), 1);
    EXPECT_NE(link.state.link.connected, 0) << "the idle chatter keeps it connected";
}

// After 2.3 s of silence while streaming, the link is lost: state 0, channel 48 reset to raw -1
// and value 0, and the status set from text 173. Model and firmware are kept.
TEST_F(LinkMachineTest, LossWhileStreamingThenReconnectEveryFiveSeconds)
{
    startSim(5);
    run(3000);
    link.state.windows.gauges_open = true;
    machine.SetLinkState(2);
    run(2000);
    ASSERT_EQ(link.state.link.link_state, 4);
    const kv::common::SettingsState known = app.cfg;
    ASSERT_GT(known.firmware_ver, 0);
    sim->sim().faults().setSilent(true);
    run(2300);
    EXPECT_EQ(link.state.link.link_state, 0);
    EXPECT_EQ(link.state.link.connected, 0);
    EXPECT_EQ(link.state.live.ch_raw[48], -1);
    EXPECT_EQ(link.state.live.ch_value[48], 0);
    // The controller's identity stays until another one reports.
    EXPECT_EQ(app.cfg.firmware_ver, known.firmware_ver);
    EXPECT_EQ(app.cfg.device_model, known.device_model);
    EXPECT_EQ(machine.connectionText(), app.lang_text(173));
    const int opensAtLoss = opens;

    // The first tick after the loss sets the time, then one opening every 5 s.
    run(12500);
    EXPECT_EQ(opens - opensAtLoss, 2) << "reopened every 5 s";
    // The gauges window is still open, so once the controller answers again the reconnection goes
    // on to streaming, state 4.
    sim->sim().faults().setSilent(false);
    run(8000);
    EXPECT_EQ(link.state.link.link_state, 4);
    EXPECT_NE(link.state.link.connected, 0);
}

// A model that sends no parameter frame at the handshake reports by
// answering it: the throttle left open at a loss closes only once it has,
// never at the end of a handshake the controller did not hear.
TEST_F(LinkMachineTest, AModelWithoutAFrameIsOwedItsClosingUntilItAnswers)
{
    startSim(3);
    run(3000);
    ASSERT_NE(link.state.link.connected, 0);
    {
        // by lives only around the single send.
        const auto by = link.sentByOperator();
        link.SendParamValue(kv::chart::CTRL_THR1, 100); // F9
    }
    run(500);
    // The simulator holds the raw value 255 for the throttle sent as 100.
    ASSERT_EQ(sim->sim().params().raw(kv::chart::CTRL_THR1), 255);
    sim->sim().setLinkLost(true);
    run(2500);
    ASSERT_EQ(link.state.link.connected, 0);
    sim->sim().setLinkLost(false);
    // Steps in 20 ms until the reconnection's handshake starts, for at most 10 s.
    for (int t = 0; t < 10000 && !machine.handshakeRunning(); t += 20)
        run(20);
    ASSERT_TRUE(machine.handshakeRunning()) << "the return's handshake";
    // Losing the link again before the "C" arrives means this handshake must not count as the
    // controller's answer. The throttle stays at 255 until the later connection succeeds.
    sim->sim().setLinkLost(true); // before it hears the "C"
    run(5000);
    ASSERT_FALSE(machine.handshakeRunning());
    ASSERT_EQ(link.state.link.connected, 0) << "lost again";
    sim->sim().setLinkLost(false);
    run(8000);
    ASSERT_NE(link.state.link.connected, 0);
    EXPECT_EQ(sim->sim().params().raw(kv::chart::CTRL_THR1), 0) << "closed once it answered";
}

// Dropping the simulator while streaming loses the link within 3 s, and for 6 s the reopen
// attempts fail. A new simulator on the same port then brings the link back to streaming within 9
// s.
TEST_F(LinkMachineTest, UnpluggedAdapterIsALostLinkAndReplugReconnects)
{
    startSim(5);
    run(3000);
    link.state.windows.gauges_open = true;
    machine.SetLinkState(2);
    run(1000);
    ASSERT_EQ(link.state.link.link_state, 4);
    sim.reset(); // the device goes away under the open port
    run(3000);
    EXPECT_EQ(link.state.link.connected, 0);
    EXPECT_EQ(link.state.link.link_state, 0);
    run(6000); // reopening fails quietly
    kv::benchsim::Config config;
    kv::benchsim::normalize(config);
    sim = kv::test::BenchSimHarness::onPty(kCom, config); // plugged in again
    ASSERT_TRUE(sim);
    run(9000);
    EXPECT_EQ(link.state.link.link_state, 4);
    EXPECT_NE(link.state.link.connected, 0);
}

// With chatter off and the controller silent, one stray byte timed 1 ms ahead starts the
// handshake. It is still running after 20 s and ends within 3 s more; the watchdog then finds no
// bytes and declares the link lost.
TEST_F(LinkMachineTest, SilentControllerTimesOutAndIsThenDeclaredLost)
{
    startSim(5, false);
    sim->sim().faults().setSilent(true);
    // One stray byte starts the handshake; nothing answers it.
    link.decoder.feed('x', clock.nowMs() + 1);
    ASSERT_TRUE(machine.handshakeRunning());
    run(20000);
    EXPECT_TRUE(machine.handshakeRunning()) << "101 rounds of 200 ms";
    run(1500);
    // The timeout item may already have been shown and the window closed, so either outcome
    // passes.
    EXPECT_TRUE(progress.contains(QStringLiteral("10:CONNECT TIMEOUT")) ||
                !link.state.windows.frmConnecting_open);
    run(1500);
    EXPECT_FALSE(machine.handshakeRunning());
    run(3000);
    EXPECT_EQ(link.state.link.connected, 0) << "the watchdog finds no bytes";
    EXPECT_EQ(link.state.link.link_state, 0);
}

// For 30 s a byte arrives every 100 ms, cycling through 20 values starting at 0x41, but none
// identifies a controller. The model stays 0, and exactly one "C" goes out, so a second handshake
// never overlaps the first.
TEST_F(LinkMachineTest, GarbageNeverIdentifiesAndProbingEndsInLoss)
{
    startSim(5, false);
    sim->sim().faults().setSilent(true);
    reconnect = false;
    // Bytes that never form the controller's identity keep arriving.
    for (int t = 0; t < 30000; t += 100) {
        link.decoder.feed(static_cast<std::uint8_t>(0x41 + (t / 100) % 20), clock.nowMs());
        run(100);
    }
    EXPECT_FALSE(machine.handshakeRunning());
    EXPECT_EQ(app.cfg.device_model, 0);
    const auto sent = sentAfter(1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 'C'), 1) << "one handshake at a time";
}

// Three probing requests 1.6 s apart use up the probes, leaving state 1 with probe_tries at 0.
// With no bytes arrived and reconnecting off, the next tick sets connected and link state to 0.
TEST_F(LinkMachineTest, ProbingLinkWhoseProbesAreSpentIsLost)
{
    startSim(5, false);
    machine.hooks.reconnectChecked = [] { return false; };
    link.state.link.connected = -1;
    link.state.link.link_deadline = clock.nowMs();
    for (int i = 0; i < 3; ++i) {
        machine.SetLinkState(1);
        clock.advance(1600);
    }
    ASSERT_EQ(link.state.link.link_state, 1);
    ASSERT_EQ(machine.probe_tries, 0);
    link.decoder.shared.bytes_arrived = 0;
    machine.tmrRun_Timer();
    EXPECT_EQ(link.state.link.connected, 0);
    EXPECT_EQ(link.state.link.link_state, 0);
}

// A byte arriving before link_deadline (now + 1000 ms) starts nothing. Polls at 500 ms still start
// nothing; the poll at 1100 ms, past the deadline, starts the handshake.
TEST_F(LinkMachineTest, ByteBeforeTheLinkDeadlineDefersTheHandshake)
{
    startSim(5, false);
    sim->sim().faults().setSilent(true);
    link.state.link.link_deadline = clock.nowMs() + 1000;
    link.decoder.feed('%', clock.nowMs());
    EXPECT_FALSE(machine.handshakeRunning());
    clock.advance(500);
    machine.poll();
    EXPECT_FALSE(machine.handshakeRunning());
    clock.advance(600);
    machine.poll();
    EXPECT_TRUE(machine.handshakeRunning()) << "started once the deadline passed";
}

// With reconnecting off, the run timer still ticks and checks alarms about every 1100 ms: five
// times in 5 s, of which the test asks for at least 3. The chatting simulator's bytes still bring
// the link to state 3.
TEST_F(LinkMachineTest, ReconnectUncheckedKeepsTickingAndBytesStillConnect)
{
    startSim(5);
    reconnect = false;
    int alarms = 0;
    machine.hooks.CheckAlarms = [&] { ++alarms; };
    runTimer = true;
    run(5000);
    EXPECT_GE(alarms, 3);
    EXPECT_EQ(link.state.link.link_state, 3);
}

// While the port detection window is open, ten ticks open nothing. After it closes, ten more ticks
// open the port exactly once.
TEST_F(LinkMachineTest, NoReopeningWhilePortDetectionProbes)
{
    startSim(5, false);
    sim->sim().faults().setSilent(true);
    link.state.windows.frmAutoComms_open = true;
    const int before = opens;
    for (int i = 0; i < 10; ++i) {
        clock.advance(1100);
        machine.tmrRun_Timer();
    }
    EXPECT_EQ(opens, before);
    link.state.windows.frmAutoComms_open = false;
    for (int i = 0; i < 10; ++i) {
        clock.advance(1100);
        machine.tmrRun_Timer();
    }
    EXPECT_EQ(opens, before + 1) << "the first tick sets the time, the sixth reopens";
}

// While a test is running with a tool window open, a tick sends no keep-alive. Once the window
// closes, the next tick sends one "R".
TEST_F(LinkMachineTest, ToolWindowSuppressesTheKeepAlive)
{
    startSim(5);
    run(3000);
    link.state.run.test_running = true;
    link.state.windows.tool_window_open = true;
    const std::size_t before = sim->receivedBytes().size();
    machine.tmrRun_Timer();
    run(20);
    EXPECT_TRUE(sentAfter(before).empty());
    link.state.windows.tool_window_open = false;
    machine.tmrRun_Timer();
    run(20);
    EXPECT_EQ(sentAfter(before), std::vector<int>{'R'});
}

} // namespace
} // namespace kv::devicelink::test
