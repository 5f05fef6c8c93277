/*
 * Checks AxisTransform's default fields, the limits Setup enforces, and both conversions. Setup
 * derives factor as pixels / range x 0.9 x zoom after clamping range, pixels and zoom, with a
 * floor on factor's magnitude. ToPixel maps values through origin and factor. ToValue maps pixels
 * back, holding positions left of a positive-factor origin at minValue.
 */
#include "chartcontrol/view/AxisTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kv::chart;

TEST(AxisTransform, NewTransformIsIdentityLike)
{
    AxisTransform t;
    EXPECT_EQ(t.range, 1);
    EXPECT_EQ(t.minValue, 0);
    EXPECT_EQ(t.origin, 0);
    EXPECT_EQ(t.pixels, 1);
    EXPECT_EQ(t.factor, 1);
}

// Each row's factor follows from the clamped inputs. 100 / 10 x 0.9 x 0.5 is 4.5. With NaN, range
// 1, pixels 1 and zoom 0.5 give 0.45. 1 / 1e9 x 0.9 is far below 0.0001, so the floor applies with
// the sign of pixels.
TEST(AxisTransform, SetupKeepsItsLowerLimits)
{
    const struct {
        float range, pixels, zoom;
        float wantRange, wantPixels, wantZoom, wantFactor;
    } cases[] = {
        {10, 900, 1, 10, 900, 1, 81},         // 900 / 10 x 0.9
        {0.5f, 100, 1, 1, 100, 1, 90},        // span below 1 counts as 1
        {10, 0.3f, 1, 10, 1, 1, 0.09f},       // pixels in [0,1) become 1
        {10, -0.3f, 1, 10, -1, 1, -0.09f},    // and in [-1,0) become -1
        {10, 100, 0.1f, 10, 100, 0.5f, 4.5f}, // zoom at least 0.5
        {1e9f, 1, 1, 1e9f, 1, 1, 0.0001f},    // tiny factor held at 0.0001
        {1e9f, -1, 1, 1e9f, -1, 1, -0.0001f}, // and at -0.0001
        {NAN, NAN, NAN, 1, 1, 0.5f, 0.45f},   // NaN falls back to the limits
    };
    for (const auto &c : cases) {
        AxisTransform t;
        t.Setup(0, c.range, 0, c.pixels, c.zoom);
        EXPECT_FLOAT_EQ(t.range, c.wantRange);
        EXPECT_FLOAT_EQ(t.pixels, c.wantPixels);
        EXPECT_FLOAT_EQ(t.zoom, c.wantZoom);
        EXPECT_FLOAT_EQ(t.factor, c.wantFactor) << c.range << " " << c.pixels;
    }
}

// Factor 9 is 100 / 10 x 0.9: 1.9 gives 30 + 17.1 and -3.5 gives 30 - 31.5. Overflow and infinity
// clamp to plus or minus kPixelLimit, and NaN maps to 0, not to the origin.
TEST(AxisTransform, ToPixelTruncatesTowardZeroAndClamps)
{
    AxisTransform t;
    t.Setup(0, 10, 30, 100, 1); // factor 9
    EXPECT_EQ(t.ToPixel(0), 30);
    EXPECT_EQ(t.ToPixel(1.9f), 47);  // 47.1
    EXPECT_EQ(t.ToPixel(-3.5f), -1); // -1.5 truncates to -1
    EXPECT_EQ(t.ToPixel(1e30f), kPixelLimit);
    EXPECT_EQ(t.ToPixel(-1e30f), -kPixelLimit);
    EXPECT_EQ(t.ToPixel(std::numeric_limits<float>::infinity()), kPixelLimit);
    EXPECT_EQ(t.ToPixel(NAN), 0);
}

// With factor 9 at origin 30, pixel 39 is 100 + 9 / 9. With factor -9 at origin 300, pixel 291 is
// -9 / -9 = 1 and pixel 309 is -1, unclamped.
TEST(AxisTransform, ToValueHoldsPixelsLeftOfAPositiveOrigin)
{
    AxisTransform x;
    x.Setup(100, 10, 30, 100, 1);
    EXPECT_FLOAT_EQ(x.ToValue(30 + 9), 101);
    EXPECT_FLOAT_EQ(x.ToValue(0), 100); // left of the origin: minValue

    AxisTransform y;
    y.Setup(0, 10, 300, -100, 1); // negative factor: no hold
    EXPECT_FLOAT_EQ(y.ToValue(300 - 9), 1);
    EXPECT_FLOAT_EQ(y.ToValue(309), -1);
}
