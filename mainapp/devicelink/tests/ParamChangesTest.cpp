// Parameter changes: broadcast to the open windows, stored, and sent.
#include "DeviceLinkFixture.h"

#include "chartcontrol/link/LinkTypes.h"

#include <cmath>

namespace kv::devicelink::test
{
namespace
{

using namespace kv::chart;

// A parameter window that records what it is shown and may correct it.
class RecordingWindow : public ParamWindow
{
public:
    // The log is held by reference and must outlive the window.
    RecordingWindow(std::string name, std::vector<std::string> &log)
        : name_(std::move(name)), log_(log)
    {
    }
    // Value is passed by reference, so a correction made here reaches every window updated after
    // this one, as well as the stored and sent value.
    void Update(std::int16_t &key, float &value) override
    {
        log_.push_back(name_ + " " + std::to_string(key) + "=" +
                       QString::number(value).toStdString());
        // Relays above 200 are zeroed only when correctRelays is set.
        if (correctRelays && key == CTRL_RELAYS && value > 200)
            value = 0;
    }
    bool correctRelays = false;

private:
    std::string name_;
    std::vector<std::string> &log_;
};

class ParamChanges : public DeviceLinkTest
{
protected:
    // The port is opened so values are sent. The main window corrects relays and occupies the Main
    // slot.
    ParamChanges()
    {
        openPort();
        mainWindow.correctRelays = true;
        link.windows.open(ParamWindowSlot::Main, &mainWindow);
    }
    float stored(int key)
    {
        // The chart's current configuration value for key.
        return chart.ReadConfig(CFG_CURR_VALUE, static_cast<std::int16_t>(key));
    }

    // Declared before mainWindow, so the log exists when mainWindow's reference to it is
    // initialised.
    std::vector<std::string> shown;
    RecordingWindow mainWindow{"main", shown};
};

TEST_F(ParamChanges, AWindowCorrectsTheValueForEveryoneAfterIt)
{
    RecordingWindow pid("pid", shown), throttle("throttle", shown);
    // The windows are opened as Throttle then PIDMonitor, yet the expected order is main, pid,
    // throttle, so updates follow the slot order.
    link.windows.open(ParamWindowSlot::Throttle, &throttle);
    link.windows.open(ParamWindowSlot::PIDMonitor, &pid);
    link.SendParamValue(CTRL_RELAYS, 250);
    // Main sees 250 and zeroes it, so the later windows, the store and the controller all get 0.
    const std::vector<std::string> expected = {"main 211=250", "pid 211=0", "throttle 211=0"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(stored(CTRL_RELAYS), 0);
    EXPECT_EQ(sent(), std::vector<std::string>{"211=0"});
    // Once PIDMonitor is closed, only main and throttle are shown the next value.
    link.windows.close(ParamWindowSlot::PIDMonitor);
    shown.clear();
    link.SendParamValue(CTRL_RELAYS, 3);
    EXPECT_EQ(shown, (std::vector<std::string>{"main 211=3", "throttle 211=3"}));
}

// The teeth are capped at 255 from model 4 on, which takes them as the
// roller's teeth; below it 400 passes. Relays outside 0..255 are all off.
TEST_F(ParamChanges, TeethAndRelaysFollowTheirOwnRules)
{
    // With correction off, only the link's own rules shape the values.
    mainWindow.correctRelays = false;
    const struct {
        int model, key;
        float asked, held;
    } cases[] = {
        {4, CTRL_TEETH, 400, 255}, {5, CTRL_TEETH, 400, 255}, {3, CTRL_TEETH, 400, 400},
        {1, CTRL_TEETH, 400, 400}, {1, CTRL_TEETH, 100, 100}, {4, CTRL_RELAYS, 300, 0},
        {1, CTRL_RELAYS, 300, 0},  {4, CTRL_RELAYS, -1, 0},    {4, CTRL_RELAYS, 255, 255},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + ": " + std::to_string(c.key) + "=" +
                     std::to_string(c.asked));
        app.cfg.device_model = static_cast<std::int16_t>(c.model);
        // Reset for each case, so 255 appears only where a teeth write on model 4 or above copies
        // the value into roller_teeth.
        app.cfg.roller_teeth = 10;
        link.SendParamValue(std::int16_t(c.key), c.asked);
        EXPECT_EQ(stored(c.key), c.held);
        EXPECT_EQ(sent(), std::vector<std::string>{std::to_string(c.key) + "=" +
                                                   QString::number(c.held).toStdString()});
        EXPECT_EQ(app.cfg.roller_teeth, c.key == CTRL_TEETH && c.model >= 4 ? 255 : 10);
    }
}

// A report of the controller's outside a frame whose value its key cannot
// hold is noise: nothing is shown, stored or taken as the ratio or teeth.
TEST_F(ParamChanges, AReportItsKeyCannotHoldChangesNothing)
{
    app.cfg.device_model = 5;
    app.cfg.rpm_ratio = 3;
    app.cfg.roller_teeth = 110;
    link.SetParamLocal(CTRL_RATIO, 3);
    link.SetParamLocal(CTRL_TEETH, 110);
    shown.clear();
    // 200 is above the ratio key's cap of 127 seen elsewhere, and 400 teeth is above 255 on model
    // 5.
    link.ConfigFrameItem(CTRL_RATIO, 200 * 256); // 200 : 1
    link.ConfigFrameItem(CTRL_TEETH, 400);
    EXPECT_TRUE(shown.empty());
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 3);
    EXPECT_EQ(app.cfg.roller_teeth, 110);
    EXPECT_FLOAT_EQ(stored(CTRL_RATIO), 3);
    EXPECT_FLOAT_EQ(stored(CTRL_TEETH), 110);

