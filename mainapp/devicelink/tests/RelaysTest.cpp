// Relay outputs: the masks sent, the momentary Start output, the automatic
// off times and the stored captions.
#include "DeviceLinkFixture.h"

#include "mainapp/devicelink/Relays.h"

namespace kv::devicelink::test
{
namespace
{

class RelaysTest : public DeviceLinkTest
{
protected:
    // The port is opened first, so relay writes appear in sent(); ShowMask records each mask the
    // relays display and ignores its second argument.
    RelaysTest()
    {
        openPort();
        relays.ShowMask = [this](std::int16_t mask, std::int16_t) { shown.push_back(mask); };
    }
    Relays relays{app, link};
    std::vector<int> shown;
};

// Each change sends the whole mask on key 211: relay 3 is bit 3 (8), adding relay 7 gives 136, and
// clearing relay 3 leaves 128.
TEST_F(RelaysTest, LatchingButtonsSendTheWholeMask)
{
    relays.SetRelay(3, true);
    relays.SetRelay(7, true);
    relays.SetRelay(3, false);
    EXPECT_EQ(sent(), (std::vector<std::string>{"211=8", "211=136", "211=128"}));
    EXPECT_EQ(shown, (std::vector<int>{8, 136, 128}));
}

TEST_F(RelaysTest, StartIsMomentaryAndRepeatedWhileHeld)
{
    relays.SetRelay(3, true);
    sent();
    // Start adds bit 6 (64) only while held: 8 + 64 = 72 at the press and at each repeat, then 8
    // alone on release, with the latched relay kept.
    relays.StartPressed();
    for (int i = 0; i < 3; ++i) {
        clock.advance(100);
        relays.StartRepeat();
    }
    clock.advance(50);
    relays.StartReleased();
    EXPECT_EQ(sent(), (std::vector<std::string>{"211=72", "211=72", "211=72", "211=72", "211=8"}));
    EXPECT_EQ(relays.relay_bits, 8);
}

TEST_F(RelaysTest, StartHeldTooLongIsReleased)
{
    relays.StartPressed();
    // Ninety-nine repeats (9900 ms) keep Start held; the repeat at 10000 ms releases it and sends
    // 0.
    for (int t = 0; t < 9900; t += 100) {
        clock.advance(100);
        relays.StartRepeat();
    }
    EXPECT_TRUE(relays.startHeld());
    clock.advance(100);
    relays.StartRepeat();
    EXPECT_FALSE(relays.startHeld());
    EXPECT_EQ(relays.relay_bits, 0);
    EXPECT_EQ(sent().back(), "211=0");
    // Without repeats (the timer stalled), the run timer's duty releases it.
    relays.StartPressed();
    // Without repeats, RelayTimers alone releases Start once kStartLimitMs has passed.
    clock.advance(Relays::kStartLimitMs);
    relays.RelayTimers();
    EXPECT_FALSE(relays.startHeld());
    EXPECT_EQ(relays.relay_bits, 0);
}

TEST_F(RelaysTest, AutomaticOffTimeSurvivesAManualOff)
{
    // relay_time counts seconds: 5 turns the relay off 5000 ms after its press; switching it off
    // and on restarts that, so after 4999 ms it is still on, and at 5000 it goes off and
    // relay_off_at returns to 0.
    relays.relay_time[3] = 5;
    relays.SetRelay(3, true);
    clock.advance(4900);
    relays.RelayTimers();
    EXPECT_EQ(relays.relay_bits, 8);
    relays.SetRelay(3, false);
    relays.SetRelay(3, true); // a new press restarts the time
    clock.advance(4999);
    relays.RelayTimers();
    EXPECT_EQ(relays.relay_bits, 8);
    clock.advance(1);
    relays.RelayTimers();
    EXPECT_EQ(relays.relay_bits, 0);
    EXPECT_EQ(relays.relay_off_at[3], 0);
    EXPECT_EQ(sent().back(), "211=0");
}

// While the link is lost a click that would switch a relay on is refused
// and changes nothing the program shows or keeps (its timer included); one
// that switches a relay off is taken, shown, and owed.
TEST_F(RelaysTest, ALostLinkTakesRelaysOffAndRefusesThemOn)
{
    // While the link is lost, switching relay 2 on returns false and leaves bits, timer and shown
    // mask as kept; switching relay 3 off returns true but is not sent, and waits in the gate as
    // one write of 0.
    relays.relay_time[2] = 5;
    relays.SetRelay(3, true);
    lose(link.gate);
    sent();
    shown.clear();
    const auto by = link.sentByOperator();
    EXPECT_FALSE(relays.SetRelay(2, true));
    EXPECT_EQ(relays.relay_bits, 8);
    EXPECT_EQ(relays.relay_off_at[2], 0);
    EXPECT_EQ(shown, std::vector<int>{8}) << "the button shows what is kept";
    EXPECT_TRUE(relays.SetRelay(3, false));
    EXPECT_EQ(relays.relay_bits, 0);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(back(link.gate), (std::vector<BenchState::Write>{{Relays::kCtrlRelays, 0}}));
}

TEST_F(RelaysTest, ControllerMaskOutOfRangeShowsAllOff)
{
    // A reported mask below 0, above 255 or NaN is written back as 0 and clears every relay; 129.4
    // gives 129, and another key leaves the mask alone.
    std::int16_t key = Relays::kCtrlRelays;
    relays.SetRelay(0, true);
    for (const float bad : {-1.0f, 256.0f, std::nanf("")}) {
        relays.SetRelay(0, true);
        float v = bad;
        relays.Update(key, v);
        EXPECT_EQ(v, 0);
        EXPECT_EQ(relays.relay_bits, 0);
    }
    float v = 129.4f;
    relays.Update(key, v);
    EXPECT_EQ(relays.relay_bits, 129);
    std::int16_t otherKey = 200;
    float other = 5;
    relays.Update(otherKey, other);
    EXPECT_EQ(relays.relay_bits, 129);
}

TEST_F(RelaysTest, CaptionsAndTimesRoundTripAndEmptyKeepsDesign)
{
    // An empty caption is not kept as empty: relay 6 reloads as "Start", and a time that was never
    // set reads 0.
    relays.captions[3] = QStringLiteral("Blower");
    relays.captions[6] = QString();
    relays.relay_time[3] = 2.5f;
    relays.SaveRelaySettings();
    Relays again(app, link);
    again.LoadRelaySettings();
    EXPECT_EQ(again.captions[3], QStringLiteral("Blower"));
    EXPECT_EQ(again.captions[6], QStringLiteral("Start"));
    EXPECT_FLOAT_EQ(again.relay_time[3], 2.5f);
    EXPECT_FLOAT_EQ(again.relay_time[0], 0);
}

} // namespace
} // namespace kv::devicelink::test
