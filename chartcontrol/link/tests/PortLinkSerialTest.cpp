/*
 * Checks PortLink as a serial link on a pseudo-terminal mapped to port number 3. An I/O thread
 * reads the device into a receive ring. PollLink reports a held byte, PortInput hands bytes out
 * one at a time or -1 when none waits, and PortOutput and WriteLink write to the device. The tests
 * cover exact output bytes, close and reopen, a failed open, a host that reads slowly, frames
 * written from two threads, and an open whose link could not get a wake-up descriptor.
 */
#include "chartcontrol/link/PortLink.h"

#include "LoopbackPeers.h"
#include "PtyPair.h"
#include "TempHome.h"

#include "platform/MonoClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace kv::chart;
using kv::chart::test::Bytes;
using kv::chart::test::WaitFor;

namespace
{

constexpr short kPort = 3;

class SerialLinkTest : public kv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        kv::chart::test::MapPort(kPort, pty.slavePath());
        // SetUp opens the link, so every test starts on an open serial link.
        ASSERT_EQ(link.PortOpen(kPort), 1);
        ASSERT_EQ(link.PortState(), 1);
    }
    // Waits until the link has a byte and returns it, or -1.
    int nextByte()
    {
        int b = -1;
        WaitFor([&] { return (b = link.PortInput()) >= 0; });
        return b;
    }
    // Collects up to count bytes and stops early at the first wait that times out.
    Bytes readAll(std::size_t count)
    {
        Bytes out;
        while (out.size() < count) {
            const int b = nextByte();
            if (b < 0)
                break;
            out.push_back(static_cast<std::uint8_t>(b));
        }
        return out;
    }

    kv::test::PtyPair pty;
    PortLink link;
};

} // namespace

TEST_F(SerialLinkTest, PortOutputSendsExactlyItsBytes)
{
    struct Case {
        QString data;
        short len;
        Bytes wire;
    };
    const Case cases[] = {
        {QStringLiteral("S"), 1, {0x53}},
        {QString::fromLatin1("A\0B\xff"
                             "C",
                             5),
         5,
         {0x41, 0x00, 0x42, 0xFF, 0x43}},
        {QString(), 1, {0x00}},
        {QStringLiteral("XYZ"), 0, {0x58}},      // below 1 counts as 1
        {QStringLiteral("XY"), 5, {0x58, 0x59}}, // only the characters there are
        {QStringLiteral("XYZ"), 2, {0x58, 0x59}},
        // code page characters stand for their byte, whichever way the host built them
        {QString::fromUtf16(u"\u20AC\u0080\u0178\u4E2D"), 4, {0x80, 0x80, 0x9F, 0x3F}},
    };
    // On a serial link each call returns 1, whatever it writes. It writes the first len
    // characters, or as many as there are, with a len below 1 counted as 1. An empty string with
    // len 1 writes one zero byte, and U+4E2D, which has no code page byte, becomes 0x3F.
    for (const Case &c : cases) {
        EXPECT_EQ(link.PortOutput(c.data, c.len), 1);
        EXPECT_EQ(pty.receive(c.wire.size()), c.wire);
        // Nothing beyond the expected bytes was written.
        EXPECT_TRUE(pty.drain(20).empty());
    }
}

TEST_F(SerialLinkTest, PortInputGivesThePeekedByteFirstThenTheRestInOrder)
{
    EXPECT_EQ(link.PortInput(), -1);
    EXPECT_FALSE(link.PollLink());
    pty.send(Bytes{0x10, 0x20, 0x30});
    ASSERT_TRUE(WaitFor([&] { return link.BytesWaiting() == 3; }));
    // The first PollLink takes one byte and holds it.
    ASSERT_TRUE(link.PollLink());
    // The held byte is announced on every tick until the host takes it.
    EXPECT_TRUE(link.PollLink());
    EXPECT_TRUE(link.PollLink());
    EXPECT_EQ(link.BytesWaiting(), 3U) << "the held byte still waits";
    EXPECT_EQ(readAll(3), (Bytes{0x10, 0x20, 0x30}));
    EXPECT_EQ(link.PortInput(), -1);
}

