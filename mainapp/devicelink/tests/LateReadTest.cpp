// Bytes the controller sends at once stay together through the link's own
// reader over a pseudo-terminal, however late the reader or a network
// brings the rest: a checked report whose end the reader took 60 ms late,
// or whose follower it left waiting for seconds, is taken, a text line
// split 60 ms apart is one message, and none is a sign of noise.
#include "DeviceLinkFixture.h"

#include "HeldThread.h"

#include "chartcontrol/link/LinkReader.h"
#include "chartcontrol/link/LinkTypes.h"

namespace kv::devicelink::test
{
namespace
{

class LateRead : public DeviceLinkTest
{
protected:
    void SetUp() override
    {
        app.cfg.frame_checksum = 1;
        link.hooks.SeqEmergencyStop = [this] { ++panics; };
        openPort();
    }
    // The controller sends `bytes`; the link delivers what arrived and then
    // finds the port empty.
    void send(const std::string &bytes)
    {
        pty.send(bytes);
        sent += bytes.size();
        deliverSent(sent);
    }

    int panics = 0;
    std::uint64_t sent = 0;
};

TEST_F(LateRead, AReportWhoseEndTheReaderTookLateIsTaken)
{
    constexpr char kTeeth = 77;
    const std::int64_t t0 = clock.nowMs();
    send({char(kv::chart::CTRL_TEETH), kTeeth});
    {
        // The reader goes unscheduled before the report's end comes.
        kv::test::HeldThread reader(kv::chart::LinkReader::kThreadName);
        ASSERT_TRUE(reader.held());
        clock.advance(60);
        pty.send(std::string{'\0', char(kv::chart::CTRL_TEETH ^ kTeeth)});
        sent += 2;
        ASSERT_TRUE(kv::test::waitUntil([&] { return !chart.link().PortHoldsNothing(); }, 100))
            << "the end waits in the system's buffer";
    }
    deliverSent(sent);
    EXPECT_EQ(chart.link().InputArrival(), kv::chart::Arrival(t0 + 60, t0 + 60, t0));
    EXPECT_EQ(link.ReadParam(kv::chart::CTRL_TEETH), kTeeth);
    EXPECT_EQ(link.decoder.shared.noise_first_ms, -1);
}

// The reader takes a checked report and the first bytes of the next record,
// then goes unscheduled for 0.6 or 2 s while the rest of the record waits
// in the system's buffer: the program keeps finding its ring empty, yet the
// port is not empty, so no pause counts. Once the reader is back the report
// and the record are taken whole, and nothing is noise.
TEST_F(LateRead, AReportTheReaderHeldBehindForSecondsIsTaken)
{
    for (const int heldMs : {600, 2000}) {
        SCOPED_TRACE(heldMs);
        const char teeth = char(60 + heldMs / 100);
        const char check = char(kv::chart::CTRL_TEETH ^ teeth);
        send({char(kv::chart::CTRL_TEETH), teeth, '\0', check, '0', 5});
        {
            kv::test::HeldThread reader(kv::chart::LinkReader::kThreadName);
            ASSERT_TRUE(reader.held());
            pty.send(std::string{7, '1', 3, 4});
            sent += 4;
            ASSERT_TRUE(kv::test::waitUntil([&] { return !chart.link().PortHoldsNothing(); }, 100))
                << "the rest waits in the system's buffer";
            for (int ms = 0; ms < heldMs; ms += 20) {
                clock.advance(20);
                ASSERT_LT(chart.PortInput(), 0) << "the ring is empty";
                link.PortDrained();
            }
            reader.outlast(int(kv::chart::LinkReader::kHeldMs) + 50);
        }
        deliverSent(sent);
        EXPECT_EQ(link.ReadParam(kv::chart::CTRL_TEETH), teeth);
        EXPECT_EQ(link.decoder.shared.noise_first_ms, -1);
        clock.advance(600);
    }
}

TEST_F(LateRead, ALineANetworkSplitIsOneMessage)
{
    send("%PA");
    clock.advance(60);
    deliverSent(sent);
    send("NIC\r");
    EXPECT_EQ(panics, 1);
    EXPECT_EQ(link.decoder.shared.noise_first_ms, -1);
}

} // namespace
} // namespace kv::devicelink::test