    // These values fit their keys, so the configuration takes them.
    link.ConfigFrameItem(CTRL_RATIO, 4 * 256);
    link.ConfigFrameItem(CTRL_TEETH, 60);
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 4) << "what its key holds is the controller's";
    EXPECT_EQ(app.cfg.roller_teeth, 60);
}

// Brake Offset keeps its own rule outside a frame as inside one: up to 160
// the value stands, above it the offset is 0.
TEST_F(ParamChanges, BrakeOffsetReportsFollowTheKeysOwnRule)
{
    app.cfg.device_model = 5;
    // Raw counts of 100/1023 % each: 39 %, 100 %, 127 %, 159.9 %, 166 %, 293 %.
    for (const int raw : {400, 1023, 1300, 1636, 1700, 3000}) {
        const float value = chart.GetConvertedCommand(CTRL_BRAKE_OFFSET, raw);
        const float kept = value > 160 ? 0 : value;
        // The value is reset to 7 each round, so a stored 0 can only come from the 160 rule.
        link.SetParamLocal(CTRL_BRAKE_OFFSET, 7);
        shown.clear();
        link.ConfigFrameItem(CTRL_BRAKE_OFFSET, raw);
        EXPECT_FLOAT_EQ(stored(CTRL_BRAKE_OFFSET), kept) << raw;
        ASSERT_EQ(shown.size(), 1u) << raw;
        EXPECT_EQ(shown[0], "main 207=" + QString::number(kept).toStdString()) << raw;
    }
}

TEST_F(ParamChanges, LoadCellScaleIsSentWithoutItsSign)
{
    link.SendParamValue(CTRL_LC_SCALE, -3);
    EXPECT_EQ(stored(CTRL_LC_SCALE), -3);
    EXPECT_EQ(sent(), std::vector<std::string>{"219=3"});
}

TEST_F(ParamChanges, NothingIsSentWhenTheControllerCannotTakeIt)
{
    // With the port closed, the value is still shown, stored and copied into rpm_ratio.
    link.state.link.port_open = false;
    link.SendParamValue(CTRL_RATIO, 2.5f);
    EXPECT_EQ(shown, std::vector<std::string>{"main 198=2.5"});
    EXPECT_EQ(stored(CTRL_RATIO), 2.5f);
    EXPECT_EQ(app.cfg.rpm_ratio, 2.5f);
    link.state.link.port_open = true;
    app.cfg.firmware_ver = 2;
    // Firmware 2 is expected to send nothing, but the value is still stored, as the 3 checked
    // below shows.
    link.SendParamValue(CTRL_RATIO, 3);
    EXPECT_TRUE(sent().empty());
    app.cfg.firmware_ver = 5;
    // While the main window is loading, the send is ignored and even the store keeps 3.
    app.frmMain.cargando = true;
    link.SendParamValue(CTRL_RATIO, 4);
    EXPECT_EQ(stored(CTRL_RATIO), 3) << "ignored while the main window loads";
}

TEST_F(ParamChanges, AnAbsentValueIsNeverShownNorSent)
{
    // -999999 marks a value as absent.
    link.SendParamValue(CTRL_PID_REF, -999999);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(link.ReadParam(CTRL_PID_REF), -999999);
}

