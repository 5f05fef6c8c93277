// The simulator over real links: the harness's pty (as a COM number) and
// loopback TCP, the UDP pair, the discovery responder, and the benchsim
// program itself.
#include "BenchSimHarness.h"
#include "FrameReader.h"
#include "Options.h"
#include "WaitUntil.h"

#include "platform/MonoClock.h"
#include "platform/PortNames.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kv::benchsim;
using kv::benchsim::test::FrameReader;
using kv::test::BenchSimHarness;

namespace
{

sockaddr_in loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A socket of `type` on 127.0.0.1, connected to `port` (TCP) or bound to
// `bindPort` (UDP).
int loopbackSocket(int type, int port, int bindPort = -1)
{
    const int fd = ::socket(AF_INET, type, 0);
    // bindPort 0 binds to a free port, which portOf() can then read; -1 leaves the socket unbound.
    if (bindPort >= 0) {
        const sockaddr_in a = loopback(bindPort);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a), 0);
    }
    // Port 0 skips connect, so the UDP socket uses sendto and accepts datagrams from any sender.
    if (port > 0) {
        const sockaddr_in a = loopback(port);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a), 0);
    }
    return fd;
}

// Returns the local port the system assigned to the socket, in host order.
int portOf(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

// Adds what `fd` delivers to `got` until `done` says so, the peer closes
// or the generous deadline of a 2 s wait passed.
template <typename Buffer, typename Done> void readInto(int fd, Buffer &got, Done done)
{
    std::uint8_t buf[1024];
    bool open = true;
    // Each try polls for at most 10 ms, so the wait can check its deadline. A read of 0 or an
    // error marks the peer closed, and no further reads are made.
    kv::test::waitUntil(
        [&] {
            pollfd p{fd, POLLIN, 0};
            if (open && ::poll(&p, 1, 10) > 0) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                open = n > 0;
                if (open)
                    got.insert(got.end(), buf, buf + n);
            }
            return !open || done(got);
        },
        2000);
}

// Same as readInto, but into a fresh buffer that is returned.
template <typename Done> Bytes readUntil(int fd, Done done)
{
    Bytes got;
    readInto(fd, got, done);
    return got;
}

// Moves bytes until the simulator received some.
void pumpUntilReceived(BenchSimHarness &h)
{
    // Each try calls the harness's pump. If nothing is received within 200 ms, the test fails.
    EXPECT_TRUE(kv::test::waitUntil(
        [&] {
            h.pump();
            return !h.receivedText().empty();
        },
        200));
}

// Decodes from scratch on each call, so a buffer cut mid-line yields only its complete lines.
std::vector<std::string> textsOf(const Bytes &bytes)
{
    FrameReader r;
    r.feed(bytes);
    return r.texts();
}

} // namespace

TEST(Link, PtyIsReachableAsAComNumberAndRecordsWhatItGets)
{
    // The value from before is saved so the test can check that leaving the harness's scope
    // restores the variable.
    const char *before = std::getenv("KORVALINT_PORTS");
    const std::string saved = before ? before : "";
    {
        // COM 7 must resolve, through the platform's port names, to the harness's pty.
        auto h = BenchSimHarness::onPty(7);
        EXPECT_EQ(kv::platform::devicePathOfPort(7), h->devicePath());
        kv::platform::SerialPort port;
        ASSERT_TRUE(port.open(kv::platform::devicePathOfPort(7))) << port.error();
        const std::uint8_t v = 'V';
        port.write(&v, 1);
        pumpUntilReceived(*h);
        EXPECT_EQ(h->receivedText(), "V");
        // The "V" answer is two lines: the version line and the build text.
        Bytes got = readUntil(port.fd(), [](const Bytes &b) { return textsOf(b).size() >= 2; });
        EXPECT_EQ(textsOf(got), (std::vector<std::string>{"%V-05", "%ver:BenchSim KV5"}));

        // Stepping 500 ms of simulated time lets idle chatter reach the port, starting with the
        // model line.
        h->step(500); // idle chatter reaches the port
        got = readUntil(port.fd(), [](const Bytes &b) { return textsOf(b).size() >= 2; });
        EXPECT_EQ(textsOf(got).at(0), "%KV-5");
    }
    const char *after = std::getenv("KORVALINT_PORTS");
    EXPECT_EQ(after ? after : "", saved);
}

