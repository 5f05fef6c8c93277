// Every received byte carries the moment the link's reader took it from the
// port, not the moment the host got round to it; bytes that waited in the
// system's buffer while the reader was held carry the whole span of the
// hold. A link whose reader has not yet moved what waits never counts as
// quiet.
#include "chartcontrol/link/PortLink.h"

#include "HeldThread.h"
#include "LoopbackPeers.h"
#include "PtyPair.h"
#include "TempHome.h"

#include "platform/MonoClock.h"

#include <gtest/gtest.h>

using namespace kv::chart;
using kv::chart::test::Bytes;
using kv::chart::test::WaitFor;

namespace
{

constexpr short kPort = 3;

class ArrivalTest : public kv::test::TempHomeTest
{
protected:
    void SetUp() override
    {
        kv::chart::test::MapPort(kPort, pty.slavePath());
        ASSERT_EQ(link.PortOpen(kPort), 1);
    }
    // Waits until the link has a byte; returns it with its arrival.
    std::pair<int, Arrival> next()
    {
        int b = -1;
        WaitFor([&] { return (b = link.PortInput()) >= 0; });
        return {b, link.InputArrival()};
    }
    bool waiting(std::size_t n)
    {
        return WaitFor([&] { return link.BytesWaiting() >= n; });
    }

    kv::platform::TestClock clock;
    kv::test::PtyPair pty;
    PortLink link;
};

} // namespace

TEST_F(ArrivalTest, AByteKeepsTheMomentItArrived)
{
    const std::int64_t t0 = clock.nowMs();
    pty.send(Bytes{0x41, 0x42});
    ASSERT_TRUE(waiting(2));
    clock.advance(700); // the host is busy
    pty.send(Bytes{0x43});
    ASSERT_TRUE(waiting(3));
    clock.advance(900);
    EXPECT_EQ(next(), std::make_pair(0x41, Arrival(t0)));
    EXPECT_EQ(next(), std::make_pair(0x42, Arrival(t0)));
    // The peek of the control's tick keeps it too. (A reader starved for
    // long on a busy machine may count the clock's leap as a hold: only the
    // moment of the read is certain.)
    ASSERT_TRUE(link.PollLink());
    const auto [b, when] = next();
    EXPECT_EQ(b, 0x43);
    EXPECT_EQ(when.ms, t0 + 700);
    EXPECT_TRUE(link.PortHoldsNothing());
}

TEST_F(ArrivalTest, BytesThatWaitedForAHeldReaderSpanTheHold)
{
    pty.send(Bytes{0x41});
    ASSERT_TRUE(waiting(1));
    const std::int64_t seenEmpty = clock.nowMs();
    kv::test::HeldThread reader(LinkReader::kThreadName);
    ASSERT_TRUE(reader.held());
    clock.advance(400);
    pty.send(Bytes{0x42, 0x43});
    clock.advance(600);
    reader.outlast(LinkReader::kHeldMs); // longer than the reader goes without looking
    EXPECT_EQ(next().first, 0x41);
    EXPECT_FALSE(link.PortHoldsNothing()) << "the system's buffer holds two bytes";
    reader.release();
    EXPECT_EQ(next(), std::make_pair(0x42, Arrival(seenEmpty + 1000, seenEmpty)));
    EXPECT_EQ(next(), std::make_pair(0x43, Arrival(seenEmpty + 1000, seenEmpty)));
    EXPECT_TRUE(WaitFor([&] { return link.PortHoldsNothing(); }));
    // The reader runs again: what comes now has its moment, after the
    // host last found the port empty.
    clock.advance(20);
    EXPECT_LT(link.PortInput(), 0);
    pty.send(Bytes{0x44});
    EXPECT_EQ(next(), std::make_pair(0x44, Arrival(seenEmpty + 1020)));
}

// A network link's idle limit counts from the last byte's arrival, and only
// while nothing waits for the reader.
TEST(NetworkArrival, ALinkWhoseBytesWaitForTheReaderStaysOpen)
{
    kv::test::TempHome home;
    kv::platform::TestClock clock;
    kv::chart::test::TcpListener listener;
    PortLink link;
    link.setSocket(SC_Socket_Type, kSocketTypeTcp);
    link.setSocket(SC_TCP_port, static_cast<short>(listener.port()));
    link.setRemoteHost(QStringLiteral("127.0.0.1"));
    ASSERT_EQ(link.PortOpen(0), 1);
    ASSERT_TRUE(listener.accept());
    ASSERT_TRUE(WaitFor([&] { return link.PortState() == 1; }));
    listener.send(Bytes{0x41});
    ASSERT_TRUE(WaitFor([&] { return link.BytesWaiting() == 1; }));
    EXPECT_EQ(link.PortInput(), 0x41);
    {
        kv::test::HeldThread reader(LinkReader::kThreadName);
        ASSERT_TRUE(reader.held());
        listener.send(Bytes{0x42});
        clock.advance(PortLink::kIdleMs + 1);
        EXPECT_EQ(link.PortInput(), -1);
        EXPECT_EQ(link.PortState(), 1) << "a byte waits in the system's buffer";
    }
    int b = -1;
    ASSERT_TRUE(WaitFor([&] { return (b = link.PortInput()) >= 0; }));
    EXPECT_EQ(b, 0x42);
    // Read late: the limit counts from its arrival.
    listener.send(Bytes{0x43});
    ASSERT_TRUE(WaitFor([&] { return link.BytesWaiting() == 1; }));
    clock.advance(PortLink::kIdleMs);
    EXPECT_EQ(link.PortInput(), 0x43);
    clock.advance(1);
    EXPECT_EQ(link.PortInput(), -1);
    EXPECT_EQ(link.PortState(), 0) << "a real silence still closes it";
    // Closed, it takes nothing more: what comes is no byte waiting.
    listener.send(Bytes{0x44});
    EXPECT_TRUE(link.PortHoldsNothing());
}
