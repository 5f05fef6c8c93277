// Building the channel table from its files and the stored overrides.
#include "ChannelFixture.h"

#include "mainapp/common/FileText.h"
#include "mainapp/common/NumberText.h"

namespace kv::channels::test
{
namespace
{

TEST(RecordReader, SplitsLinesIntoRecords)
{
    const struct {
        QString line;
        QStringList records;
    } cases[] = {
        {"4A|Lambda||5|", {"4A|Lambda||5|"}},
        {"   31|Engine|rpm   ", {"31|Engine|rpm"}},
        {"30|a,31|b", {"30|a", "31|b"}},
        {"\"30|a,b\",31|c", {"30|a,b", "31|c"}},
        {"30|a,", {"30|a", ""}},
        {"", {""}},
        {"; note, more", {"; note", "more"}},
    };
    // inputItems trims spaces and splits on commas outside quotes. Quotes keep a comma and are
    // dropped. A trailing comma or an empty line gives an empty record, and ';' does not stop the
    // split.
    for (const auto &c : cases)
        EXPECT_EQ(kv::common::inputItems(c.line), c.records) << c.line.toStdString();
}

using ChannelLoadTest = ChannelTest;

TEST_F(ChannelLoadTest, FieldsBecomeItems)
{
    load(kSmallTable);
    // Every record here is valid, so loading raises no warning.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(app.channels.ch_count, 7);
    // Keys are read as hex, so "4A" gives 74.
    EXPECT_EQ(item(4, chkey).toInt(), 74);
    EXPECT_EQ(item(4, chname).toString(), "Lambda");
    EXPECT_EQ(item(4, chunit).toString(), "u");
    EXPECT_EQ(item(4, chmaxv).toFloat(), 5.0f);
    EXPECT_EQ(item(4, chminzv).toFloat(), 0.1f);
    EXPECT_EQ(item(4, chfactor).toFloat(), 1.0f); // 0 reads as 1
    EXPECT_EQ(item(4, chdecs).toInt(), 2);
    EXPECT_EQ(item(4, chcalculated).toInt(), 0);
    EXPECT_EQ(item(4, chpreset).toInt(), 0);
    EXPECT_EQ(item(4, chformula).toString(), "");
    EXPECT_EQ(item(4, chinterpolate).toInt(), 0);
    EXPECT_EQ(item(4, chvisible).toInt(), 0);
    // The flag letter is stored as its character code: 't' is 116 and 'T' is 84.
    EXPECT_EQ(item(5, chcalculated).toInt(), 116); // "t": added to new tests
    EXPECT_EQ(item(6, chcalculated).toInt(), 84);  // "T"
    EXPECT_EQ(item(5, chformula).toString(), "C2*2");
    EXPECT_EQ(item(0, chfactor).toFloat(), 0.5f);
    // The calculated row keyed "74" is found by its code 116.
    EXPECT_EQ(chart.FindGch(116), 5);
    const auto &rows = app.channels;
    // The rows keyed 30, 31, 32, 33 and 4A become the roller, engine, power, torque and first
    // analog indexes.
    EXPECT_EQ(rows.ch_idx_roller, 0);
    EXPECT_EQ(rows.ch_idx_engine, 1);
    EXPECT_EQ(rows.ch_idx_power, 2);
    EXPECT_EQ(rows.ch_idx_torque, 3);
    EXPECT_EQ(rows.ch_idx_ana1, 4);
}

TEST_F(ChannelLoadTest, CommentsBlanksAndCommasSplitRecords)
{
    load({"; a comment", "", "   ", "30|Roller|rpm|1|1|1|0||0|1|0|,31|Engine|rpm|1|1|1|0||0|1|0|",
          "  ;30|not a row"});
    // Comments, blank and all-space lines, and the indented ';' line add no rows. The comma line
    // gives two rows.
    EXPECT_EQ(app.channels.ch_count, 2);
    EXPECT_EQ(item(1, chkey).toInt(), 49);
}

TEST_F(ChannelLoadTest, BadCodesAndOutOfRangeNumbersAreRefusedOrClamped)
{
    load({"30|Roller|rpm|1|1|1|-3||0|1|500|", "1FF|Too big|u|1|1|1|0||0|1|0|",
          "zz|No code|u|1|1|1|0||0|1|0|", "31|Engine|rpm|1|1|1|99999||0|1|-4|"});
    // "1FF" is above one byte and "zz" is no hex number, so both are refused. Rows 0 and 1 are the
    // two that remain.
    EXPECT_EQ(app.channels.ch_count, 2);
    // Out-of-range values are clamped, not refused: decimals -3 gives 0 and 99999 gives
    // kMaxDecimals, while filter 500 gives 100 and -4 gives 0.
    EXPECT_EQ(item(0, chdecs).toInt(), 0);
    EXPECT_EQ(item(0, chfilter).toInt(), 100);
    EXPECT_EQ(item(1, chkey).toInt(), 49);
    EXPECT_EQ(item(1, chdecs).toInt(), kv::common::kMaxDecimals);
    EXPECT_EQ(item(1, chfilter).toInt(), 0);
    // All refused records are collected into a single warning.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("1FF|Too big"));
    EXPECT_TRUE(warnings[0].contains("zz|No code"));
}

TEST_F(ChannelLoadTest, DecimalsAreBoundedInTheFileAndTheStoredOverrides)
{
    const struct {
        const char *file, *stored;
        int decimals;
    } cases[] = {
        {"32767", nullptr, 9}, {"1e30", nullptr, 9}, {"9", nullptr, 9}, {"-1", nullptr, 0},
        {"2", " 32767", 9},    {"2", "-5", 0},       {"2", " 6", 6},
    };
    for (const auto &c : cases) {
        // A null stored value means no override for that case.
        if (c.stored)
            store("30_decs", c.stored);
        load({QStringLiteral("30|Roller|rpm|1|1|1|%1||0|1|0|").arg(c.file)});
        EXPECT_EQ(item(0, chdecs).toInt(), c.decimals)
            << c.file << " " << (c.stored ? c.stored : "");
        // Removing the override keeps it from leaking into the next case. The file is written anew
        // by each load.
        app.store.remove(kAppSettings, "channels", "30_decs");
    }
}

TEST_F(ChannelLoadTest, ManyRefusedRecordsShowTheFirstFewAndHowManyInAll)
{
    QStringList records;
    for (int i = 0; i < 5000; ++i)
        records << QStringLiteral("zz%1|No code|u|1|1|1|0||0|1|0|").arg(i);
    load(records);
    ASSERT_EQ(warnings.size(), 1);
    const QString &text = warnings[0];
    // 5000 refused records name only the first ten, zz0 to zz9, and then count the rest: 5000 - 10
    // = 4990. This keeps the text under 1000 characters.
    EXPECT_TRUE(text.contains("5000 records")) << text.toStdString();
    EXPECT_TRUE(text.contains("zz0|No code"));
    EXPECT_TRUE(text.contains("zz9|No code"));
    EXPECT_FALSE(text.contains("zz10|"));
    EXPECT_TRUE(text.endsWith("... and 4990 more")) << text.toStdString();
    EXPECT_LT(text.size(), 1000);
}

TEST_F(ChannelLoadTest, OverridesReplaceFileValues)
{
    store("4A_name", "Lambda 1");
    store("4A_unit", "AFR");
    store("4A_factor", " 14.7");
    // Stored decimals are clamped like the file's, so -2 reads as 0.
    store("4A_decs", "-2");
    store("4A_uppb", " 20");
    store("4A_lowb", " 10");
    store("4A_volt", " 5");
    store("4A_freq", " 300");
    // A stored filter of 250 is clamped to 100, the same bound the file gets.
    store("4A_filter", " 250");
    store("4A_group", " 3");
    store("4A_enabled", " 0");
    store("4A_calculated", " 67");
    store("4A_formula", "C1*2");
    store("50_view", "-1");
    // View flags are read for decimal codes, so "50_view" sets ch_view[50] while "4A_view" does
    // not touch ch_view[74].
    store("4A_view", "-1"); // hexadecimal keys are not view flags
    load(kSmallTable);
    EXPECT_EQ(item(4, chname).toString(), "Lambda 1");
    EXPECT_EQ(item(4, chunit).toString(), "AFR");
    EXPECT_EQ(item(4, chfactor).toFloat(), 14.7f);
    EXPECT_EQ(item(4, chdecs).toInt(), 0);
    EXPECT_EQ(item(4, chuppb).toFloat(), 20.0f);
    EXPECT_EQ(item(4, chlowb).toFloat(), 10.0f);
    EXPECT_EQ(item(4, chvoltage).toFloat(), 5.0f);
    EXPECT_EQ(item(4, chfreq).toInt(), 300);
    EXPECT_EQ(item(4, chfilter).toInt(), 100);
    EXPECT_EQ(item(4, chgroup).toInt(), 3);
    EXPECT_EQ(item(4, chenabled).toInt(), 0);
    EXPECT_EQ(item(4, chcalculated).toInt(), 67);
    EXPECT_EQ(item(4, chformula).toString(), "C1*2");
    EXPECT_EQ(item(3, chname).toString(), "Torque"); // absent keys leave the file's values
    EXPECT_EQ(app.channels.ch_view[74], 0);
    EXPECT_EQ(app.channels.ch_view[50], -1);
    // Code 51 reads -1 with no stored key, and code 48 reads 0.
    EXPECT_EQ(app.channels.ch_view[51], -1);
    EXPECT_EQ(app.channels.ch_view[48], 0);
}

TEST_F(ChannelLoadTest, CalibrationComesFromPresetStoredTableOrRecord)
{
    QString twenty = "20|Long|0|1|5|0|V|5|2|";
    for (int i = 0; i < 20; ++i)
        twenty += QString::number(i) + "|" + QString::number(i * 10) + "|";
    // Fields after the ninth are voltage and value pairs. Preset 7 gives the points (0, 1) and (5,
    // 2).
    const QStringList presets{"1|None|0|1|5|0|u|5|2|", "7|Curve|0|1|5|0|V|5|2|0|1|5|2|", twenty};
    load({"30|Roller|rpm|1|1|1|0||0|1|0|", "4A|A|V|5|1|1|2||7|1|0|", "4B|B|V|5|1|1|2||20|1|0|",
          "4C|C|V|5|1|1|2||0|1|0||1|10|2|20|3", "4D|D|V|5|1|1|2||7|1|0|"},
         presets);
    // Row 1, keyed 4A, takes preset 7: point 1 is (5, 2) and point 2 stays 0.
    EXPECT_EQ(item(1, chinterpolate).toInt(), 1);
    EXPECT_EQ(chart.VoltageArray(1, 1), 5.0f);
    EXPECT_EQ(chart.ValueArray(1, 1), 2.0f);
    EXPECT_EQ(chart.VoltageArray(1, 2), 0.0f);
    // Twenty pairs fill points 0..14 only.
    EXPECT_EQ(chart.VoltageArray(2, 14), 14.0f);
    EXPECT_EQ(chart.ValueArray(2, 14), 140.0f);
    // A record's own tail; an odd field count gives the last value 0.
    EXPECT_EQ(item(3, chinterpolate).toInt(), 1);
    EXPECT_EQ(chart.ValueArray(3, 1), 20.0f);
    EXPECT_EQ(chart.VoltageArray(3, 2), 3.0f);
    EXPECT_EQ(chart.ValueArray(3, 2), 0.0f);

    // A stored "_preset" takes the stored "_table", even an empty one.
    store("4D_preset", " 0");
    store("4D_table", "");
    store("4A_preset", " 7");
    store("4A_table", " 1| 100|");
    table.LoadChannels();
    // Row 4, keyed 4D, takes stored preset 0 with an empty table, so its interpolation and preset
    // both come out 0.
    EXPECT_EQ(item(4, chinterpolate).toInt(), 0);
    EXPECT_EQ(item(4, chpreset).toInt(), 0);
    // Row 1's stored table " 1| 100|" gives point 0 as (1, 100) and clears the rest.
    EXPECT_EQ(item(1, chinterpolate).toInt(), 1);
    EXPECT_EQ(chart.ValueArray(1, 0), 100.0f);
    EXPECT_EQ(chart.VoltageArray(1, 1), 0.0f); // the preset's second point is gone
}

TEST_F(ChannelLoadTest, ReloadResetsTableItemsAndKeepsRowOrder)
{
    load(kSmallTable);
    // The values a new row of the control holds.
    const int fresh = LiveRowCount(chart);
    chart.setGch(static_cast<std::int16_t>(fresh), chkey, 254);
    const QVariantList defaults{item(fresh, chuppb),    item(fresh, chlowb),
                                item(fresh, chvoltage), item(fresh, chfreq),
                                item(fresh, chgroup),   item(fresh, chinterpolate)};

    store("4A_uppb", " 20");
    store("4A_lowb", " 10");
    store("4A_volt", " 5");
    store("4A_freq", " 300");
    store("4A_group", " 3");
    store("4A_preset", " 1");
    store("4A_table", " 1| 2|");
    table.LoadChannels();
    EXPECT_EQ(item(4, chuppb).toFloat(), 20.0f);
    EXPECT_EQ(item(4, chinterpolate).toInt(), 1);

    // With the whole "channels" section removed, reloading must reset row 4's items to those
    // defaults instead of keeping the earlier overrides.
    app.store.remove(kAppSettings, "channels");
    table.LoadChannels();
    const QVariantList after{item(4, chuppb), item(4, chlowb),  item(4, chvoltage),
                             item(4, chfreq), item(4, chgroup), item(4, chinterpolate)};
    EXPECT_EQ(after, defaults);
    // The calibration points of row 4 are cleared as well.
    EXPECT_EQ(chart.VoltageArray(4, 0), 0.0f);
    EXPECT_EQ(chart.ValueArray(4, 0), 0.0f);
    EXPECT_EQ(app.channels.ch_idx_ana1, 4);
    // Every file row is found again at its own index.
    for (int r = 0; r < kSmallTable.size(); ++r)
        EXPECT_EQ(chart.FindGch(static_cast<std::int16_t>(item(r, chkey).toInt())), r);
    EXPECT_EQ(chart.FindGch(254), fresh); // a row appended from a test file stays
}

TEST_F(ChannelLoadTest, ScaleFlagsAndRangesTakeStoredValuesOrDefaults)
{
    app.store.write(kAppSettings, "scale", "scale_visible002", " 0");
    app.store.write(kAppSettings, "scale", "scale_visible005", "-1");
    app.store.write(kAppSettings, "scale", "max_pot", " 250");
    load(kSmallTable);
    // Row 2 and row 5 take their stored flags, " 0" and "-1". The other rows show the flags this
    // table gets without stored values.
    const int expected[] = {0, 1, 0, 1, 0, -1, 0};
    for (int r = 0; r < 7; ++r)
        EXPECT_EQ(item(r, chscale_visible).toInt(), expected[r]) << r;
    // max_pot sets the power row's scale maximum to 250. The torque, engine and -3 values are the
    // defaults this table gets.
    EXPECT_EQ(chart.ScaleInfo(app.channels.ch_idx_power), 250.0f);
    EXPECT_EQ(chart.ScaleInfo(app.channels.ch_idx_torque), 10.0f);
    EXPECT_EQ(chart.ScaleInfo(app.channels.ch_idx_engine), 7000.0f);
    EXPECT_EQ(chart.ScaleInfo(-3), 100.0f);
}

// Each table without rows of power and torque, loaded fresh and over the
// small table: no other row takes their factors, units or scale maxima.
TEST_F(ChannelLoadTest, AbsentPowerAndTorqueRowsAreSkipped)
{
    const QStringList withoutPowerTorque{kSmallTable[0], kSmallTable[1], kSmallTable[4]};
    app.store.write(kAppSettings, "scale", "max_par", " 33");
    app.store.write(kAppSettings, "scale", "max_pot", " 44");
    // The second pass loads the full table first, so values left by the power and torque rows
    // would show up if a reload kept them.
    for (const bool overSmallTable : {false, true}) {
        SCOPED_TRACE(overSmallTable);
        if (overSmallTable)
            load(kSmallTable);
        load(withoutPowerTorque);
        const auto &rows = app.channels;
        EXPECT_EQ(rows.ch_idx_power, -1);
        EXPECT_EQ(rows.ch_idx_torque, -1);
        // The analog row moves up to index 2 in this three-row table.
        EXPECT_EQ(rows.ch_idx_ana1, 2);
        EXPECT_EQ(item(0, chfactor).toFloat(), 0.5f); // the roller's own
        EXPECT_EQ(item(0, chunit).toString(), "rpm");
        EXPECT_EQ(item(2, chfactor).toFloat(), 1.0f);
        EXPECT_EQ(chart.ScaleInfo(-1), 10.0f); // the time range, not max_par
        EXPECT_EQ(chart.ScaleInfo(0), 10.0f);  // the roller's scale keeps its default
        // Only the three records of the short table are counted.
        EXPECT_EQ(rows.ch_count, 3);
    }
}

TEST_F(ChannelLoadTest, MissingFilesAreReported)
{
    writeData("channels.ini", kSmallTable);
    int named = 0;
    table.hooks.NombrarCanalesOBD = [&] { ++named; };
    table.LoadChannels();
    // A missing presets file is only a warning. The channels still load, the OBD naming hook runs
    // once and the program is not ended.
    EXPECT_EQ(warnings, QStringList{"file: CH_PRESETS.INI not found!"});
    EXPECT_EQ(app.channels.ch_count, 7);
    EXPECT_EQ(named, 1);
    EXPECT_EQ(programEnds, 0);

    QFile::remove(QDir(table.dataFolder).filePath("channels.ini"));
    warnings.clear();
    table.LoadChannels();
    // Without channels.ini the EndProgram hook runs once and no rows are left.
    EXPECT_TRUE(warnings.contains("file: CHANNELS.INI not found!"));
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(app.channels.ch_count, 0);
}

TEST_F(ChannelLoadTest, PresetsAreKeptWholeByIdWithoutRegardToCase)
{
    load(kSmallTable, {"1|None|0|1|5|0|u|5|2|", "", "ab|Named|0|1|5|0|u|5|2|", "AB|Again|",
                       "  13|Internal|0|1|5|0|u|5|0|"});
    // The empty line is skipped. "AB|Again|" repeats the id "ab" regardless of case and is
    // dropped, so the first line is kept.
    ASSERT_EQ(table.channel_presets.size(), 3);
    EXPECT_EQ(table.channel_presets.find("Ab"), "ab|Named|0|1|5|0|u|5|2|");
    // The leading spaces of "  13" are trimmed before the id is compared.
    EXPECT_EQ(table.channel_presets.indexOf("13"), 2);
    // Fields are counted from 1, so field 2 of "13|Internal|..." is the name.
    EXPECT_EQ(PresetList::field(table.channel_presets.line(2), 2), "Internal");
}

} // namespace
} // namespace kv::channels::test
