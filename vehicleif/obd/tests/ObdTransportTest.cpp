/*
 * These tests drive the transport's three kinds of link through one open call. Numbered serial
 * ports are mapped to pseudo-terminals through KORVALINT_PORTS. Link 1001 is a TCP connection
 * whose endpoint KORVALINT_OBD_WIFI can redirect, and link 1002 is the fake FTDI device. Reads
 * return single bytes, with -1 when nothing arrives. open returns 1 on success, 0 on refusal or
 * failure, and -1 when the FTDI device is missing.
 */
#include "ObdTransport.h"
#include "FakeFtdiDevice.h"
#include "PtyPair.h"
#include "ScopedEnv.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace kv::obd;
using Clock = std::chrono::steady_clock;

using kv::test::ScopedEnv;

class ObdTransportTest : public ::testing::Test
{
protected:
    // The transport watches the stop signal, so a stop request can end a waiting read.
    ObdTransportTest() : ftdi("PELVARSTONIX OBDII", device), transport(ftdi, stop) {}

    kv::test::FakeFtdiDevice device;
    kv::ftdi::FtdiPort ftdi;
    kv::vehicle::StopSignal stop;
    ObdTransport transport;
};

TEST_F(ObdTransportTest, SerialPortByNumberSendsReceivesAndRefusesASecondOpen)
{
    kv::test::PtyPair pty;
    ScopedEnv ports("KORVALINT_PORTS", "7=" + pty.slavePath());
    // Port 0 is not in the KORVALINT_PORTS map, so open refuses it.
    EXPECT_EQ(transport.open(0, 38400), 0);
    ASSERT_EQ(transport.open(7, 38400), 1);
    // A second open while port 7 is already open returns 0.
    EXPECT_EQ(transport.open(7, 38400), 0);
    transport.send("ATI\r");
    const auto got = pty.receive(4);
    EXPECT_EQ(std::string(got.begin(), got.end()), "ATI\r");
    pty.send(std::string("\xBA>", 2));
    // Bytes come back as unsigned values, so 0xBA cannot be mistaken for -1.
    EXPECT_EQ(transport.receiveByte(), 0xBA);
    EXPECT_EQ(transport.receiveByte(), '>');
    transport.setReadTimeout(150);
    const auto t0 = Clock::now();
    EXPECT_EQ(transport.receiveByte(), -1);
    // The check allows 10 ms of clock slack below the 150 ms time-out.
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(140));
    pty.send("stale");
    // Purged once the bytes have crossed into the port's input queue.
    ASSERT_TRUE(kv::test::waitUntil(
        [&] {
            int queued = 0;
            return ::ioctl(pty.slaveFd(), FIONREAD, &queued) == 0 && queued >= 5;
        },
        2000));
    transport.purge();
    EXPECT_EQ(transport.receiveByte(), -1);
    transport.close();
    // After close, the same port can be opened again.
    EXPECT_EQ(transport.open(7, 38400), 1);
    transport.close();
}

TEST_F(ObdTransportTest, AStopEndsAWaitingReadBeforeItsTimeOut)
{
    kv::test::PtyPair pty;
    ScopedEnv ports("KORVALINT_PORTS", "7=" + pty.slavePath());
    ASSERT_EQ(transport.open(7, 38400), 1);
    // The stop comes from another thread about 30 ms into the read.
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        stop.requestStop();
    });
    const auto t0 = Clock::now();
    EXPECT_EQ(transport.receiveByte(), -1);
    // Real time on a busy machine: only a read that runs to its 6 s time-out fails.
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(6000));
    stopper.join();
    transport.close();
}

TEST_F(ObdTransportTest, WifiEndpointIsFixedUnlessPointedElsewhere)
{
    {
        // An empty value falls back to the fixed default endpoint on port 35000.
        ScopedEnv none("KORVALINT_OBD_WIFI", "");
        EXPECT_EQ(wifiEndpoint().host, "192.168.0.10");
        EXPECT_EQ(wifiEndpoint().port, 35000);
    }
    // A missing port, an empty port, port 0, a port above 65535 and non-digit text each fall back
    // to port 35000.
    for (const char *bad : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:0", "127.0.0.1:70000", "h:1x"}) {
        ScopedEnv env("KORVALINT_OBD_WIFI", bad);
        EXPECT_EQ(wifiEndpoint().port, 35000) << bad;
    }
    ScopedEnv env("KORVALINT_OBD_WIFI", "127.0.0.1:4321");
    EXPECT_EQ(wifiEndpoint().host, "127.0.0.1");
    EXPECT_EQ(wifiEndpoint().port, 4321);
}

TEST_F(ObdTransportTest, TcpLinkGivesNothingSoonAfterThePeerHangsUp)
{
    // The listener binds port 0 on loopback, and getsockname then reports the port the system
    // chose.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), len), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    ScopedEnv env("KORVALINT_OBD_WIFI", "127.0.0.1:" + std::to_string(ntohs(addr.sin_port)));
    ASSERT_EQ(transport.open(1001, 38400), 1);
    // The connect in open completes against the listen backlog, so accept runs afterwards.
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    ::send(peer, "4", 1, 0);
    EXPECT_EQ(transport.receiveByte(), '4');
    ::close(peer);
    const auto t0 = Clock::now();
    // After the peer closes, the read returns -1 at end of stream instead of waiting for a
    // time-out.
    EXPECT_EQ(transport.receiveByte(), -1);
    // Real time on a busy machine: only a read that runs to the 6 s time-out
    // of a serial read fails.
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(6000));
    transport.close();
    ::close(listener);
    // With the listener closed the connect fails, and open gives 0, not -1.
    EXPECT_EQ(transport.open(1001, 38400), 0); // nobody listens now
}

TEST_F(ObdTransportTest, FtdiLinkReportsAMissingDeviceApart)
{
    // -1 rather than 0 marks that no FTDI device is present.
    EXPECT_EQ(transport.open(1002, 38400), -1);
    device.attach("USB Serial Converter");
    ASSERT_EQ(transport.open(1002, 38400), 1);
    EXPECT_EQ(device.baud(), 38400u);
    transport.send("ATI\r"); // the fake echoes what it is sent
    EXPECT_EQ(transport.receiveByte(), 'A');
    transport.purge();
    transport.setReadTimeout(20);
    // The purge drops the rest of the echo, so a 20 ms read gets nothing.
    EXPECT_EQ(transport.receiveByte(), -1);
    ftdi.Close();
}

} // namespace
