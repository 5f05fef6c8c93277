// The simulator over real links: the harness's pty (as a COM number) and
// loopback TCP, the UDP pair, the discovery responder, and the benchsim
// program itself.
#include "BenchSimHarness.h"
#include "FrameReader.h"
#include "Options.h"

#include "platform/MonoClock.h"
#include "platform/PortNames.h"
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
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
    if (bindPort >= 0) {
        const sockaddr_in a = loopback(bindPort);
        EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a), 0);
    }
    if (port > 0) {
        const sockaddr_in a = loopback(port);
        EXPECT_EQ(::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a), 0);
    }
    return fd;
}

int portOf(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len);
    return ntohs(a.sin_port);
}

// Reads from `fd` until `done` says so or 2 s passed.
template <typename Done> Bytes readUntil(int fd, Done done)
{
    Bytes got;
    std::uint8_t buf[1024];
    for (int round = 0; round < 200 && !done(got); ++round) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

std::vector<std::string> textsOf(const Bytes &bytes)
{
    FrameReader r;
    r.feed(bytes);
    return r.texts();
}

} // namespace

TEST(Link, PtyIsReachableAsAComNumberAndRecordsWhatItGets)
{
    const char *before = std::getenv("KORVALINT_PORTS");
    const std::string saved = before ? before : "";
    {
        auto h = BenchSimHarness::onPty(7);
        EXPECT_EQ(kv::platform::devicePathOfPort(7), h->devicePath());
        kv::platform::SerialPort port;
        ASSERT_TRUE(port.open(kv::platform::devicePathOfPort(7))) << port.error();
        const std::uint8_t v = 'V';
        port.write(&v, 1);
        for (int i = 0; i < 100 && h->receivedText().empty(); ++i) {
            ::usleep(2000);
            h->pump();
        }
        EXPECT_EQ(h->receivedText(), "V");
        Bytes got = readUntil(port.fd(), [](const Bytes &b) { return textsOf(b).size() >= 2; });
        EXPECT_EQ(textsOf(got), (std::vector<std::string>{"%V-05", "%ver:BenchSim KV5"}));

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
    ASSERT_GT(h->tcpPort(), 0);
    const int fd = loopbackSocket(SOCK_STREAM, h->tcpPort());
    ASSERT_EQ(::send(fd, "S", 1, 0), 1);
    for (int i = 0; i < 100 && h->receivedText().empty(); ++i) {
        ::usleep(2000);
        h->pump();
    }
    EXPECT_TRUE(h->tcpConnected());
    EXPECT_EQ(h->receivedText(), "S");
    const Bytes got = readUntil(fd, [](const Bytes &b) { return textsOf(b).size() >= 4; });
    EXPECT_EQ(textsOf(got).at(0), "%KV-5");

    h->sim().faults().disconnect();
    h->pump();
    EXPECT_FALSE(h->tcpConnected());
    std::uint8_t byte;
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(::read(fd, &byte, 1), 0); // closed by the simulator
    ::close(fd);
}

TEST(Link, HarnessFollowsTheTestClock)
{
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
    UdpEndpoint udp(0, portOf(program));
    ASSERT_TRUE(udp.ok()) << udp.error();
    Config c;
    normalize(c);
    BenchSim sim(c);
    const sockaddr_in to = loopback(udp.inPort());
    ::sendto(program, "V", 1, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    for (int i = 0; i < 100 && sim.received().empty(); ++i) {
        ::usleep(2000);
        pump(udp, sim);
    }
    const Bytes got = readUntil(program, [](const Bytes &b) { return textsOf(b).size() >= 2; });
    EXPECT_EQ(textsOf(got).at(0), "%V-05");
    ::close(program);
}

TEST(Link, DiscoveryIsAnsweredToTheSender)
{
    DiscoveryResponder responder(0, 5, 5, 31099);
    ASSERT_TRUE(responder.ok()) << responder.error();
    const int program = loopbackSocket(SOCK_DGRAM, 0, 0);
    const sockaddr_in to = loopback(responder.port());
    const char datagram[8] = {'D', '4', 'V', 'K', 0, 0, 0, 0};
    ::sendto(program, datagram, 8, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
    int answered = 0;
    for (int i = 0; i < 100 && answered == 0; ++i) {
        pollfd p{responder.fd(), POLLIN, 0};
        ::poll(&p, 1, 10);
        answered = responder.service();
    }
    EXPECT_EQ(answered, 1);
    const Bytes got = readUntil(program, [](const Bytes &b) { return b.size() >= 8; });
    EXPECT_EQ(got, (Bytes{'D', '4', 'V', 'K', 5, 5, 0x7B, 0x79}));
    ::close(program);
}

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
                      OptionCase{{"--bogus"}, "unknown or incomplete option --bogus"}));

TEST(Link, CommandLineSetsLinkAndSwitches)
{
    Options o;
    ASSERT_EQ(parseOptions({"--tcp", "--model", "3", "--firmware", "3", "--no-idle-chatter",
                            "--echo-writes", "--keep-alive", "1500"},
                           o),
              "");
    EXPECT_EQ(o.link, Options::Link::Tcp);
    EXPECT_EQ(o.tcpPort, 31099);
    EXPECT_EQ(o.config.channels, "01ABI");
    EXPECT_FALSE(o.config.switches.idleChatter);
    EXPECT_TRUE(o.config.switches.echoParamWrites);
    EXPECT_EQ(o.config.switches.keepAliveMs, 1500);
}

// The benchsim program over a pty, told to read stdin: prints the slave
// path, answers, and ends when its stdin closes.
TEST(Link, ProgramRunsOnAPtyUntilItsStdinCloses)
{
    int toChild[2];
    int fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::dup2(toChild[0], STDIN_FILENO);
        ::dup2(fromChild[1], STDOUT_FILENO);
        ::close(toChild[1]);
        ::close(fromChild[0]);
        ::execl(BENCHSIM_PROGRAM, "benchsim", "--pty", "--model", "3", "--stdin", nullptr);
        ::_exit(127);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    const Bytes line = readUntil(fromChild[0], [](const Bytes &b) {
        return std::find(b.begin(), b.end(), '\n') != b.end();
    });
    const std::string path(line.begin(), std::find(line.begin(), line.end(), '\n'));
    kv::platform::SerialPort port;
    ASSERT_TRUE(port.open(path)) << path << ": " << port.error();
    const std::uint8_t v = 'V';
    port.write(&v, 1);
    const Bytes got = readUntil(port.fd(), [](const Bytes &b) { return textsOf(b).size() >= 2; });
    EXPECT_EQ(textsOf(got).at(0), "%V-03");

    ::close(toChild[1]); // stdin closes: the program ends by itself
    int status = -1;
    for (int i = 0; i < 200 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        ::usleep(10000);
    if (!WIFEXITED(status)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "benchsim did not end when its stdin closed";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(fromChild[0]);
}