TEST_F(SerialLinkTest, PortCloseClosesTheDeviceAndForgetsTheHeldByte)
{
    pty.send(Bytes{0x77, 0x78});
    ASSERT_TRUE(WaitFor([&] { return link.PollLink(); }));
    // Closing while a byte is held drops that byte.
    link.PortClose();
    EXPECT_EQ(link.PortState(), 0);
    EXPECT_FALSE(link.PollLink());
    EXPECT_EQ(link.PortInput(), -1);
    EXPECT_EQ(link.PortOutput(QStringLiteral("S"), 1), -1);
    // The device is free again: another owner can open it exclusively.
    kv::platform::SerialPort other;
    EXPECT_TRUE(other.open(pty.slavePath())) << other.error();
}

TEST_F(SerialLinkTest, ReopeningStartsWithoutStaleBytes)
{
    pty.send(Bytes{0x01, 0x02});
    ASSERT_TRUE(WaitFor([&] { return link.PollLink(); }));
    // Opening an already open link again discards 0x01, 0x02 and the held byte.
    ASSERT_EQ(link.PortOpen(kPort), 1);
    EXPECT_EQ(link.PortInput(), -1);
    pty.send(Bytes{0x03});
    EXPECT_EQ(nextByte(), 0x03);
}

TEST_F(SerialLinkTest, AFailedOpenLeavesTheLinkClosedAndWritesFailing)
{
    EXPECT_EQ(link.PortOpen(42), 0); // no such device
    EXPECT_EQ(link.PortState(), 0);
    // After a failed open a write returns 0, where after PortClose it returns -1.
    EXPECT_EQ(link.PortOutput(QStringLiteral("S"), 1), 0);
    EXPECT_EQ(link.PortInput(), -1);
}

TEST_F(SerialLinkTest, SerialLinksHaveNoIdleLimit)
{
    kv::platform::TestClock clock;
    ASSERT_EQ(link.PortOpen(kPort), 1);
    // A minute with no bytes leaves a serial link open, unlike the kIdleMs limit on network links.
    clock.advance(60'000);
    EXPECT_EQ(link.PortInput(), -1);
    EXPECT_EQ(link.PortState(), 1);
}

TEST_F(SerialLinkTest, NoByteIsLostWhileTheHostDoesNotRead)
{
    // Far more than the receive ring holds: the I/O thread stops reading
    // when the ring is full and the device side waits.
    Bytes sent(3 * PortLink::kReceiveBytes);
    for (std::size_t i = 0; i < sent.size(); ++i)
        sent[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    // The device writes from its own thread because the send has to wait while the ring is full.
    std::thread device([&] { pty.send(sent); });
    const Bytes got = readAll(sent.size());
    device.join();
    EXPECT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
}

TEST_F(SerialLinkTest, FramesFromTwoThreadsAreNeverInterleaved)
{
    constexpr int kFrames = 300;
    const Bytes a{0xD2, 0x11, 0x22, 0xE1}, b{0xD4, 0x33, 0x44, 0xA3};
    auto writer = [&](const Bytes &frame) {
        for (int i = 0; i < kFrames; ++i)
            link.WriteLink(frame.data(), 4);
    };
    // The two writers send 300 four-byte frames each, 2400 bytes in all.
    std::thread t1(writer, a), t2(writer, b);
    const Bytes wire = pty.receive(8 * kFrames);
    t1.join();
    t2.join();
    ASSERT_EQ(wire.size(), 8u * kFrames);
    // Every aligned 4-byte slice must be one whole frame from one writer.
    for (std::size_t i = 0; i < wire.size(); i += 4) {
        const Bytes f(wire.begin() + static_cast<long>(i), wire.begin() + static_cast<long>(i) + 4);
        EXPECT_TRUE(f == a || f == b) << "split frame at " << i;
    }
}

TEST(SerialLinkWithoutWakeUp, AReaderThatCouldNeverBeStoppedFailsTheOpen)
{
    kv::test::PtyPair pty;
    kv::chart::test::MapPort(5, pty.slavePath());
    // Every descriptor taken while the link is made: it has no wake-up.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    // The link is built while no descriptor is free. The descriptors and the limit are restored
    // before it is opened.
    auto link = std::make_unique<PortLink>();
    for (int fd : taken)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);

    // Lacking its wake-up, the link refuses the open and returns 0.
    EXPECT_EQ(link->PortOpen(5), 0);
    EXPECT_EQ(link->PortState(), 0);
    link.reset(); // returns: no thread was left running
}