TEST(Link, TcpServesOneProgramOnLoopbackAndCanDropIt)
{
    auto h = BenchSimHarness::onTcp();
    // A port above 0 shows that the listening socket is bound.
    ASSERT_GT(h->tcpPort(), 0);
    const int fd = loopbackSocket(SOCK_STREAM, h->tcpPort());
    ASSERT_EQ(::send(fd, "S", 1, 0), 1);
    pumpUntilReceived(*h);
    EXPECT_TRUE(h->tcpConnected());
    EXPECT_EQ(h->receivedText(), "S");
    const int port = h->tcpPort();
    // The real TCP port shows up as network setting 2, low byte first.
    EXPECT_EQ(h->sim().networkSetting(2),
              (Bytes{std::uint8_t(port & 0xFF), std::uint8_t(port >> 8)}));
    // On model 5, four lines answer "S".
    const Bytes got = readUntil(fd, [](const Bytes &b) { return textsOf(b).size() >= 4; });
    EXPECT_EQ(textsOf(got).at(0), "%KV-5");

    // faults().disconnect() takes effect at the next pump, and the peer then reads end of stream.
    h->sim().faults().disconnect();
    h->pump();
    EXPECT_FALSE(h->tcpConnected());
    std::uint8_t byte;
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(::read(fd, &byte, 1), 0); // closed by the simulator
    ::close(fd);
}

