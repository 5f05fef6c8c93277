#include "chartcontrol/link/NetworkConfig.h"
#include "chartcontrol/link/ChartLink.h"

#include "LoopbackPeers.h"
#include "PtyPair.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QStringList>

#include <sys/socket.h>

using namespace kv::chart;
using kv::chart::test::Bytes;
using kv::chart::test::UdpPeer;
using kv::chart::test::WaitFor;

TEST(NetworkConfig, DecimalAndDottedNumbers)
{
    // Leading spaces and a sign are read and anything after the digits is ignored. Text with no
    // digits, or no text at all, gives 0.
    EXPECT_EQ(DecimalValue(QStringLiteral("  -42x")), -42);
    EXPECT_EQ(DecimalValue(QStringLiteral("+7")), 7);
    EXPECT_EQ(DecimalValue(QStringLiteral("abc")), 0);
    EXPECT_EQ(DecimalValue(QString()), 0);
    EXPECT_EQ(ParseDottedNumber(QStringLiteral("192.168.1.20")), 0xC0A80114u);
    EXPECT_EQ(ParseDottedNumber(QStringLiteral("255.255.255.0")), 0xFFFFFF00u);
    // 1 shifted left by 8 is 256, and adding the second part 256 gives 512, which is 0x200.
    EXPECT_EQ(ParseDottedNumber(QStringLiteral("1.256")), 0x200u); // parts carry
    EXPECT_EQ(ParseDottedNumber(QStringLiteral("")), 0u);
}

TEST(NetworkConfig, AdapterListsEndEveryItemWithABar)
{
    const std::vector<AdapterAddress> adapters = {
        {QStringLiteral("192.168.1.20"), QStringLiteral("255.255.255.0")},
        {QStringLiteral("0.0.0.0"), QStringLiteral("0.0.0.0")},
        {QStringLiteral("10.1.2.3"), QStringLiteral("255.0.0.0")},
    };
    EXPECT_EQ(FormatAdapters(adapters, IP_INF_IP_ACTUAL), QStringLiteral("192.168.1.20|10.1.2.3|"));
    EXPECT_EQ(FormatAdapters(adapters, IP_INF_BROADCAST),
              QStringLiteral("192.168.1.255|10.255.255.255|"));
    // A kind other than IP_INF_IP_ACTUAL or IP_INF_BROADCAST gives an empty string, and so does an
    // empty adapter list.
    EXPECT_EQ(FormatAdapters(adapters, 2), QString());
    EXPECT_EQ(FormatAdapters({}, IP_INF_BROADCAST), QString());
}

TEST(NetworkConfig, EnumIPsListsThisMachinesAdaptersWithoutLoopback)
{
    kv::test::TempHome home;
    ChartLink link;
    const QString actual = link.EnumIPs(IP_INF_IP_ACTUAL);
    const QString broadcast = link.EnumIPs(IP_INF_BROADCAST);
    // Both lists come from the same adapters, so they hold the same number of items.
    EXPECT_EQ(actual.count(u'|'), broadcast.count(u'|'));
    QStringList items = actual.split(u'|');
    // The split leaves an empty last piece because each item ends with '|'.
    EXPECT_TRUE(items.takeLast().isEmpty());
    for (const QString &item : items) {
        const QHostAddress a(item);
        EXPECT_EQ(a.protocol(), QAbstractSocket::IPv4Protocol) << item.toStdString();
        EXPECT_FALSE(a.isLoopback()) << item.toStdString();
    }
}

namespace
{

class NetworkFramesTest : public kv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        // Mapping port number 5 to the pseudo-terminal lets PortOpen(5) open it as a serial
        // device.
        kv::chart::test::MapPort(5, pty.slavePath());
        ASSERT_EQ(link.PortOpen(5), 1);
    }
    kv::test::PtyPair pty;
    ChartLink link;
};

struct SettingCase {
    CONFIG_ID id;
    const char *value;
    Bytes wire;
};

} // namespace

