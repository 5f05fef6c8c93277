// The test grid's column rules without a window.
#include "mainapp/testgrid/GridColumns.h"

#include "mainapp/common/App.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace kv::testgrid::test
{
namespace
{

TEST(GridColumns, SnapshotFieldsRunToTheirBar)
{
    // GetConfigField returns the named field up to its bar, or to the end when there is no bar,
    // followed by two spaces. Missing or differently cased names give an empty string.
    const QString snapshot = QStringLiteral("Config CRC:1|KP:12.5|TI:0.3|Ratio:2.5|KPR:1|");
    EXPECT_EQ(GetConfigField(snapshot, "KP:"), "KP:12.5  ");
    EXPECT_EQ(GetConfigField(snapshot, "KI:"), "");
    EXPECT_EQ(GetConfigField("KD:7", "KD:"), "KD:7  "); // no closing bar
    EXPECT_EQ(GetConfigField(snapshot, "ratio:"), "");  // case counts
}

TEST(GridColumns, SnapshotToolTipListsThePidFieldsInOrder)
{
    // KI and RATIO are absent; every ":" reads "=".
    EXPECT_EQ(SnapshotToolTip("3.8.28.5", "Ratio:2.5|TI:0.3|KP:12|X:1|"),
              "Ver=3.8.28.5  KP=12  TI=0.3  Ratio=2.5  ");
    EXPECT_EQ(SnapshotToolTip("", ""), "Ver=  ");
}

class HeaderTest : public kv::test::TempHomeTest
{
protected:
    kv::common::App app;
};

TEST_F(HeaderTest, TitlesFollowTheUnitsAndLeaveTheirColumnsAlone)
{
    app.units.speed_label = "MPH";
    app.units.temp_label = "F";
    app.units.pressure_label = "inHg";
    // Columns the unit labels don't touch have no value; 38 and 42 are blanked to an empty string.
    const auto h = HeaderTexts(app);
    for (int c : {2, 3, 4, 14, 17, 30})
        EXPECT_FALSE(h[c].has_value()) << c;
    for (int c : {38, 42})
        EXPECT_EQ(h[c], QString()) << c;
    EXPECT_EQ(h[10], "MPH");
    EXPECT_TRUE(h[15]->endsWith(" (F)"));
    EXPECT_EQ(h[18], "Pressure (inHg)"); // no language loaded: the design caption
    EXPECT_EQ(h[6], "Average TQ");
    EXPECT_EQ(h[39], "PID Config");
}

} // namespace
} // namespace kv::testgrid::test