TEST(Link, UdpHarnessSendsToTheProgramsPortAndReportsItsOwn)
{
    // This socket stands for the program: it is bound to a free port, and the harness is told to
    // send there.
    const int program = loopbackSocket(SOCK_DGRAM, 0, 0);
    auto h = BenchSimHarness::onUdp(portOf(program));
    const int port = h->udpPort();
    ASSERT_GT(port, 0);
    const sockaddr_in to = loopback(port);
    ::sendto(program, "V", 1, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    pumpUntilReceived(*h);
    const Bytes got = readUntil(program, [](const Bytes &b) { return textsOf(b).size() >= 2; });
    EXPECT_EQ(textsOf(got).at(0), "%V-05");
    // The network settings report the port the simulator listens on.
    EXPECT_EQ(h->sim().networkSetting(2),
              (Bytes{std::uint8_t(port & 0xFF), std::uint8_t(port >> 8)}));
    ::close(program);
}

TEST(Link, HarnessFollowsTheTestClock)
{
    // syncToClock brings the simulator to the clock's elapsed time: after advancing 130 ms it
    // reads 130, and a later step of 20 makes 150.
    kv::platform::TestClock clock;
    auto h = BenchSimHarness::onTcp();
    h->syncToClock();
    clock.advance(130);
    h->syncToClock();
    EXPECT_EQ(h->sim().timeMs(), 130);
    h->step(20);
    EXPECT_EQ(h->sim().timeMs(), 150);
}

TEST(Link, UdpReceivesOnOnePortAndSendsToTheOther)
{
    const int program = loopbackSocket(SOCK_DGRAM, 0, 0);
    // An in-port of 0 lets the system choose; the out-port is where the simulator's bytes go.
    UdpEndpoint udp(0, portOf(program));
    ASSERT_TRUE(udp.ok()) << udp.error();
    Config c;
    normalize(c);
    BenchSim sim(c);
    const sockaddr_in to = loopback(udp.inPort());
    ::sendto(program, "V", 1, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    ASSERT_TRUE(kv::test::waitUntil(
        [&] {
            // The free pump() moves bytes between the endpoint and the simulator without a
            // harness, as the benchsim loop does.
            pump(udp, sim);
            return !sim.received().empty();
        },
        200));
    const Bytes got = readUntil(program, [](const Bytes &b) { return textsOf(b).size() >= 2; });
    EXPECT_EQ(textsOf(got).at(0), "%V-05");
    ::close(program);
}

TEST(Link, DiscoveryIsAnsweredToTheSender)
{
    // The responder listens on a free port (0) for model 5, firmware 5, and advertises port 31099.
    DiscoveryResponder responder(0, 5, 5, 31099);
    ASSERT_TRUE(responder.ok()) << responder.error();
    const int program = loopbackSocket(SOCK_DGRAM, 0, 0);
    const sockaddr_in to = loopback(responder.port());
    // The request is the four characters 'D', '4', 'V', 'K' followed by four zero bytes.
    const char datagram[8] = {'D', '4', 'V', 'K', 0, 0, 0, 0};
    ::sendto(program, datagram, 8, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    int answered = 0;
    kv::test::waitUntil(
        [&] {
            pollfd p{responder.fd(), POLLIN, 0};
            ::poll(&p, 1, 10);
            // service() returns how many requests it answered, so the loop polls until one is
            // answered.
            answered = responder.service();
            return answered != 0;
        },
        1000);
    EXPECT_EQ(answered, 1);
    const Bytes got = readUntil(program, [](const Bytes &b) { return b.size() >= 8; });
    // The reply keeps the four marker bytes, then model, firmware and the port, low byte first:
    // 31099 = 0x797B.
    EXPECT_EQ(got, (Bytes{'D', '4', 'V', 'K', 5, 5, 0x7B, 0x79}));
    ::close(program);
}

// One command line, paired with the exact error text parseOptions must return for it.
struct OptionCase {
    std::vector<std::string> args;
    std::string error; // "" when accepted
};

class CommandLine : public ::testing::TestWithParam<OptionCase>
{
};

TEST_P(CommandLine, IsCheckedBeforeAnythingStarts)
{
    Options o;
    EXPECT_EQ(parseOptions(GetParam().args, o), GetParam().error);
}

// Errors come back as text: a model outside 1–5, an unknown channel key, 'G' or 'H' on model 3 or
// firmware 2 (where they are roller period keys), a port above 65535, an option missing its
// number, and a negative weight. Model 4 with its default firmware accepts 'G' and 'H'.
INSTANTIATE_TEST_SUITE_P(
    Link, CommandLine,
    ::testing::Values(OptionCase{{"--tcp"}, ""}, OptionCase{{"--tcp", "40000", "--model", "4"}, ""},
                      OptionCase{{"--udp", "--profile", "bike", "--channels", "01JK"}, ""},
                      OptionCase{{"--model", "6"}, "model must be 1, 2, 3, 4 or 5"},
                      OptionCase{{"--channels", "01Z"}, "unknown channel key 'Z'"},
                      OptionCase{{"--model", "3", "--channels", "01AG"},
                                 "channel key 'G' is a roller period key on firmware 3 and below"},
                      OptionCase{{"--model", "5", "--firmware", "2", "--channels", "01H"},
                                 "channel key 'H' is a roller period key on firmware 3 and below"},
                      OptionCase{{"--model", "4", "--channels", "01AGH"}, ""},
                      OptionCase{{"--profile", "truck"}, "unknown profile truck"},
                      OptionCase{{"--tcp", "70000"}, "--tcp: port out of range"},
                      OptionCase{{"--keep-alive"}, "--keep-alive needs a number"},
                      OptionCase{{"--tcp", "0", "--weight", "10", "--lever", "500.5"}, ""},
                      OptionCase{{"--weight", "ten"}, "--weight needs a number"},
                      OptionCase{{"--weight", "-1"},
                                 "the weight must not be negative and the lever must be longer "
                                 "than 0"},
                      OptionCase{{"--lever", "nan"}, "--lever needs a number"},
                      OptionCase{{"--bogus"}, "unknown or incomplete option --bogus"}));

TEST(Link, CommandLineSetsLinkAndSwitches)
{
    Options o;
    // Without a number, --tcp keeps port 31099; the lever stays at 1000 mm; and model 3 without
    // --channels gets the list 01ABI.
    ASSERT_EQ(parseOptions({"--tcp", "--model", "3", "--firmware", "3", "--no-idle-chatter",
                            "--echo-writes", "--keep-alive", "1500", "--stdin", "--weight", "2.5"},
                           o),
              "");
    EXPECT_EQ(o.link, Options::Link::Tcp);
    EXPECT_EQ(o.tcpPort, 31099);
    EXPECT_TRUE(o.readStdin);
    EXPECT_EQ(o.config.staticLoadKg, 2.5);
    EXPECT_EQ(o.config.leverMm, 1000);
    EXPECT_EQ(o.config.channels, "01ABI");
    EXPECT_FALSE(o.config.switches.idleChatter);
    EXPECT_TRUE(o.config.switches.echoParamWrites);
    EXPECT_EQ(o.config.switches.keepAliveMs, 1500);
}

namespace
{

// The benchsim program as a child process with its stdout and stderr piped;
// stdin is a pipe the test writes, or /dev/null.
class Program
{
public:
    // Sets up pipes for stdout and stderr, and for stdin when asked. It then forks and execs
    // BENCHSIM_PROGRAM; a child whose exec fails exits with 127.
    Program(const std::vector<std::string> &args, bool pipedStdin)
    {
        int in[2] = {-1, -1};
        int out[2];
        int err[2];
        if (pipedStdin) {
            EXPECT_EQ(::pipe(in), 0);
        }
        EXPECT_EQ(::pipe(out), 0);
        EXPECT_EQ(::pipe(err), 0);
        // argv points into `args`, which stays alive until execv has taken the strings.
        std::vector<char *> argv{const_cast<char *>("benchsim")};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Without a piped stdin, the child reads /dev/null, so its input is at end from the
            // start.
            const int input = pipedStdin ? in[0] : ::open("/dev/null", O_RDONLY);
            ::dup2(input, STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            // The child closes every pipe end except the three it duplicated. This includes the
            // write end of stdin, so closeStdin() lets the child see end of input.
            for (const int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                if (fd > STDERR_FILENO)
                    ::close(fd);
            ::execv(BENCHSIM_PROGRAM, argv.data());
            ::_exit(127);
        }
        // The parent keeps only its own ends, so reads on stdout and stderr see end of stream once
        // the child is gone.
        if (pipedStdin)
            ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        stderr_ = err[0];
    }
    // A child that is still running is killed and reaped before the pipes close.
    ~Program()
    {
        if (running()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {stdin_, stdout_, stderr_})
            if (fd >= 0)
                ::close(fd);
    }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The first line on stdout or stderr that contains `part` (waits up to 2 s).
    std::string lineWith(bool onStderr, const std::string &part)
    {
        // Output read earlier stays in out_ or err_, so each call searches all of it before
        // reading more.
        std::string &seen = onStderr ? err_ : out_;
        const int fd = onStderr ? stderr_ : stdout_;
        std::size_t at = std::string::npos;
        const auto found = [&] {
            at = seen.find(part);
            // A match counts only once the line holding it has its newline.
            return at != std::string::npos && seen.find('\n', at) != std::string::npos;
        };
        readInto(fd, seen, [&](const std::string &) { return found(); });
        if (!found())
            return {};
        // The line runs from just after the preceding newline (or the start of the text) up to the
        // following newline.
        const std::size_t start = seen.rfind('\n', at);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        return seen.substr(from, seen.find('\n', at) - from);
    }
    void write(const std::string &text)
    {
        EXPECT_EQ(::write(stdin_, text.data(), text.size()), ssize_t(text.size()));
    }
    void closeStdin()
    {
        ::close(stdin_);
        stdin_ = -1;
    }
    // With WNOHANG, waitpid returns 0 while the child runs; once the child has ended, it reaps it
    // and fills status_.
    bool running() { return pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == 0; }
    // Waits for the end (about 2 s at most on a quiet machine); the exit
    // status, or -1.
    int exitStatus()
    {
        if (!kv::test::waitUntil([&] { return !running(); }, 2000))
            return -1;
        // The child is already reaped, so pid_ is cleared and the destructor sends no kill.
        pid_ = -1;
        // Only a normal exit yields its status; a death by signal yields -1.
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }
    void signal(int sig) { ::kill(pid_, sig); }

private:
    pid_t pid_ = -1;
    int status_ = 0;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
    std::string out_;
    std::string err_;
};

int numberAfter(const std::string &text, char sep)
{
    const std::size_t at = text.rfind(sep);
    int n = 0;
    if (at != std::string::npos)
        std::from_chars(text.data() + at + 1, text.data() + text.size(), n);
    return n;
}

} // namespace

// Told to read stdin: the program prints the pty's path, answers, takes a
// command line and ends when its stdin closes.
TEST(Link, ProgramReadsCommandsFromStdinWhenAskedAndEndsWithIt)
{
    // --no-idle-chatter keeps the pty quiet, so only answers are read back.
    Program program({"--pty", "--model", "3", "--stdin", "--no-idle-chatter"}, true);
    // The first stdout line is the pty's path, found by its '/'.
    const std::string path = program.lineWith(false, "/");
    kv::platform::SerialPort port;
    ASSERT_TRUE(port.open(path)) << path << ": " << port.error();
    const std::uint8_t v = 'V';
    port.write(&v, 1);
    Bytes got = readUntil(port.fd(), [](const Bytes &b) { return textsOf(b).size() >= 2; });
    EXPECT_EQ(textsOf(got).at(0), "%V-03");

    // The console command "panic" sends '%PANIC' to the port and reports that on stderr.
    program.write("panic\n");
    got = readUntil(port.fd(), [](const Bytes &b) { return !textsOf(b).empty(); });
    EXPECT_EQ(textsOf(got), std::vector<std::string>{"%PANIC"});
    EXPECT_EQ(program.lineWith(true, "PANIC"), "benchsim: sent %PANIC");

    program.closeStdin(); // the end of the commands ends the program
    EXPECT_EQ(program.exitStatus(), 0);
}

// As a launcher starts it: stdin from /dev/null, any free port. It prints
// the bound address first, advertises that port to discovery, keeps
// running, and ends on SIGTERM.
TEST(Link, ProgramRunsInTheBackgroundUntilSigterm)
{
    // stdin is /dev/null, not a terminal, so the program leaves it unread. Ports of 0 make it bind
    // free ports, which it then prints.
    Program program({"--tcp", "0", "--discovery-port", "0", "--model", "4"}, false);
    const std::string address = program.lineWith(false, "127.0.0.1:");
    EXPECT_EQ(address.rfind("127.0.0.1:", 0), 0u);
    const int port = numberAfter(address, ':');
    ASSERT_GT(port, 0);
    const int discoveryPort = numberAfter(program.lineWith(true, "discovery on"), ':');
    ASSERT_GT(discoveryPort, 0);

    const int tcp = loopbackSocket(SOCK_STREAM, port);
    ASSERT_EQ(::send(tcp, "V", 1, 0), 1);
    // Other lines may arrive before the answer, so the reader waits until '%V-04' is among them.
    const Bytes got = readUntil(tcp, [](const Bytes &b) {
        const auto t = textsOf(b);
        return std::find(t.begin(), t.end(), "%V-04") != t.end();
    });
    const auto texts = textsOf(got);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "%V-04"), texts.end());
    ::close(tcp);

    const int udp = loopbackSocket(SOCK_DGRAM, 0, 0);
    const sockaddr_in to = loopback(discoveryPort);
    const char datagram[8] = {'D', '4', 'V', 'K', 0, 0, 0, 0};
    ::sendto(udp, datagram, 8, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    const Bytes reply = readUntil(udp, [](const Bytes &b) { return b.size() >= 8; });
    ASSERT_EQ(reply.size(), 8u);
    EXPECT_EQ(reply[4], 4);
    // The reply carries model 4 in byte 4, and the bound TCP port in bytes 6 and 7, low byte
    // first.
    EXPECT_EQ(reply[6] | (reply[7] << 8), port);
    ::close(udp);

    ::usleep(200000);
    EXPECT_TRUE(program.running()); // stdin at its end does not stop it
    // SIGTERM ends the run loop, and the program exits with status 0.
    program.signal(SIGTERM);
    EXPECT_EQ(program.exitStatus(), 0);
}