TEST_F(NetworkFramesTest, SettingAndEnquiryFrames)
{
    // A setting frame is 0x28, then the payload length (4 for IP, 6 for MAC, 2 for port, 1 for
    // DHCP), then the payload. Its last byte is the XOR of all bytes before it: for port 8080,
    // sent low byte first, 0x28 ^ 0x02 ^ 0x90 ^ 0x1F = 0xA5.
    const SettingCase cases[] = {
        {CFG_IP, "192.168.1.50", {0x28, 0x04, 0xC0, 0xA8, 0x01, 0x32, 0x77}},
        {CFG_MAC, "00-1A-2B-3C-4D-5E", {0x28, 0x06, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x30}},
        // Lower-case hexadecimal digits are read as upper-case ones.
        {CFG_MAC, "00-1a-2b-3c-4d-5e", {0x28, 0x06, 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x30}},
        // Bad digits, one-character parts and missing parts give 0.
        {CFG_MAC, "0G-1-FF", {0x28, 0x06, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xD1}},
        {CFG_MAC, "01-02-03-04-05-06-07", {0x28, 0x06, 1, 2, 3, 4, 5, 6, 0x29}}, // extra ignored
        {CFG_PORT, "8080", {0x28, 0x02, 0x90, 0x1F, 0xA5}},
        {CFG_DHCP, "1", {0x28, 0x01, 0x01, 0x28}},
        {CFG_IP, "10.300", {0x28, 0x04, 0x0A, 0x2C, 0x00, 0x00, 0x0A}},
        {CFG_IP, "1.2.3.4.5", {0x28, 0x04, 1, 2, 3, 4, 0x28}},
    };
    // Each setting returns 1 and writes exactly its frame. Unlike ParseDottedNumber, an IP setting
    // cuts each part to one byte: "10.300" sends 0x0A, then 0x2C (300 - 256), then zeros for the
    // missing parts.
    for (const SettingCase &c : cases) {
        EXPECT_EQ(link.SendEthernetConfig(c.id, QString::fromLatin1(c.value)), 1) << c.value;
        EXPECT_EQ(pty.receive(c.wire.size()), c.wire) << c.value;
    }
    // An enquiry is three bytes: 0x29, 0x04 and their XOR 0x2D.
    EXPECT_EQ(link.EnquiryConfigData(CFG_IP), 1);
    EXPECT_EQ(pty.receive(3), (Bytes{0x29, 0x04, 0x2D}));
    // Nothing else was written after the last expected frame.
    EXPECT_TRUE(pty.drain(20).empty());
}

TEST_F(NetworkFramesTest, AnUnknownSettingSendsNothing)
{
    // Id 3 is not a known setting, so the call returns 0 and writes nothing.
    EXPECT_EQ(link.SendEthernetConfig(static_cast<CONFIG_ID>(3), QStringLiteral("1")), 0);
    EXPECT_TRUE(pty.drain(30).empty());
}

TEST_F(NetworkFramesTest, FramesReportAFailureOnAClosedLink)
{
    // On a closed link both calls return -1, not 0.
    link.PortClose();
    EXPECT_EQ(link.EnquiryConfigData(CFG_MAC), -1);
    EXPECT_EQ(link.SendEthernetConfig(CFG_DHCP, QStringLiteral("0")), -1);
}

namespace
{

// Plays a controller answering discovery on 127.0.0.1, on a port of its
// own: the controllers' port may be held by a simulator running beside the
// tests.
class DiscoveryTest : public kv::test::TempHomeTest
{
protected:
    // The host:port form sends the discovery to the responder's own port.
    QString target() const { return QStringLiteral("127.0.0.1:%1").arg(responder.port()); }
    // Takes one discovery datagram, checks that it equals kDiscoveryDatagram, and answers "KV" to
    // the port it came from.
    void answerOne()
    {
        std::uint16_t from = 0;
        Bytes got;
        ASSERT_TRUE(responder.receive(got, &from));
        EXPECT_EQ(got, Bytes(kDiscoveryDatagram.begin(), kDiscoveryDatagram.end()));
        responder.sendTo(from, Bytes{'K', 'V'});
    }
    UdpPeer responder;
    ChartLink link;
};

} // namespace

TEST_F(DiscoveryTest, TheReplysSenderBecomesTheRemoteHost)
{
    ASSERT_TRUE(responder.bound());
    // Clearing the remote host first lets the test see the reply fill it in.
    link.setRemoteHost(QString());
    EXPECT_EQ(link.Broadcast(target()), 1);
    answerOne();
    // Taken although the link-open flag is clear and nobody polls.
    EXPECT_EQ(link.PortState(), 0);
    // The reply is taken asynchronously, so the test waits for RemoteHost to change.
    EXPECT_TRUE(WaitFor([&] { return !link.RemoteHost().isEmpty(); }));
    EXPECT_EQ(link.RemoteHost(), QStringLiteral("127.0.0.1"));
    // The taken reply clears the pending discovery.
    EXPECT_FALSE(link.Link().DiscoveryPending());
    EXPECT_EQ(link.PortInput(), -1); // the reply's content is never handed on
}

