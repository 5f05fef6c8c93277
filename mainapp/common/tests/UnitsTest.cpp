/*
 * Tests unit handling. UpdateUnits derives the power, torque, speed, pressure and temperature
 * labels and factors from the configuration. It also writes factors into the power and torque rows
 * of the chart control, found through app.channels. UpdateRpmConstant, the small numeric helpers
 * and SampleXValue are checked on their own. The fixture builds four live channels and makes rows
 * 2 and 3 the power and torque channels.
 */
#include "mainapp/common/Units.h"
#include "AppFixture.h"

using namespace kv::common;
using kv::chart::chdecs;
using kv::chart::chfactor;
using kv::chart::chkey;
using kv::common::test::AppTest;

namespace
{

class UnitsTest : public AppTest
{
protected:
    UnitsTest()
    {
        // The live channels as the channel table makes them, in key order.
        for (std::int16_t row = 0; row < 4; ++row)
            control.setGch(row, chkey, 48 + row);
        app.channels.ch_idx_power = 2;
        app.channels.ch_idx_torque = 3;
        app.lang.lang_text[17] = "Graphs vs ";
        app.lang.lang_text[151] = "RPM";
    }
    // Reads back the factor that UpdateUnits stored in a live row.
    float channelFactor(std::int16_t row) { return control.gch(row, chfactor).toFloat(); }
};

} // namespace

TEST_F(UnitsTest, UnitTable)
{
    // Each case pairs unit_hp and torque_mode with the expected labels and factors. Torque mode 2
    // gives force labels (KG, LB, N), unit_hp -1 behaves like 0, and unit_hp 3 gives HP with N*M.
    const struct {
        int unit_hp, torque_mode;
        const char *power, *torque;
        float power_factor, torque_factor;
    } cases[] = {{0, 0, "CV", "KG*M", 736, 9.8f},   {-1, 1, "CV", "KG*M", 736, 9.8f},
                 {1, 1, "KW", "N*M", 1000, 1},      {2, 1, "HP", "FT*LB", 745, 1.3545715f},
                 {2, 2, "HP", "LB", 745, 4.44528f}, {3, 0, "HP", "N*M", 745, 1},
                 {0, 2, "CV", "KG", 736, 9.8f},     {1, 2, "KW", "N", 1000, 1}};
    for (const auto &c : cases) {
        app.cfg.unit_hp = c.unit_hp;
        app.cfg.torque_mode = c.torque_mode;
        UpdateUnits(app);
        EXPECT_EQ(app.units.power_label, c.power) << c.unit_hp << "/" << c.torque_mode;
        EXPECT_EQ(app.units.torque_label, c.torque) << c.unit_hp << "/" << c.torque_mode;
        EXPECT_EQ(app.units.power_factor, c.power_factor);
        EXPECT_EQ(app.units.torque_factor, c.torque_factor);
        // The power row's factor is the inverse of the power factor, e.g. 1/736 for CV.
        EXPECT_EQ(channelFactor(2), 1.0f / c.power_factor);
    }
    app.cfg.unit_hp = 7; // outside the table: labels and factors stay
    UpdateUnits(app);
    // They keep the KW and N of the last case.
    EXPECT_EQ(app.units.power_label, "KW");
    EXPECT_EQ(app.units.torque_label, "N");
}

TEST_F(UnitsTest, TorqueChannelFactorByMode)
{
    app.cfg.unit_hp = 0;
    // In torque mode 0 the torque row's factor is 1/9.8.
    app.cfg.torque_mode = 0;
    UpdateUnits(app);
    EXPECT_EQ(channelFactor(3), 1.0f / 9.8f);
    app.cfg.torque_mode = 1;
    // In mode 1 a ratio of 0.05 is not applied, while 0.06 divides the factor further.
    app.cfg.rpm_ratio = 0.05f;
    UpdateUnits(app);
    EXPECT_EQ(channelFactor(3), 1.0f / 9.8f);
    app.cfg.rpm_ratio = 0.06f;
    UpdateUnits(app);
    EXPECT_EQ(channelFactor(3), 1.0f / 9.8f / 0.06f);
    app.cfg.torque_mode = 2;
    // In mode 2 a roller diameter of 400 adds a divisor of 0.2, which is 400/2000.
    app.cfg.roller_diameter = 400;
    UpdateUnits(app);
    EXPECT_EQ(channelFactor(3), 1.0f / 9.8f / 0.2f);
    // An unknown mode leaves a factor set by hand untouched.
    control.setGch(3, chfactor, 7.0f);
    app.cfg.torque_mode = 5;
    UpdateUnits(app);
    EXPECT_EQ(channelFactor(3), 7.0f);
}

TEST_F(UnitsTest, OtherLabelsAndTheXAxis)
{
    app.cfg.vehicle_dyno = 1;
    app.cfg.unit_speed = 1;
    app.cfg.unit_pressure = 1;
    app.cfg.unit_temp = 1;
    app.frmMain.optX_selected = 2;
    UpdateUnits(app);
    EXPECT_EQ(app.units.speed_label, "MPH");
    EXPECT_EQ(app.units.pressure_label, "inHg");
    EXPECT_DOUBLE_EQ(app.units.pressure_factor, 1 / 33.8638);
    EXPECT_EQ(app.units.temp_label, QString::fromUtf8("\xC2\xBA"
                                                      "F"));
    EXPECT_EQ(app.units.temp_factor, 1.8f);
    EXPECT_EQ(app.units.temp_offset, 32.0f);
    EXPECT_EQ(app.frmMain.optX_tab2_caption, "Graphs vs MPH");
    EXPECT_EQ(control.Xname(), "MPH");

    app.cfg.vehicle_dyno = 0;
    UpdateUnits(app);
    EXPECT_EQ(app.units.speed_label, "RPM");
    EXPECT_EQ(app.frmMain.optX_tab2_caption, "Graphs vs RPM");
    app.frmMain.optX_selected = 1;
    UpdateUnits(app);
    EXPECT_EQ(control.Xname(), "s");
}

