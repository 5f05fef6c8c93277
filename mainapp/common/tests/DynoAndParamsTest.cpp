/*
 * Tests the dyno profile and device parameter functions against the App's store (file "kv1_38",
 * sections and keys) and its cfg fields. They cover the prescaler chosen from model and teeth,
 * listing and selecting profiles, load-cell calibration, and mirroring controller parameters to
 * named keys. AppTest supplies an app and a control, whose current parameters the tests set with
 * setCurrentParams and read with currentParams.
 */
#include "AppFixture.h"
#include "mainapp/common/DeviceParams.h"
#include "mainapp/common/DynoProfiles.h"

using namespace kv::common;
using kv::common::test::AppTest;

TEST(CalcPrescaler, Table)
{
    kv::test::TempHome home;
    App app;
    // Model 5 keeps any tooth count, even 0, with prescaler 1. Models 1 and 3 raise a count below
    // 1 to 1. For model 1 the prescaler is 1 at 0 teeth, 4 from 13 to 49 teeth, and 16 at 50.
    const struct {
        int model, teeth, prescaler, teethAfter;
    } cases[] = {{5, 0, 1, 0},   {5, 200, 1, 200}, {1, 0, 1, 1},   {3, -4, 1, 1},
                 {4, 12, 1, 12}, {1, 13, 4, 13},   {1, 49, 4, 49}, {1, 50, 16, 50}};
    for (const auto &c : cases) {
        app.cfg.device_model = c.model;
        std::int16_t teeth = c.teeth;
        EXPECT_EQ(CalcPrescaler(app, teeth), c.prescaler) << c.model << "/" << c.teeth;
        EXPECT_EQ(teeth, c.teethAfter);
    }
}

TEST_F(AppTest, DynoListReadsTheStoreDirectly)
{
    app.store.write("kv1_38", "main", "number_dynos", "2");
    app.store.write("kv1_38", "dyno1", "name", "Car");
    app.store.write("kv1_38", "dyno2", "name", "Bike");
    app.store.write("kv1_38", "main", "sel_dyno", "2");
    // Names come from dynoN/name for N up to number_dynos. selected is sel_dyno less one, so 2
    // gives 1.
    DynoList list = LoadDynoList(app);
    EXPECT_EQ(list.names, QStringList({"Car", "Bike"}));
    EXPECT_EQ(list.selected, 1);
    app.store.write("kv1_38", "main", "sel_dyno", "3");
    // A sel_dyno past the count selects nothing (-1).
    EXPECT_EQ(LoadDynoList(app).selected, -1);
    app.store.remove("kv1_38");
    // With the store removed, one unnamed profile is listed and selected.
    list = LoadDynoList(app);
    EXPECT_EQ(list.names, QStringList({""}));
    EXPECT_EQ(list.selected, 0);
}

TEST_F(AppTest, SelectDynoAppliesTheProfile)
{
    app.cfg.roller_inertia = 4.6f;
    app.cfg.roller_teeth = 110;
    app.cfg.roller_diameter = 325;
    app.cfg.vehicle_dyno = 0;
    // The profile holds teeth, model (kvx) and load-cell zero, but no inertia, diameter or scale.
    app.store.write("kv1_38", "dyno2", "teeth", "30");
    app.store.write("kv1_38", "dyno2", "kvx", "5");
    app.store.write("kv1_38", "dyno2", "load_cell_zero", "31000");
    int profile = 2;
    SelectDyno(app, profile, "Bike");
    EXPECT_EQ(app.store.read("kv1_38", "main", "sel_dyno"), "2");
    EXPECT_EQ(app.cfg.dyno_name, "Bike");
    EXPECT_FLOAT_EQ(app.cfg.roller_inertia, 4.6f); // absent: unchanged
    EXPECT_FLOAT_EQ(app.cfg.roller_diameter, 325);
    EXPECT_EQ(app.cfg.roller_teeth, 30);
    EXPECT_EQ(app.cfg.device_model, 5);
    EXPECT_EQ(app.cfg.prescaler, 1); // worked out with the profile's model
    EXPECT_EQ(app.cfg.vehicle_dyno, 1); // absent: a vehicle dyno, as the dialog shows it
    EXPECT_EQ(app.cfg.torque_mode, 1);
    EXPECT_FLOAT_EQ(app.cfg.lcell_zero, 31000);
    // With no scale in the profile, the scale takes 5000, the same value LoadLoadCellCal starts
    // with.
    EXPECT_FLOAT_EQ(app.cfg.lcell_scale, 5000);

    profile = 0;
    // A profile number of 0 is corrected to 1 through the reference. Profile 1 has nothing stored
    // and yields model 1.
    SelectDyno(app, profile, "");
    EXPECT_EQ(profile, 1);
    EXPECT_EQ(app.cfg.device_model, 1);
}

