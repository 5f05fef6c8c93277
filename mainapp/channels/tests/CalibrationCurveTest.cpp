// The calibration curve's plot.
#include "mainapp/channels/CalibrationCurve.h"

#include <gtest/gtest.h>

namespace kv::channels::test
{
namespace
{

TEST(CalibrationCurve, PointsRunUntilOneLiesLeftOfTheOneBefore)
{
    std::array<float, 15> voltage{0.5f, 1, 2}, value{10, 20, 40};
    const CurvePlot p = plotCalibration(voltage, value, 3600, 2400);
    ASSERT_EQ(p.points.size(), 3u); // three dots, two lines
    EXPECT_EQ(p.xmax, 2.0f);
    EXPECT_EQ(p.ymax, 40.0f);
    EXPECT_EQ(p.ymin, 0.0f);
    EXPECT_EQ(p.points[0].x(), std::round(600 + 0.5 * 3000 / 2 * 0.9));
    EXPECT_EQ(p.points[2].y(), std::round(2400 - 300 - 40 * 2100 / 40.0 * 0.9));

    const CurvePlot small = plotCalibration({}, {}, 3600, 2400);
    EXPECT_EQ(small.xmax, 1.0f); // ranges below 1 become 1
    EXPECT_EQ(small.ymax, 1.0f);
    EXPECT_EQ(small.points.size(), 15u); // all at 0: none lies left of another
}

} // namespace
} // namespace kv::channels::test
