// The standard bench against the program's own defaults: with a fresh
// settings store, the announced clock, the reported teeth and the
// program's reading of the roller periods, the first inertial run shows
// the bench's speed and power without any set-up.
#include "SimFixture.h"
#include "TempHome.h"

#include "mainapp/common/App.h"
#include "mainapp/common/DynoProfiles.h"
#include "mainapp/common/SettingsLoadSave.h"

#include <cmath>
#include <numbers>

using namespace kv::benchsim;
using namespace kv::benchsim::test;

namespace
{

constexpr double kRadSPerRpm = 2 * std::numbers::pi / 60;

struct ProgramDefaults {
    double inertia;
    int teeth;
    double diameterMm;
    double lcellZero;
    double lcellScale;
    int prescaler;
};

// What the program works with after its start on a fresh settings store:
// the settings, then the selected dyno profile, for a controller `model`.
ProgramDefaults freshProgramDefaults(int model)
{
    kv::test::TempHome home;
    kv::common::App app;
    kv::common::LoadSettings(app);
    const kv::common::DynoList list = kv::common::LoadDynoList(app);
    if (list.selected >= 0) {
        int profile = list.selected + 1;
        kv::common::SelectDyno(app, profile, list.names.value(list.selected));
    }
    app.cfg.device_model = static_cast<std::int16_t>(model);
    std::int16_t teeth = app.cfg.roller_teeth;
    const int prescaler = kv::common::CalcPrescaler(app, teeth);
    return {app.cfg.roller_inertia, teeth,    app.cfg.roller_diameter, app.cfg.lcell_zero,
            app.cfg.lcell_scale,    prescaler};
}

std::map<int, int> frameItems(BenchSim &sim)
{
    const FrameReader reader = answerTo(sim, "&");
    std::map<int, int> items;
    for (const auto &[key, raw] : reader.events.at(0).items)
        items[key] = raw;
    return items;
}

} // namespace

TEST(Defaults, StandardBenchIsWhatAFreshProgramExpects)
{
    for (const int model : {4, 5}) {
        const ProgramDefaults d = freshProgramDefaults(model);
        BenchSim sim(configOf(model));
        const Profile &p = sim.config().profile;
        EXPECT_EQ(p.name, "standard");
        EXPECT_NEAR(p.rollerInertia, d.inertia, 1e-6);
        EXPECT_NEAR(p.rollerDiameterM * 1000, d.diameterMm, 1e-9);
        EXPECT_EQ(p.teeth, d.teeth);
        // The controller reports what the program then uses.
        const std::map<int, int> items = frameItems(sim);
        EXPECT_EQ(items.at(206), d.teeth) << model;
        EXPECT_EQ(items.at(197), d.prescaler) << model;
        EXPECT_EQ(items.at(218), d.lcellZero);
        EXPECT_EQ(items.at(219), d.lcellScale);
        EXPECT_EQ(sim.teeth(), d.teeth);
        EXPECT_EQ(sim.prescaler(), d.prescaler);
    }
}

TEST(Defaults, FirstInertialRunShowsTheModelsSpeedAndPower)
{
    const ProgramDefaults d = freshProgramDefaults(5);
    BenchSim sim(configOf(5));
    const Profile &p = sim.config().profile;
    // The program learns the clock from "%X-" and the teeth from the frame.
    double clockHz = 0;
    for (const std::string &line : answerTo(sim, "S").texts())
        if (line.rfind("%X-", 0) == 0)
            clockHz = clockOfLine(line);
    const int teeth = frameItems(sim).at(206);

    sim.receive("R");
    sim.startInertialRun(8500);
    FrameReader reader;
    std::vector<double> modelRpm{sim.model().rollerRpm()}; // every 20 ms from "R"
    std::size_t runEnd = 0;
    while (modelRpm.size() < 1000 && (sim.inertialRunActive() || modelRpm.size() < runEnd + 50)) {
        sim.step(BenchSim::kTickMs);
        reader.feed(sim.takeOutput());
        modelRpm.push_back(sim.model().rollerRpm());
        if (runEnd == 0 && !sim.inertialRunActive())
            runEnd = modelRpm.size() - 1;
    }
    ASSERT_GT(runEnd, 100u); // more than 2 s
    ASSERT_LT(runEnd, 500u); // less than 10 s

    RowBuilder rows;
    for (const RollerPeriod &period :
         rollerPeriods(reader, clockHz, static_cast<double>(teeth) / d.prescaler))
        rows.add(period);
    ASSERT_GT(rows.rows.size(), runEnd);

    const double kmhPerRpm = d.diameterMm / 1000 * std::numbers::pi / 60 * 3.6;
    const double modelKmhPerRpm = p.rollerDiameterM * std::numbers::pi / 60 * 3.6;
    constexpr int kSpan = 5; // rows either side for the acceleration
    int compared = 0;
    for (std::size_t i = 10; i + kSpan < runEnd; i += 5) {
        const std::vector<double> &r = rows.rows;
        const double speed = r[i] * kmhPerRpm;
        const double modelSpeed = modelRpm[i] * modelKmhPerRpm;
        EXPECT_NEAR(speed, modelSpeed, 0.03 * modelSpeed) << "row " << i;

        const double alpha = (r[i + kSpan] - r[i - kSpan]) * kRadSPerRpm / (2 * kSpan * 0.02);
        const double power = d.inertia * r[i] * kRadSPerRpm * alpha;
        const double expected = sim.model().expectedPowerW(r[i] * p.ratio);
        EXPECT_NEAR(power, expected, 0.03 * expected) << "at " << r[i] << " roller rpm";
        ++compared;
    }
    EXPECT_GT(compared, 30);
}

TEST(Defaults, StaticWeightGivesTheRawLoadCellValue)
{
    Config c = configOf(5);
    c.staticLoadKg = 10; // on the 1000 mm bar: 98 N·m
    BenchSim sim(c);
    auto loadCellRaw = [&] {
        for (const Event &e : answerTo(sim, "D").data())
            if (e.key == 'I')
                return e.value;
        return -1;
    };
    const int raw = loadCellRaw();
    EXPECT_EQ(raw, 32000 + 1285); // 98 × 65536 / 5000 = 1284.5
    // The calibration window's own arithmetic finds the bench's scale again.
    EXPECT_NEAR(98.0 / (raw - 32000) * 65536, 5000, 5);

    sim.setStaticLoad(20, 500);
    EXPECT_EQ(loadCellRaw(), 32000 + 1285);
    sim.setStaticLoad(0, 1000);
    EXPECT_EQ(loadCellRaw(), 32000);
}
