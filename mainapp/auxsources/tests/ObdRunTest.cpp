// A run recorded against the simulated bench while the OBD-II library runs
// its own simulation on port 1000: the new test holds the OBD channels with
// the values of its sample rows.
#include "ObdProgramTest.h"

#include "mainapp/run/tests/BenchRun.h"

#include "WaitUntil.h"

namespace
{

class ObdBenchRun : public kv::run::test::BenchRun
{
protected:
    ~ObdBenchRun() override { kv::auxsources::test::ReleaseObd(program); }
};

TEST_F(ObdBenchRun, ARecordedRunHoldsTheObdChannelsWithValues)
{
    store("OBDII", "COM", "1000");
    kv::benchsim::Config config;
    config.model = 4;
    begin(config);
    pinAutomaticStop();
    arm();
    kv::auxsources::OBDII &obd = program.obd->link;
    ASSERT_TRUE(kv::test::waitUntil([&] { return obd.ready(); }, 8000));
    run(kv::run::test::kRunTimerMs);
    ASSERT_TRUE(obd.st.obd_active);

    ASSERT_NO_FATAL_FAILURE(recordInertialRun());

    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const int length = w().tests.TextMatrix(1, 31).toInt();
    ASSERT_GT(length, 100);
    // First start: coolant temperature, engine speed and battery voltage.
    const QString names[] = {QStringLiteral("OBD Engine Temp. \u00baC"), "OBD Engine RPM",
                             "OBD Battery"};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const std::int16_t ch = chart.FindCh(std::int16_t(144 + slot));
        ASSERT_GE(ch, 0);
        EXPECT_EQ(chart.Info(ch, kv::chart::chname).toString(), names[slot]);
        int filled = 0;
        for (int i = 50; i < length; ++i)
            filled += chart.DataMatrix(i, ch) != 0;
        EXPECT_GT(filled, (length - 50) / 2);
    }
    EXPECT_LT(chart.FindCh(147), 0);
}

} // namespace
