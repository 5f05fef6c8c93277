/*
 * Checks PortLink over TCP and UDP against loopback peers. The socket settings choose the
 * transport and ports, setRemoteHost chooses the peer, and PortOpen(0) starts the link. TCP
 * reports open, with PortState 1, only once the connection is made, while UDP is open at once.
 * Received bytes come out one at a time from PortInput, with -1 meaning none, and PortOutput sends
 * to the remote host set at that moment. A TestClock moves the idle deadline after which a quiet
 * network link counts as closed.
 */
#include "chartcontrol/link/PortLink.h"

#include "LoopbackPeers.h"
#include "TempHome.h"

#include "platform/MonoClock.h"

#include <gtest/gtest.h>

#include <sys/socket.h>

using namespace kv::chart;
using kv::chart::test::Bytes;
using kv::chart::test::TcpListener;
using kv::chart::test::UdpPeer;
using kv::chart::test::WaitFor;

namespace
{

class NetworkLinkTest : public kv::test::TempHomeTest
{
protected:
    void useTcp(std::uint16_t port)
    {
        // kSocketTypeTcp selects TCP. The UDP tests leave the default type 0.
        link.setSocket(SC_Socket_Type, kSocketTypeTcp);
        link.setSocket(SC_TCP_port, static_cast<short>(port));
    }
    // Opens TCP to the listener and waits for the connection.
    void connectTcp()
    {
        useTcp(listener.port());
        link.setRemoteHost(QStringLiteral("127.0.0.1"));
        ASSERT_EQ(link.PortOpen(0), 1);
        ASSERT_TRUE(listener.accept());
        // PortOpen returns before the connection exists, so the test waits for PortState to reach
        // 1.
        ASSERT_TRUE(WaitFor([&] { return link.PortState() == 1; }));
    }
    // Waits for the next received byte and returns -1 if WaitFor times out.
    int nextByte()
    {
        int b = -1;
        WaitFor([&] { return (b = link.PortInput()) >= 0; });
        return b;
    }

    TcpListener listener;
    PortLink link;
};

} // namespace

TEST_F(NetworkLinkTest, SocketSettingsKeepSixteenBitPorts)
{
    EXPECT_EQ(link.Socket(SC_Socket_Type), 0);
    EXPECT_EQ(link.Socket(SC_TCP_port), 31099);
    EXPECT_EQ(link.Socket(SC_UDP_in_port), 1818);
    EXPECT_EQ(link.Socket(SC_UDP_out_port), 1819);
    // Ports are kept as signed 16-bit shorts: port 40000 is stored as 40000 - 65536 = -25536 and
    // reads back that way.
    link.setSocket(SC_TCP_port, -25536);
    EXPECT_EQ(link.Socket(SC_TCP_port), -25536);
    // Index 5 names no setting, so the write is ignored and the read gives 0.
    link.setSocket(5, 7);
    EXPECT_EQ(link.Socket(5), 0);
}

TEST_F(NetworkLinkTest, TcpCarriesBytesBothWaysToAPortAbove32767)
{
    // A port above 32767 makes the short setting hold a negative value.
    ASSERT_GT(listener.port(), 32767) << "ephemeral ports lie above 32767 on Linux";
    connectTcp();
    EXPECT_LT(link.Socket(SC_TCP_port), 0); // reads back negative, connects all the same

    listener.send(Bytes{0x23, 0x00, 0xFE});
    EXPECT_EQ(nextByte(), 0x23);
    EXPECT_EQ(nextByte(), 0x00);
    EXPECT_EQ(nextByte(), 0xFE);
    // A string with an embedded zero is sent byte for byte. Over TCP the call returns the number
    // of bytes sent, 2.
    EXPECT_EQ(link.PortOutput(QString::fromLatin1("R\0", 2), 2), 2);
    EXPECT_EQ(listener.receive(2), (Bytes{'R', 0x00}));
}

TEST_F(NetworkLinkTest, AnyAddressBecomesLocalhostAndTheOpenReturnsBeforeTheConnection)
{
    useTcp(listener.port());
    link.setRemoteHost(QStringLiteral("0.0.0.0"));
    EXPECT_EQ(link.PortOpen(0), 1);
    EXPECT_EQ(link.RemoteHost(), QStringLiteral("localhost"));
    ASSERT_TRUE(listener.accept());
    EXPECT_TRUE(WaitFor([&] { return link.PortState() == 1; }));
}

TEST_F(NetworkLinkTest, ARefusedConnectionNeverOpens)
{
    useTcp(kv::chart::test::UnusedPort(SOCK_STREAM));
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    // A refused connection still gives 1 from the open, but PortState never reaches 1, and input
    // and output both give -1.
    EXPECT_EQ(link.PortOpen(0), 1);
    EXPECT_FALSE(WaitFor([&] { return link.PortState() == 1; }, 200));
    EXPECT_EQ(link.PortInput(), -1);
    EXPECT_EQ(link.PortOutput(QStringLiteral("S"), 1), -1);
}

