// A step test recorded on the bench simulator the program starts for a new
// user, started with the start button and saved, shows after File › Open
// the power and torque it showed in the session: the grid's maxima and
// every sample of the curves, computed from the samples the file keeps.
#include "SimulatedBenchFixture.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/NumberText.h"

#include "WindowShot.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartTypes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::mainwindow::test
{
namespace
{

using kv::chart::KVView38;

// What the grid and the chart show of test 0.
struct Figures {
    QString powerCell, torqueCell, inertiaCell;
    std::vector<float> power, torque;
    // The largest load-cell torque times roller angular speed of its rows.
    double cellPower = 0;
};

std::vector<float> samples(KVView38 &chart, std::int16_t code)
{
    const std::int16_t ch = chart.FindCh(code);
    std::vector<float> out;
    for (int i = 0; ch >= 0 && i < chart.count(); ++i)
        out.push_back(chart.DataMatrix(i, ch));
    return out;
}

Figures figuresOf(KVView38 &chart, const kv::analysis::TestGrid &grid)
{
    chart.setTestsel(0);
    Figures f{grid.TextMatrix(1, 3), grid.TextMatrix(1, 4), grid.TextMatrix(1, 29),
              samples(chart, kv::chart::CH_POWER), samples(chart, kv::chart::CH_TORQUE)};
    const std::vector<float> roller = samples(chart, kv::chart::CH_ROLLER);
    const std::vector<float> cell = samples(chart, kv::chart::CH_LCELL);
    for (std::size_t i = std::size_t(chart.Test(kv::chart::TD_PreCount).toInt());
         i < std::min(roller.size(), cell.size()); ++i)
        f.cellPower = std::max(f.cellPower, double(cell[i]) * roller[i] * 2 * M_PI / 60);
    return f;
}

float largest(const std::vector<float> &curve)
{
    float top = 0;
    for (float v : curve)
        top = std::max(top, std::abs(v));
    return top;
}

using ReopenedStepTest = OnSimulatedBench;

TEST_F(ReopenedStepTest, ShowsThePowerAndTorqueOfTheSessionAfterFileOpen)
{
    ASSERT_NO_FATAL_FAILURE(armStepTest());
    ASSERT_NO_FATAL_FAILURE(startTest());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !link().run.test_running; }, kv::test::generousMs(150000)))
        << testEnding();
    const kv::analysis::TestGrid &grid = w().tests;
    ASSERT_EQ(grid.TextMatrix(1, 43), "") << "saved; " << testEnding();
    KVView38 &chart = *app().chart;
    const Figures session = figuresOf(chart, grid);
    ASSERT_GT(session.cellPower, 0) << testEnding();
    ASSERT_GT(chart.count(), 0) << testEnding();

    const QString path = grid.TextMatrix(1, 34);
    const int before = chart.testcount();
    OpenFromFileMenu(program, path);
    ASSERT_EQ(chart.testcount(), before + 1);
    ASSERT_EQ(grid.TextMatrix(1, 34), path);
    const Figures reopened = figuresOf(chart, grid);
    w().resize(1400, 900);
    kv::test::SaveShot(w(), QStringLiteral("step-test-reopened"));

    // The step test holds the bench at each step: no roller inertia counts,
    // in the session and in the file.
    EXPECT_EQ(kv::common::readNumber(session.inertiaCell), 0);
    EXPECT_EQ(kv::common::readNumber(reopened.inertiaCell), 0)
        << reopened.inertiaCell.toStdString();
    EXPECT_EQ(reopened.powerCell.toStdString(), session.powerCell.toStdString());
    EXPECT_EQ(reopened.torqueCell.toStdString(), session.torqueCell.toStdString());
    // The same samples give the same curves: within a ten-thousandth of
    // each curve's largest value, far below what the grid's decimals show.
    for (const auto &[was, is] : {std::pair{&session.power, &reopened.power},
                                  std::pair{&session.torque, &reopened.torque}}) {
        ASSERT_EQ(is->size(), was->size());
        const float tolerance = largest(*was) * 1e-4f;
        for (std::size_t i = 0; i < was->size(); ++i)
            ASSERT_NEAR((*is)[i], (*was)[i], tolerance) << "sample " << i;
    }
    // Power is the load cell's torque times the roller's angular speed: the
    // maximum agrees with the kept rows within 2 %, the lag of the smoothing.
    chart.setTestsel(0);
    const double top = chart.Info(chart.FindCh(kv::chart::CH_POWER), kv::chart::chmax).toDouble();
    EXPECT_NEAR(top, reopened.cellPower, reopened.cellPower * 0.02);
}

} // namespace
} // namespace kv::mainwindow::test