TEST_F(ParamChanges, NotANumberIsIgnoredAndClosesTheThrottle)
{
    link.SetParamLocal(CTRL_KP, 3);
    // A NaN for KP leaves the stored 3 and shows nothing. A NaN throttle is stored and sent as 0.
    link.SendParamValue(CTRL_KP, std::nanf(""));
    EXPECT_EQ(stored(CTRL_KP), 3);
    EXPECT_TRUE(shown.empty());
    link.SendParamValue(CTRL_THR1, std::nanf(""));
    EXPECT_EQ(stored(CTRL_THR1), 0);
    EXPECT_EQ(sent(), std::vector<std::string>{"212=0"});
}

// Whoever sends, the windows are shown, the program keeps and the
// controller receives what the key holds; the load-cell scale keeps its
// sign and goes out as its magnitude.
TEST_F(ParamChanges, EveryValueIsBroughtToWhatItsKeyHolds)
{
    // The throttle has 255 counts: 50 % is 127.5 counts, kept as 127, which is 49.8039 %. Brake
    // has 1023 counts: 33.3 % is 340.7, taken as 341. The PID target steps by 0.5 within
    // 0..16383.5, the ramp rate within ±16383.5, and the ratio is capped at 127.
    const struct {
        int key;
        float asked, held;
        const char *received;
    } cases[] = {
        {CTRL_THR1, 150, 100, "100"},
        {CTRL_THR1, -3, 0, "0"},
        {CTRL_THR1, 100, 100, "100"},
        {CTRL_THR1, 40, 40, "40"},
        // Between two counts: the nearer one's value is kept and sent.
        {CTRL_THR1, 50, float(127 * double(100 / 255.0f)), "49.8039"},
        {CTRL_THR1, 7, float(18 * double(100 / 255.0f)), "7.05882"},
        {CTRL_BRAKE, 33.3f, float(341 * double(100 / 1023.0f)), "33.3333"},
        {CTRL_PID_REF, 2500.3f, 2500.5f, "2500.5"},
        {CTRL_PID_REF, -100, 0, "0"},
        {CTRL_PID_REF, 20000, 16383.5f, "16383.5"},
        {CTRL_PID_REF, 16383.5f, 16383.5f, "16383.5"},
        {CTRL_RAMP_RATE, -20000, -16383.5f, "-16383.5"},
        {CTRL_BRAKE, 150, 100, "100"},
        {CTRL_RATIO, 250, 127, "127"},
        {CTRL_KP, -1, 0, "0"},
        {CTRL_LC_SCALE, -3, -3, "3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.asked));
        shown.clear();
        link.SendParamValue(std::int16_t(c.key), c.asked);
        EXPECT_EQ(shown, std::vector<std::string>{"main " + std::to_string(c.key) + "=" +
                                                  QString::number(c.held).toStdString()});
        EXPECT_EQ(stored(c.key), c.held);
        EXPECT_EQ(sent(), std::vector<std::string>{std::to_string(c.key) + "=" + c.received});
    }
}

TEST_F(ParamChanges, ReadParamCapsAndReportsAbsence)
{
    // ReadParam caps 200000 at 100000 and reports a value below the absent mark as -999999.
    link.SetParamLocal(CTRL_LC_ZERO, 200000);
    EXPECT_EQ(link.ReadParam(CTRL_LC_ZERO), 100000);
    link.SetParamLocal(CTRL_LC_ZERO, -1000000);
    EXPECT_EQ(link.ReadParam(CTRL_LC_ZERO), -999999);
}

TEST_F(ParamChanges, BroadcastAllShowsEveryPresentKeyInOrder)
{
    // All keys are set absent, then two are given values. Broadcasting shows the present keys in
    // key order and sends nothing.
    for (std::int16_t key = CTRL_MIN_KEY; key <= CTRL_MAX_KEY; ++key)
        link.SetParamLocal(key, -999999);
    link.SetParamLocal(CTRL_KP, 3);
    link.SetParamLocal(CTRL_RAMP_RATE, 5);
    link.BroadcastAllParams();
    EXPECT_EQ(shown, (std::vector<std::string>{"main 193=5", "main 208=3", "main 253=0"}));
    EXPECT_TRUE(sent().empty());
}

TEST_F(ParamChanges, SecureModeFramesTheOptionsWord)
{
    // The options word 0x10 goes out as 252=16, between a 221 guard with 256 added and a plain 221
    // guard.
    link.state.params.device_options = 0x10;
    link.SendDeviceOptions();
    const std::string on = "221=" + std::to_string(256 + DeviceLink::kSecureGuard);
    const std::string off = "221=" + std::to_string(DeviceLink::kSecureGuard);
    EXPECT_EQ(sent(), (std::vector<std::string>{on, "252=16", off}));
}

TEST_F(ParamChanges, InquiryAsksForTheFrame)
{
    // A request sends "&" and moves config_answered from -1 to 0.
    link.state.params.config_answered = -1;
    link.InquiryConfig();
    EXPECT_EQ(link.state.params.config_answered, 0);
    EXPECT_EQ(sent(), std::vector<std::string>{"&"});
}

TEST_F(ParamChanges, DeviceModelFollowsOnlyWithAutomaticModel)
{
    int images = 0;
    link.hooks.ActualizaImgConexion = [&] { ++images; };
    // While auto_model keeps its fixture value, the model follows and the connection image is
    // refreshed once.
    link.SetDeviceModel(3);
    EXPECT_EQ(app.cfg.device_model, 3);
    EXPECT_EQ(images, 1);
    // With auto_model 0, the model stays at 3.
    app.cfg.auto_model = 0;
    link.SetDeviceModel(4);
    EXPECT_EQ(app.cfg.device_model, 3);
    // With the configuration window open and 110 teeth, setting model 3 is expected to set the
    // prescaler to 16.
    link.state.windows.frmConfiguration_open = true;
    app.cfg.roller_teeth = 110;
    link.SetDeviceModel(3);
    EXPECT_EQ(app.cfg.prescaler, 16);
}

class BrakeKeys : public ParamChanges
{
protected:
    // After each press the clock moves on 100 ms, so the next press is not inside the ignore
    // window.
    void key(int code)
    {
        link.BrakeKeyControl(static_cast<std::int16_t>(code));
        clock.advance(100);
    }
};

TEST_F(BrakeKeys, SetPointSteps)
{
    // Each expected target is the current value ± step, rounded down to a multiple of the step and
    // kept within 0..16383. For example, 2549.6 − 100 = 2449.6 gives 2400, and 16300 + 100 = 16400
    // is capped at 16383.
    app.cfg.pid_rpm_step = 100;
    const struct {
        float current;
        int key;
        float target;
    } cases[] = {
        {2549.6f, 33, 2400},
        {2549.6f, 34, 2600},
        {50, 33, 0},
        // The target key holds at most 16383.5 RPM; a step stops at 16383,
        // the whole number the PID window shows.
        {16300, 34, 16383},
        {16383.5f, 34, 16383},
        {16383.5f, 33, 16200},
    };
    for (const auto &c : cases) {
        link.SetParamLocal(CTRL_PID_REF, c.current);
        key(c.key);
        EXPECT_EQ(stored(CTRL_PID_REF), c.target) << c.current << " " << c.key;
        EXPECT_EQ(sent(),
                  std::vector<std::string>{"210=" + QString::number(c.target).toStdString()})
            << "what the controller receives";
    }
    // With invert_pgup set, key 33 steps up instead of down.
    app.cfg.invert_pgup = 1;
    link.SetParamLocal(CTRL_PID_REF, 1000);
    key(33);
    EXPECT_EQ(stored(CTRL_PID_REF), 1100);
}

TEST_F(BrakeKeys, KeysWithinATenthOfASecondAreIgnored)
{
    app.cfg.pid_rpm_step = 100;
    link.SetParamLocal(CTRL_PID_REF, 3000);
    link.BrakeKeyControl(33);
    clock.advance(50);
    // Only 50 ms after the first press, so this press is ignored and only one value goes out.
    link.BrakeKeyControl(33);
    EXPECT_EQ(sent(), std::vector<std::string>{"210=2900"});
}

TEST_F(BrakeKeys, ModeAndThrottleToggles)
{
    link.SetParamLocal(CTRL_MODE, 0);
    link.SetParamLocal(CTRL_THR1, 0);
    // Six presses, with pid_brake_key changed before the last two, are expected to produce five
    // sends.
    key(145);
    key(19);
    key(120);
    key(120);
    app.cfg.pid_brake_key = 2;
    key(19);
    key(119);
    EXPECT_EQ(sent(), (std::vector<std::string>{"205=1", "205=4", "212=100", "212=0", "205=0"}))
        << "100 % goes out as all 255 counts";
}

TEST_F(BrakeKeys, NoSetPointNoStep)
{
    // With a zero step and no set point, nothing is sent, and the step is reset to 500.
    app.cfg.pid_rpm_step = 0;
    link.SetParamLocal(CTRL_PID_REF, -999999);
    key(34);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(app.cfg.pid_rpm_step, 500);
}

} // namespace
} // namespace kv::devicelink::test