TEST(Discovery, AnAddressThatEndsWithAPortIsAskedThere)
{
    kv::test::TempHome home;
    UdpPeer responder; // a controller on this machine, apart from the controllers' port
    ASSERT_TRUE(responder.bound());
    ChartLink link;
    link.setRemoteHost(QString());
    link.Broadcast(QStringLiteral("127.0.0.1:%1").arg(responder.port()));
    std::uint16_t from = 0;
    Bytes got;
    ASSERT_TRUE(responder.receive(got, &from));
    responder.sendTo(from, Bytes{'K', 'V'});
    EXPECT_TRUE(WaitFor([&] { return !link.RemoteHost().isEmpty(); }));
    EXPECT_EQ(link.RemoteHost(), QStringLiteral("127.0.0.1"));
    // A missing port, a host name, a non-numeric port and a port above 65535 all fall back to
    // kDiscoveryPort.
    for (const char *plain : {"127.0.0.1", "localhost", "10.0.0.255:x", "10.0.0.255:70000"})
        EXPECT_EQ(ParseDiscoveryTarget(QString::fromLatin1(plain)).port, kDiscoveryPort) << plain;
}

TEST_F(DiscoveryTest, AnUnansweredDiscoveryStaysPendingAcrossASerialLink)
{
    ASSERT_TRUE(responder.bound());
    link.setRemoteHost(QString());
    EXPECT_EQ(link.Broadcast(target()), 1);
    Bytes got;
    ASSERT_TRUE(responder.receive(got));

    kv::test::PtyPair pty;
    kv::chart::test::MapPort(4, pty.slavePath());
    // Opening a serial link while the discovery waits leaves it pending.
    ASSERT_EQ(link.PortOpen(4), 1);
    EXPECT_TRUE(link.Link().DiscoveryPending());
    pty.send(Bytes{0x61});
    // Serial bytes are delivered as usual while the discovery is pending.
    EXPECT_TRUE(WaitFor([&] { return link.PollLink(); }));
    EXPECT_EQ(link.PortInput(), 0x61);
    // No reply was sent, so the remote host stays empty.
    EXPECT_TRUE(link.RemoteHost().isEmpty());
}

TEST_F(DiscoveryTest, AReplyAfterTheLinkChangedStillArrives)
{
    ASSERT_TRUE(responder.bound());
    link.setRemoteHost(QString());
    EXPECT_EQ(link.Broadcast(target()), 1);
    std::uint16_t from = 0;
    Bytes got;
    ASSERT_TRUE(responder.receive(got, &from));

    kv::test::PtyPair pty;
    kv::chart::test::MapPort(4, pty.slavePath());
    ASSERT_EQ(link.PortOpen(4), 1);
    // The reply is sent only after a serial link has been opened and closed again, and it is still
    // taken.
    link.PortClose();
    responder.sendTo(from, Bytes{'K', 'V'});
    EXPECT_TRUE(WaitFor([&] { return !link.RemoteHost().isEmpty(); }));
    EXPECT_EQ(link.RemoteHost(), QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(link.Link().DiscoveryPending());
}

TEST_F(DiscoveryTest, APendingDiscoveryTakesTheFirstDatagramOfAUdpLink)
{
    ASSERT_TRUE(responder.bound());
    link.setRemoteHost(QString());
    link.Broadcast(target());
    Bytes got;
    ASSERT_TRUE(responder.receive(got));

    // With the socket type left at its default, PortOpen(0) opens a UDP link listening on inPort.
    const std::uint16_t inPort = kv::chart::test::UnusedPort(SOCK_DGRAM);
    link.setSocket(SC_UDP_in_port, static_cast<short>(inPort));
    ASSERT_EQ(link.PortOpen(0), 1);
    UdpPeer device;
    // While the discovery is pending, the first datagram on the UDP link is taken as its reply:
    // its sender becomes RemoteHost and its byte 0x01 is not delivered.
    device.sendTo(inPort, Bytes{0x01});
    ASSERT_TRUE(WaitFor([&] { return !link.RemoteHost().isEmpty(); }));
    EXPECT_EQ(link.RemoteHost(), QStringLiteral("127.0.0.1"));
    device.sendTo(inPort, Bytes{0x02});
    int b = -1;
    EXPECT_TRUE(WaitFor([&] { return (b = link.PortInput()) >= 0; }));
    // The next datagram is handed on, so 0x02 is the first byte PortInput returns.
    EXPECT_EQ(b, 0x02);
}
