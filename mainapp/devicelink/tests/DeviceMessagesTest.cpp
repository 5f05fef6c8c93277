// The controller's text messages and its channel list.
#include "DeviceLinkFixture.h"

#include <string>

namespace kv::devicelink::test
{
namespace
{

class Messages : public DeviceLinkTest
{
protected:
    // Each call hands one complete text line straight to the link's message handler, skipping the
    // byte decoder that DecodedLinesReachTheHandler goes through.
    void message(const std::string &line) { link.ProcessDeviceMessage(line); }
    // Reads the availability cell of a chart row as a 16-bit value; the tests below expect 0 for a
    // row not marked and 2 for a marked one.
    std::int16_t available(int row)
    {
        return static_cast<std::int16_t>(
            chart.gch(static_cast<std::int16_t>(row), kv::chart::chavailable).toInt());
    }
};

// Under model 4 a "%KV-4" line sets firmware 4 and chart row 0's factor to 0.5. Once auto_model is
// 0, "%KV-5" only clears the firmware level and leaves the model at 4.
TEST_F(Messages, ModelLineSetsModelAndProvisionalFirmware)
{
    app.cfg.device_model = 1;
    message("%KV-4");
    EXPECT_EQ(app.cfg.firmware_ver, 4);
    EXPECT_EQ(app.cfg.device_model, 4);
    EXPECT_FLOAT_EQ(chart.gch(0, kv::chart::chfactor).toFloat(), 0.5f);

    app.cfg.auto_model = 0;
    message("%KV-5");
    EXPECT_EQ(app.cfg.firmware_ver, 0);
    EXPECT_EQ(app.cfg.device_model, 4);
}

// Only a model 5 line changes the prescaler for 110 teeth, to 1. Models 4, 3 and 1 put it back to
// 16. With 40 teeth, model 4 gives 4, so the value follows both the model and the tooth count.
TEST_F(Messages, ModelLineRecomputesThePrescalerWithNoDialogOpen)
{
    // A fresh store: 110 teeth under model 1 give 16.
    app.cfg.device_model = 1;
    app.cfg.roller_teeth = 110;
    app.cfg.prescaler = 16;
    // The recomputation is expected to happen with the configuration dialog closed, so the test
    // checks that first.
    ASSERT_FALSE(link.state.windows.frmConfiguration_open);
    const struct {
        const char *line;
        int prescaler;
    } cases[] = {{"%KV-5", 1}, {"%KV-4", 16}, {"%KV-3", 16}, {"%KV-5", 1}, {"%KV-1", 16}};
    for (const auto &c : cases) {
        message(c.line);
        EXPECT_EQ(app.cfg.prescaler, c.prescaler) << c.line;
    }
    app.cfg.roller_teeth = 40;
    message("%KV-4");
    EXPECT_EQ(app.cfg.prescaler, 4);
}

// The same "%KV-2" line becomes model 3 when the identity reports a load cell and model 1 when it
// does not.
TEST_F(Messages, ModelTwoIsTakenByItsLoadCell)
{
    link.state.identity.has_load_cell = true;
    message("%KV-2");
    EXPECT_EQ(app.cfg.device_model, 3);
    link.state.identity.has_load_cell = false;
    message("%KV-2");
    EXPECT_EQ(app.cfg.device_model, 1);
}

// Firmware is the digit after "%V-0": for "%V-05" that is '5' - '0' = 5. The frame checksum turns
// on (1) only for model 4 at firmware 5. Model 4 takes the "KI" label and keeps the clock of 5.
// Model 3 takes "TI" and a clock of 921600.
TEST_F(Messages, FirmwareLine)
{
    const struct {
        int model;
        const char *line;
        int checksum;
        const char *label;
        double clock;
    } cases[] = {
        {4, "%V-05", 1, "KI", 5},
        {4, "%V-04", 0, "KI", 5},
        {3, "%V-05", 0, "TI", 921600},
    };
    for (const auto &c : cases) {
        app.cfg.device_model = static_cast<std::int16_t>(c.model);
        // Clock and checksum are reset on every case, so a value that a case leaves unchanged
        // shows up as 5 or 7.
        app.cfg.device_clock = 5;
        app.cfg.frame_checksum = 7;
        message(c.line);
        EXPECT_EQ(app.cfg.firmware_ver, c.line[4] - '0') << c.line;
        EXPECT_EQ(app.cfg.frame_checksum, c.checksum) << c.model << c.line;
        EXPECT_EQ(link.state.identity.pid_i_label, c.label) << c.model << c.line;
        EXPECT_EQ(app.cfg.device_clock, c.clock) << c.model << c.line;
    }
}

// "%F-100" gives a rate of 10 and "%F-50" gives 50. The "%X" lines change only the clock: 3 gives
// 2500000, 2 gives 1843200, and a line with no digit gives 0.
TEST_F(Messages, RateClockAndTexts)
{
    const struct {
        const char *line;
        double rate;
        double clock;
    } cases[] = {
        {"%F-100", 10, 921600}, {"%F-50", 50, 921600}, {"%X-3", 50, 2500000},
        {"%X-2", 50, 1843200},  {"%X-", 50, 0},
    };
    for (const auto &c : cases) {
        message(c.line);
        EXPECT_EQ(app.cfg.sample_rate, c.rate) << c.line;
        EXPECT_EQ(app.cfg.device_clock, c.clock) << c.line;
    }
    link.state.identity.pid_i_label = "KI";
    message("%TI");
    EXPECT_EQ(link.state.identity.pid_i_label, "TI");
    // The text after "%ver:" is kept verbatim, space included.
    message("%ver:KV5 2.31");
    EXPECT_EQ(link.state.identity.fw_version_text, "KV5 2.31");
    message("%kv-4");
    EXPECT_EQ(app.cfg.device_model, 5) << "prefixes are case-sensitive";
}

// With the connecting window open, each recognised line reports one progress item, numbered 0 to 6
// in the order sent. Only the firmware line carries text, its digit "5".
TEST_F(Messages, ProgressWindowItems)
{
    std::vector<std::pair<int, QString>> items;
    link.state.windows.frmConnecting_open = true;
    link.hooks.ConnectingUpdate = [&](int item, const QString &t) { items.emplace_back(item, t); };
    for (const char *line : {"%KV-5", "%V-05", "%TI", "%F-50", "%X-1", "$0", "%ver:x"})
        message(line);
    const std::vector<std::pair<int, QString>> expected = {{0, ""}, {1, "5"}, {2, ""}, {3, ""},
                                                           {4, ""}, {5, ""},  {6, ""}};
    EXPECT_EQ(items, expected);
}

// A line whose text after "%" names no command is ignored: each hook fires exactly once, and
// nothing fires for "%NOTHING".
TEST_F(Messages, PanicAndRatio)
{
    int panic = 0, ratio = 0;
    link.hooks.SeqEmergencyStop = [&] { ++panic; };
    link.hooks.ShowRatioTool = [&] { ++ratio; };
    message("%PANIC");
    message("%RATIO");
    message("%NOTHING");
    EXPECT_EQ(panic, 1);
    EXPECT_EQ(ratio, 1);
}

// "%K-J|0|500" sets chart row 4 to 500 Hz and 5 V. "|1|" in the middle field gives 2.5 V instead.
// Both values are also written to the store with a leading space. The key letter "Z" writes
// nothing.
TEST_F(Messages, AnalogSetupOfAChannel)
{
    message("%K-J|0|500");
    EXPECT_FLOAT_EQ(chart.gch(4, kv::chart::chfreq).toFloat(), 500);
    EXPECT_FLOAT_EQ(chart.gch(4, kv::chart::chvoltage).toFloat(), 5);
    EXPECT_EQ(app.store.read("kv1_38", "channels", "4A_freq"), " 500");
    EXPECT_EQ(app.store.read("kv1_38", "channels", "4A_volt"), " 5");
    message("%K-J|1|200");
    EXPECT_FLOAT_EQ(chart.gch(4, kv::chart::chvoltage).toFloat(), 2.5);
    EXPECT_EQ(app.store.read("kv1_38", "channels", "4A_volt"), " 2.5");
    message("%K-Z|1|200");
    EXPECT_EQ(app.store.read("kv1_38", "channels", "5A_freq"), "") << "unknown key";
}

TEST_F(Messages, ChannelListMarksAvailableRows)
{
    int listCtrl = 0;
    link.hooks.LoadChannelListCtrl = [&] { ++listCtrl; };
    // "$01AI" reports a load cell (the return is true) and marks rows 1 to 3 as available.
    // enabled_channels gets the text after "$0", and device_channels keeps the whole line.
    const bool loadCell = link.ProcessAvailableChannels("$01AI");
    EXPECT_TRUE(loadCell);
    EXPECT_EQ(available(0), 0) << "the roller row is left alone";
    for (int row : {1, 2, 3})
        EXPECT_EQ(available(row), 2) << row;
    EXPECT_EQ(available(4), 0);
    EXPECT_EQ(app.cfg.enabled_channels, "1AI");
    EXPECT_EQ(link.state.identity.device_channels, "$01AI");
    EXPECT_EQ(listCtrl, 1);
    EXPECT_FALSE(app.frmMain.cargando);
}

// A list arriving within 60 s of the first list, or of the latest data frame, is ignored. The data
// frame comes at 30 + 29 = 59 s. The third list comes 59 s after that frame and is ignored. The
// fourth comes 61 s after it and is taken.
TEST_F(Messages, ChannelListsAreLockedForAMinute)
{
    message("$01A");
    EXPECT_FALSE(link.state.identity.has_load_cell);
    clock.advance(30000);
    message("$01AI");
    EXPECT_EQ(available(3), 0) << "within 60 s of the first list";
    clock.advance(29000);
    app.cfg.rec_interpolation = 0;
    feedData('1', 100); // data keeps the lock
    clock.advance(59000);
    message("$01AI");
    EXPECT_EQ(available(3), 0) << "within 60 s of the last data frame";
    clock.advance(2000);
    message("$01AI");
    EXPECT_EQ(available(3), 2);
    EXPECT_TRUE(link.state.identity.has_load_cell);
}

// A list holding a byte outside the channel letters still reports a load cell and sets the lock
// into the future, but it marks no rows and leaves device_channels empty.
TEST_F(Messages, ChannelListWithABadByteIsRejectedAndStillLocks)
{
    const std::string line = std::string("$01AI") + char(200);
    EXPECT_TRUE(link.ProcessAvailableChannels(QString::fromLatin1(line.c_str())));
    EXPECT_EQ(available(3), 0);
    EXPECT_GT(link.state.link.chlist_lock, clock.nowMs());
    EXPECT_EQ(link.state.identity.device_channels, "");
}

TEST_F(Messages, DecodedLinesReachTheHandler)
{
    // The bytes are fed one at a time; both "\r\n" and a lone "\r" end a line. After the last
    // line, bytes_arrived reads -1.
    for (const char c : std::string("%V-05\r\n%F-50\r"))
        feed({static_cast<unsigned char>(c)});
    EXPECT_EQ(app.cfg.firmware_ver, 5);
    EXPECT_EQ(app.cfg.sample_rate, 50);
    EXPECT_EQ(link.decoder.shared.bytes_arrived, -1);
}

} // namespace
} // namespace kv::devicelink::test
