#include "gaugecontrols/GaugeHelpers.h"

#include <gtest/gtest.h>

using namespace kv::gauges;

TEST(GaugeHelpers, Placeholder)
{
    EXPECT_EQ(FormatValue(7, 0), "7");
}