TEST_F(AppTest, LoadCellCalibration)
{
    LoadLoadCellCal(app);
    EXPECT_FLOAT_EQ(app.cfg.lcell_zero, 32000);
    EXPECT_FLOAT_EQ(app.cfg.lcell_scale, 5000);
    app.cfg.lcell_zero = 31500.5f;
    app.cfg.lcell_scale = 0.25f;
    SaveLoadCellCal(app); // no sel_dyno stored: profile 1
    // The "cell" section writes a leading space and no zero before the point; the profile keys
    // hold the same numbers without the space.
    EXPECT_EQ(app.store.read("kv1_38", "cell", "zero"), " 31500.5");
    EXPECT_EQ(app.store.read("kv1_38", "cell", "scale"), " .25");
    EXPECT_EQ(app.store.read("kv1_38", "dyno1", "load_cell_zero"), "31500.5");
    EXPECT_EQ(app.store.read("kv1_38", "dyno1", "load_cell_scale"), ".25");
    // Saving follows sel_dyno, here to dyno3.
    app.store.write("kv1_38", "main", "sel_dyno", "3");
    SaveLoadCellCal(app);
    EXPECT_EQ(app.store.read("kv1_38", "dyno3", "load_cell_zero"), "31500.5");
}

TEST_F(AppTest, DeviceParamsMirrorNamedKeys)
{
    // 203 has no name; 253 always answers 0.
    setCurrentParams(control, {{193, 12.5f}, {203, 7}});
    SaveDeviceParams(app);
    // Key 193 is saved under "Ramp Rate"; parameters without a name get no key.
    EXPECT_EQ(app.store.read("kv1_38", "KVX_data", "Ramp Rate"), " 12.5");
    EXPECT_FALSE(app.store.find("kv1_38", "KVX_data", "Target Approx."));
    EXPECT_EQ(app.store.read("kv1_38", "KVX_data", "Config CRC"), " 0");

    app.store.write("kv1_38", "KVX_data", "TARGET APPROX.", "-999998");
    setCurrentParams(control, {});
    // The expected map starts from the parameters after the reset; only the entries the store
    // should change are overwritten.
    std::map<int, float> expected = currentParams(control);
    expected[193] = 12.5f;
    expected[224] = 0; // a present value, taken as its key holds it
    LoadDeviceParams(app);
    EXPECT_EQ(currentParams(control), expected);
}

// A store written by another build loads as each key holds it: speeds from
// 0 to 16383.5 RPM, the nearest whole count, relays outside 0..255 all
// off, teeth capped at 255 only from model 4; the load-cell scale keeps
// its sign.
TEST_F(AppTest, StoredParamsLoadAsTheirKeysHoldThem)
{
    const struct {
        int model;
        const char *name, *stored;
        int key;
        // For example, 2500.3 lands on 2500.5, and THR1 Min 33.3 becomes 85 counts of 100/255 each
        // (33.3 · 2.55 ≈ 84.9).
        float loaded;
    } cases[] = {
        {4, "Target RPM", "-100", 210, 0},
        {4, "Target RPM", "20000", 210, 16383.5f},
        {4, "Target RPM", "2500.3", 210, 2500.5f},
        {4, "THR1 Min", "33.3", 213, float(85 * double(100 / 255.0f))},
        {4, "Fixed Brake", "150", 194, 100},
        {4, "Relays", "300", 211, 0},
        {4, "Teeth", "400", 206, 255},
        {1, "Teeth", "400", 206, 400},
        {4, "LoadCell Scale", "-3", 219, -3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
        // The model is set first because the teeth cap depends on it. The parameters are then
        // reset, so each case loads one key onto a known start.
        app.cfg.device_model = std::int16_t(c.model);
        setCurrentParams(control, {});
        app.store.write("kv1_38", "KVX_data", c.name, c.stored);
        LoadDeviceParams(app);
        EXPECT_EQ(control.ReadConfig(kv::chart::CFG_CURR_VALUE, std::int16_t(c.key)), c.loaded);
    }
}
