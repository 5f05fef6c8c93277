// The road-load model and the valve table file: road table values worked
// out here from the road-load formula, the valve opening's rules, the
// brake map's layout, the inertia constant, and the file's round trip.
#include "mainapp/controllerwin/RoadLoad.h"
#include "mainapp/controllerwin/ValveFile.h"

#include "TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::controllerwin::test
{
namespace
{

// Half to even, as the controller's values are rounded.
int roundEven(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

TEST(RoadLoadTest, RoadTableFollowsTheRoadLoadFormula)
{
    const RoadModel m{20, 0.2f, 0.3f, 325};
    RoadTableT table{};
    const std::vector<int> values = RoadTableValues(m, table);
    ASSERT_EQ(values.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        const double v = i * 512 / 60.0 * 325 * 3.1416 / 1000; // m/s
        const double force = 20 + 0.2 * v + 0.3 * v * v;        // N
        const double torque = force * 0.1625;                    // N*m
        EXPECT_NEAR(table[i], torque, 1e-3 * torque) << i;
        EXPECT_EQ(values[i], roundEven(torque)) << i;
    }
    EXPECT_EQ(values[0], 3); // 20 N at 0.1625 m
}

TEST(RoadLoadTest, RoadValuesRoundWithSmallPositivesKept)
{
    const struct {
        float torque;
        int sent;
    } cases[] = {{0.3f, 1}, {0, 0}, {2.5f, 2}, {3.5f, 4}, {-2.6f, -3}};
    for (const auto &c : cases)
        EXPECT_EQ(RoadTableValue(c.torque), c.sent) << c.torque;
}

ValveTable rising()
{
    ValveTable t{};
    for (int i = 0; i < 10; ++i)
        t[i] = {static_cast<float>(i * 10 + 10), static_cast<float>(i * 100 + 50), 0.01f, 0};
    return t;
}

std::vector<ValveRow> risingRows()
{
    const ValveTable t = rising();
    return {t.begin(), t.end()};
}

TEST(RoadLoadTest, ValvePercentInterpolatesBetweenRows)
{
    const ValveTable t = rising();
    EXPECT_EQ(ValvePercent(t, 0, 10), 0);       // below the first row
    EXPECT_EQ(ValvePercent(t, 0, 5000), 100);   // above every filled row
    EXPECT_FLOAT_EQ(ValvePercent(t, 0, 100), 15); // halfway between rows 0 and 1
    EXPECT_FLOAT_EQ(ValvePercent(t, 1000, 110), 15);
    EXPECT_FLOAT_EQ(ValvePercent(t, 0, 83), 13.3f); // one decimal
}

TEST(RoadLoadTest, BrakeMapRowsAreRpmAndColumnsTorque)
{
    const ValveTable t = rising();
    BrakeMap map{};
    BuildBrakeMap(t, map);
    for (const int row : {0, 5, 23})
        for (const int col : {0, 3, 31})
            EXPECT_EQ(map[row * 32 + col],
                      roundEven(ValvePercent(t, row * 256.0f, col * 32.0f) * 10.23))
                << row << "," << col;
    EXPECT_EQ(map[31], 1023); // 992 N*m is above every row at 0 rpm
}

// A table is one whose torque rises above 0 N*m from a row to a later one
// at some speed of the map, however little and wherever.
TEST(RoadLoadTest, ValveTableShapeNeedsTorqueRisingAboveZero)
{
    const struct {
        const char *name;
        std::vector<ValveRow> rows;
        ValveShape shape;
    } cases[] = {
        {"zeros", {}, ValveShape::NoRows},
        {"percentages", {{0, 0, 0, 0}, {100, 0, 0, 0}}, ValveShape::NoTorque},
        {"below zero", {{0, -50, 0, 0}, {100, -10, 0.001f, 0}}, ValveShape::NoTorque},
        {"one row", {{100, 500, 0, 0}}, ValveShape::NeverRises},
        {"level", {{0, 50, 0, 0}, {100, 50, 0, 0}}, ValveShape::NeverRises},
        {"falling", {{0, 300, 0.01f, 0}, {100, 100, 0, 0}}, ValveShape::NeverRises},
        {"rising", risingRows(), ValveShape::Valves},
        {"from below zero", {{0, -50, 0, 0}, {100, 1, 0, 0}}, ValveShape::Valves},
        {"only at the top speed", {{0, 0, 0, 0}, {100, -5000, 0, 0.0002f}}, ValveShape::Valves},
        {"past a falling row", {{0, 100, 0, 0}, {50, 0, 0, 0}, {100, 50, 0, 0}}, ValveShape::Valves},
    };
    for (const auto &c : cases) {
        ValveTable t{};
        std::copy(c.rows.begin(), c.rows.end(), t.begin());
        EXPECT_EQ(ValveTableShape(t), c.shape) << c.name;
    }
}

TEST(RoadLoadTest, InertiaConstantOfTheUsualRoller)
{
    const InertiaConstant k = ComputeInertiaConstant(250, 325, 4.6f);
    EXPECT_NEAR(k.cte, 2.0015625, 1e-6);
    EXPECT_EQ(k.shown, "2.00");
    EXPECT_TRUE(k.send);
    EXPECT_EQ(k.minimum, "(min: 174.2)");
    EXPECT_FALSE(ComputeInertiaConstant(170, 325, 4.6f).send);
}

// Sent only when the key holds the constant as shown: up to 127.99.
TEST(RoadLoadTest, InertiaConstantBeyondItsKeyIsNotSent)
{
    const struct {
        double mass;
        const char *shown;
        bool send;
    } cases[] = {{5021, "127.99", true}, {5022, "128.01", false}, {6000, "153.84", false}};
    for (const auto &c : cases) {
        const InertiaConstant k = ComputeInertiaConstant(c.mass, 325, 4.6f);
        EXPECT_EQ(k.shown, c.shown);
        EXPECT_EQ(k.send, c.send) << c.mass;
    }
}

class ValveFileTest : public kv::test::TempHomeTest
{
};

TEST_F(ValveFileTest, RoundTripKeepsEveryValue)
{
    ValveTable out{};
    for (int i = 0; i < kValveRows; ++i)
        out[i] = {i * 5.0f, i * 12.25f - 3, 0.0012345f * i, -1.5e-6f * i};
    const QString path = QString::fromStdString(home.root()) + "/valve.txt";
    QString error;
    ASSERT_TRUE(SaveValveTable(path, out, error)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes.count("\r\n"), 20);
    EXPECT_TRUE(bytes.startsWith("0,-3,0,0\r\n")) << bytes.left(40).toStdString();
    ValveTable in{};
    ASSERT_EQ(LoadValveTable(path, in), ValveRead::Read);
    // Seven significant digits keep a single within an ulp or so.
    for (int i = 0; i < kValveRows; ++i) {
        EXPECT_FLOAT_EQ(in[i].pct, out[i].pct);
        EXPECT_FLOAT_EQ(in[i].a, out[i].a);
        EXPECT_FLOAT_EQ(in[i].b, out[i].b);
        EXPECT_FLOAT_EQ(in[i].c, out[i].c);
    }
}

// A file is the whole table: what it does not hold is emptied.
TEST_F(ValveFileTest, ShortFileEmptiesTheRestAndMissingFileChangesNothing)
{
    const QString path = QString::fromStdString(home.root()) + "/short.txt";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("10,1.5,2,3\r\n20,x,4");
    f.close();
    ValveTable t{};
    t[1].c = 9;
    t[2].a = 7;
    ASSERT_EQ(LoadValveTable(path, t), ValveRead::Read);
    EXPECT_EQ(t[0].b, 2);
    EXPECT_EQ(t[1].pct, 20);
    EXPECT_EQ(t[1].a, 0); // not a number
    EXPECT_EQ(t[1].b, 4);
    EXPECT_EQ(t[1].c, 0);
    EXPECT_EQ(t[2].a, 0);
    t[2].a = 7;
    EXPECT_EQ(LoadValveTable(path + ".none", t), ValveRead::Missing);
    EXPECT_EQ(t[2].a, 7);
}

// Openings read from the file beyond 0 to 100 % give map values within
// 0 to 1023.
TEST_F(ValveFileTest, BrakeMapHoldsOpeningsBeyondTheirRange)
{
    const QString path =
        QString::fromStdString(home.writeFile("range.txt", "0,0,0,0\r\n5000,100,0,0\r\n"
                                                           "-5000,200,0,0\r\n"));
    ValveTable t{};
    ASSERT_EQ(LoadValveTable(path, t), ValveRead::Read);
    const std::vector<int> map = BrakeMapValues(t);
    EXPECT_EQ(map[1], 1023); // 32 N*m at 0 rpm: 1600 %
    EXPECT_EQ(map[5], 0);    // 160 N*m: -1000 %
    for (const int v : map)
        ASSERT_TRUE(v >= 0 && v <= 1023) << v;
}

} // namespace
} // namespace kv::controllerwin::test
