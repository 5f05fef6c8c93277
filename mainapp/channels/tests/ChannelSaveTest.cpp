// Writing the channel table back to its overrides.
#include "ChannelFixture.h"

namespace kv::channels::test
{
namespace
{

using ChannelSaveTest = ChannelTest;

TEST_F(ChannelSaveTest, WritesEveryRowsKeysInTheirTextForms)
{
    load(kSmallTable, {"1|None|0|1|5|0|u|5|2|"});
    chart.setGch(4, chuppb, 0.25f);
    chart.setGch(4, chlowb, -1.5f);
    chart.setGch(4, chgroup, 2);
    chart.setGch(4, chinterpolate, 1);
    chart.setVoltageArray(4, 0, 0.5f);
    chart.setValueArray(4, 0, 10.0f);
    chart.setVoltageArray(4, 1, 4.5f);
    chart.setValueArray(4, 1, 1234567.0f);
    store("4A_formula", "kept");
    // Every row's keys are written, with numbers in text form: a leading space when not negative,
    // no leading zero (" .25", " .1"), and a minus sign in place of the space ("-1.5").
    table.SaveChannels();

    EXPECT_EQ(stored("4A_unit"), "u");
    EXPECT_EQ(stored("4A_factor"), " 1");
    EXPECT_EQ(stored("4A_decs"), " 2");
    EXPECT_EQ(stored("4A_vmax"), " 5");
    EXPECT_EQ(stored("4A_uppb"), " .25");
    EXPECT_EQ(stored("4A_lowb"), "-1.5");
    EXPECT_EQ(stored("4A_minzv"), " .1");
    EXPECT_EQ(stored("4A_preset"), " 0");
    EXPECT_EQ(stored("4A_volt"), " 2.5");
    EXPECT_EQ(stored("4A_freq"), " 50");
    EXPECT_EQ(stored("4A_filter"), " 0");
    EXPECT_EQ(stored("4A_group"), " 2");
    EXPECT_EQ(stored("4A_enabled"), " 1");
    // The table always holds 15 voltage and value pairs. Unset points are written as " 0| 0|", and
    // 1234567 is written in full.
    QString points = " .5| 10| 4.5| 1234567|";
    for (int i = 2; i < 15; ++i)
        points += " 0| 0|";
    EXPECT_EQ(stored("4A_table"), points);
    EXPECT_EQ(stored("4A_calculated"), " 0");
    EXPECT_EQ(stored("4A_formula"), "kept"); // measured rows write no formula
    EXPECT_EQ(stored("4A_name"), "<none>");  // names are stored by the window
    // Calculated rows write their formula and their mark, 116 for the 't' row.
    EXPECT_EQ(stored("74_formula"), "C2*2");
    EXPECT_EQ(stored("74_calculated"), " 116");
    // Row 30, left without interpolation, stores an empty table.
    EXPECT_EQ(stored("30_table"), "");
    EXPECT_EQ(stored("30_factor"), " .5");
}

TEST_F(ChannelSaveTest, ASavedTableLoadsBackTheSame)
{
    load(kSmallTable, {"1|None|0|1|5|0|u|5|2|", "7|Curve|0|1|5|0|V|5|2|0|1|5|2|"});
    chart.setGch(4, chunit, "AFR");
    chart.setGch(4, chfilter, 7);
    chart.setGch(4, chpreset, 7);
    chart.setGch(4, chinterpolate, 1);
    chart.setVoltageArray(4, 3, 3.25f);
    chart.setGch(6, chformula, "C1/C0*3");
    table.SaveChannels();
    // The snapshot takes every CHTYPE item and all 15 calibration points of each row, so any field
    // that is lost between saving and loading shows up.
    const auto snapshot = [&] {
        QStringList s;
        for (int r = 0; r < app.channels.ch_count; ++r) {
            for (int i = 0; i < kv::chart::CHTYPE_COUNT; ++i)
                s << item(r, static_cast<CHTYPE>(i)).toString();
            for (std::int16_t p = 0; p < 15; ++p)
                s << QString::number(chart.VoltageArray(static_cast<std::int16_t>(r), p))
                  << QString::number(chart.ValueArray(static_cast<std::int16_t>(r), p));
        }
        return s;
    };
    const QStringList before = snapshot();
    table.LoadChannels();
    // The reload reads the overrides just saved, so every item matches, including the changed
    // unit, filter, preset, curve point and formula.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(item(4, chunit).toString(), "AFR");
    EXPECT_EQ(chart.VoltageArray(4, 3), 3.25f);
}

} // namespace
} // namespace kv::channels::test