TEST_F(UnitsTest, RpmConstant)
{
    // A zero clock and zero teeth are replaced, to 921600 and 1, and prescaler 64 becomes 16; the
    // constant is the clock times 60.
    app.cfg.device_clock = 0;
    app.cfg.roller_teeth = 0;
    app.cfg.prescaler = 64;
    UpdateRpmConstant(app);
    EXPECT_EQ(app.cfg.device_clock, 921600);
    EXPECT_EQ(app.units.rpm_constant, 921600.0f * 60);
    EXPECT_EQ(app.cfg.roller_teeth, 1);
    EXPECT_EQ(app.cfg.prescaler, 16);

    app.cfg.device_model = 4;
    // For device model 4, parameter 206 read from the device sets the teeth, and 300 is stored as
    // 255. A reading of -999999 leaves the configured 60.
    app.hooks.ReadParam = [](int key) { return key == 206 ? 300.0f : -999999.0f; };
    UpdateRpmConstant(app);
    EXPECT_EQ(app.cfg.roller_teeth, 255);
    app.hooks.ReadParam = [](int) { return -999999.0f; };
    app.cfg.roller_teeth = 60;
    UpdateRpmConstant(app);
    EXPECT_EQ(app.cfg.roller_teeth, 60);
}

TEST_F(UnitsTest, Helpers)
{
    // At 330 the speed per rpm is about 0.0622 in the default unit; with unit_speed 1 it is that
    // value divided by 1.609.
    const float kmh = SpeedPerRpm(app, 330);
    EXPECT_NEAR(kmh, 0.0622035, 1e-7);
    app.cfg.unit_speed = 1;
    EXPECT_EQ(SpeedPerRpm(app, 330), static_cast<float>(kmh / 1.609));
    EXPECT_EQ(RollerSpeedFactor(app, 0, 330), 1.0f);
    EXPECT_EQ(AddIfEnabled(4.6f, 0.5f, 1), 5.1f);
    EXPECT_EQ(AddIfEnabled(4.6f, 0.5f, 0), 4.6f);
    // Halves round upward, so -0.5 gives 0 and 2.5 gives 3. A step of 0 returns the value
    // unchanged.
    EXPECT_EQ(RoundToStep(-0.5, 1), 0.0f);
    EXPECT_EQ(RoundToStep(2.5, 1), 3.0f);
    EXPECT_EQ(RoundToStep(-1.6, 0.5f), -1.5f);
    EXPECT_EQ(RoundToStep(2.5, 0), 2.5f);
    // ScaleStep picks a step from the full scale: 0.2 up to 1, then larger steps, e.g. 20 at 220
    // but 50 at 221.
    const std::pair<double, float> steps[] = {{0, 0.2f},   {-5, 0.2f},    {1, 0.2f},
                                              {1.5, 1},    {220, 20},     {221, 50},
                                              {2000, 250}, {40000, 3000}, {40001, 5000}};
    for (const auto &[full, step] : steps)
        EXPECT_EQ(ScaleStep(full), step) << full;
    // FilterInfo gives N/A for 0. For 4, a second argument of 1 halves the cut frequency and
    // doubles the minimum test time.
    EXPECT_EQ(FilterInfo(0, 0), "N/A");
    EXPECT_EQ(FilterInfo(4, 0), "Min Test Time: 1.59 sec (99%) \r\nCut Freq: 3.14 Hz");
    EXPECT_EQ(FilterInfo(4, 1), "Min Test Time: 3.18 sec (99%) \r\nCut Freq: 1.57 Hz");
}

TEST_F(UnitsTest, SampleXValue)
{
    // At 50 samples a second, mode 0 turns sample 75 into 1.5 s.
    app.cfg.sample_rate = 50;
    app.channels.ch_idx_roller = 0;
    control.AddTest(10); // the selected test, with the roller in channel 0
    ASSERT_EQ(control.AddCh(48, 0), 0);
    control.setMode(0);
    EXPECT_FLOAT_EQ(SampleXValue(app, 75), 1.5f);
    control.setMode(1);
    // In mode 1 the value is the roller sample scaled by Xratio and rounded to one decimal.
    control.setDataMatrix(3, 0, 10.25f);
    control.setXratio(1.0f);
    EXPECT_FLOAT_EQ(SampleXValue(app, 3), 10.2f); // half to even
    control.setMode(2);
    // In mode 2 the channel's decimals, here 0, set the rounding, so 1234.5 gives 1234.
    control.setInfo(0, chdecs, 0);
    control.setDataMatrix(3, 0, 1234.5f);
    EXPECT_FLOAT_EQ(SampleXValue(app, 3), 1234.0f);
    // Any other mode gives 0.
    control.setMode(9);
    EXPECT_EQ(SampleXValue(app, 3), 0.0f);
}