TEST_F(NetworkLinkTest, ANetworkLinkThatStaysQuietCountsAsClosed)
{
    kv::platform::TestClock clock;
    connectTcp();
    listener.send(Bytes{0x41});
    EXPECT_EQ(nextByte(), 0x41); // refreshes the deadline
    clock.advance(PortLink::kIdleMs);
    // The deadline counts as passed only once more than kIdleMs have gone: exactly kIdleMs keeps
    // PortState at 1, and one more millisecond drops it to 0.
    EXPECT_EQ(link.PortInput(), -1);
    EXPECT_EQ(link.PortState(), 1); // not yet past the deadline
    clock.advance(1);
    EXPECT_EQ(link.PortInput(), -1);
    EXPECT_EQ(link.PortState(), 0);
    // It stays closed until the next open, though the connection lives.
    listener.send(Bytes{0x42});
    EXPECT_FALSE(WaitFor([&] { return link.PollLink(); }, 100));
}

TEST_F(NetworkLinkTest, BytesSentBeforeThePeerClosedAreStillDelivered)
{
    connectTcp();
    listener.send(Bytes{0x01, 0x02});
    listener.closeConnection();
    // The peer's close does not discard the bytes already received.
    EXPECT_EQ(nextByte(), 0x01);
    EXPECT_EQ(nextByte(), 0x02);
    EXPECT_TRUE(WaitFor([&] { return link.PortState() == 0; }));
}

TEST_F(NetworkLinkTest, PortCloseClosesTheConnection)
{
    connectTcp();
    listener.send(Bytes{0x55});
    // Makes sure a byte is held before closing, so PortClose must drop it too.
    ASSERT_TRUE(WaitFor([&] { return link.PollLink(); }));
    link.PortClose();
    EXPECT_EQ(link.PortState(), 0);
    EXPECT_EQ(link.PortInput(), -1);
    // PortClose shuts the TCP connection itself, as the listener sees.
    EXPECT_TRUE(listener.peerClosed());
}

TEST_F(NetworkLinkTest, UdpReceivesWholeDatagramsAndSendsToTheRemoteHost)
{
    UdpPeer device;
    const std::uint16_t inPort = kv::chart::test::UnusedPort(SOCK_DGRAM);
    // UDP listens on inPort and sends to the device's port at the remote host.
    link.setSocket(SC_UDP_in_port, static_cast<short>(inPort));
    link.setSocket(SC_UDP_out_port, static_cast<short>(device.port()));
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    ASSERT_EQ(link.PortOpen(0), 1);
    EXPECT_EQ(link.PortState(), 1);

    device.sendTo(inPort, Bytes{0x30, 0x31});
    device.sendTo(inPort, Bytes{0x32});
    // The two datagrams yield their bytes in arrival order: 0x30 and 0x31, then 0x32.
    EXPECT_EQ(nextByte(), 0x30);
    EXPECT_EQ(nextByte(), 0x31);
    EXPECT_EQ(nextByte(), 0x32);

    // Over UDP PortOutput returns the number of bytes sent.
    EXPECT_EQ(link.PortOutput(QStringLiteral("RS"), 2), 2);
    Bytes got;
    ASSERT_TRUE(device.receive(got));
    EXPECT_EQ(got, (Bytes{'R', 'S'}));
}

TEST_F(NetworkLinkTest, UdpSendsToTheRemoteHostOfTheMoment)
{
    // The device's address may become known only while the link is open
    // (a discovery reply taken by the UDP link writes it).
    UdpPeer device;
    link.setSocket(SC_UDP_in_port, static_cast<short>(kv::chart::test::UnusedPort(SOCK_DGRAM)));
    link.setSocket(SC_UDP_out_port, static_cast<short>(device.port()));
    link.setRemoteHost(QString());
    ASSERT_EQ(link.PortOpen(0), 1);
    EXPECT_EQ(link.PortOutput(QStringLiteral("A"), 1), -1); // nowhere to send yet

    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(link.PortOutput(QStringLiteral("B"), 1), 1);
    Bytes got;
    ASSERT_TRUE(device.receive(got));
    EXPECT_EQ(got, Bytes{'B'});

    link.setRemoteHost(QString());
    EXPECT_EQ(link.PortOutput(QStringLiteral("C"), 1), -1);
    // With the host cleared again, nothing reaches the device within 50 ms.
    EXPECT_FALSE(device.receive(got, nullptr, 50));
}

TEST_F(NetworkLinkTest, UdpOpenFailsWhenTheInPortIsTaken)
{
    UdpPeer holder;
    // The in-port is already bound by another socket, so the bind fails, PortOpen returns 0 and
    // PortState stays 0.
    link.setSocket(SC_UDP_in_port, static_cast<short>(holder.port()));
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(link.PortOpen(0), 0);
    EXPECT_EQ(link.PortState(), 0);
}

TEST_F(NetworkLinkTest, WritingToAClosedConnectionFailsWithoutKillingTheProgram)
{
    connectTcp();
    listener.closeConnection();
    ASSERT_TRUE(WaitFor([&] { return link.PortState() == 0; }));
    // The first send may still be taken by the kernel; the next ones meet
    // the reset connection, which must not raise SIGPIPE.
    int last = 0;
    // Five writes make sure at least one meets the reset connection.
    for (int i = 0; i < 5; ++i)
        last = link.PortOutput(QStringLiteral("R"), 1);
    EXPECT_EQ(last, -1);
}
