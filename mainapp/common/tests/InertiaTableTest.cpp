/*
 * Checks InertiaTable reading "cc|inertia" lines, and EquivalentInertia returning the inertia text
 * of the first row whose cc reaches the asked value, or empty past the last row. LoadInertiaTable
 * is checked through the fixture's app and warnings, with both a missing file and the shipped
 * file.
 */
#include "mainapp/common/InertiaTable.h"
#include "AppFixture.h"

using namespace kv::common;
using kv::common::test::AppTest;

namespace
{

InertiaTable fromText(kv::test::TempHome &home, const std::string &text)
{
    InertiaTable t;
    // load must return true even for an empty file.
    EXPECT_TRUE(t.load(QString::fromStdString(home.writeFile("inertia-test.ini", text))));
    return t;
}

} // namespace

TEST_F(AppTest, InertiaLookups)
{
    const InertiaTable t = fromText(home, "125|0.01\r\n250|0.02\r\n600|0.05\r\n");
    EXPECT_EQ(t.inertia_rows, 3);
    // 100 and -1 both fall to the first row at 125; 601 lies past 600, so the answer is empty.
    EXPECT_EQ(t.EquivalentInertia(100), " .01");
    EXPECT_EQ(t.EquivalentInertia(250), " .02");
    EXPECT_EQ(t.EquivalentInertia(601), "");
    EXPECT_EQ(t.EquivalentInertia(-1), " .01");
}

TEST_F(AppTest, InertiaFileForms)
{
    const InertiaTable unordered = fromText(home, "600|0.05\n125|0.01\n");
    // Rows keep file order: 600 is met first, so 100 gets its .05.
    EXPECT_EQ(unordered.EquivalentInertia(100), " .05");

    const InertiaTable odd = fromText(home, "cc|inertia\n\n\"300|0.3\"\n400\n 500|0.5, 700|0.7\n");
    // The header and the blank line are skipped. The quoted line, the bare 400 (inertia 0) and
    // both comma-separated entries of the last line make four rows.
    EXPECT_EQ(odd.inertia_rows, 4);
    EXPECT_EQ(odd.EquivalentInertia(300), " .3");
    EXPECT_EQ(odd.EquivalentInertia(400), " 0");
    EXPECT_EQ(odd.EquivalentInertia(700), " .7");

    std::string many;
    for (int i = 1; i <= 50; ++i)
        many += std::to_string(i * 100) + "|" + std::to_string(i) + "\n";
    // Fifty lines are cut to kMaxRows.
    EXPECT_EQ(fromText(home, many).inertia_rows, InertiaTable::kMaxRows);

    EXPECT_EQ(fromText(home, "").EquivalentInertia(100), "");
}

TEST_F(AppTest, MissingInertiaFileIsReported)
{
    LoadInertiaTable(app, path("nowhere/inertia.ini"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0], "file: INERTIA.INI not found!");
    EXPECT_EQ(app.inertia.EquivalentInertia(100), "");
}

TEST_F(AppTest, ShippedInertiaFileLoads)
{
    // The build copies data/inertia.ini beside the executables.
    LoadInertiaTable(app);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_GT(app.inertia.inertia_rows, 5);
    for (int i = 1; i < app.inertia.inertia_rows; ++i)
        EXPECT_LT(app.inertia.inertia_table[i - 1].cc, app.inertia.inertia_table[i].cc);
    EXPECT_FALSE(app.inertia.EquivalentInertia(1600).isEmpty());
}
