/*
 * Tests text helpers: token splitting, file extensions and test names, path splitting, the version
 * string, and ChannelCaption, which finds a channel's name and unit by its key. The caption tests
 * run in a temporary home. They fill either a KVView38's live table through setGch or a loaded
 * test through AddTest, AddCh and setInfo, which shows which of the two the lookup searches.
 */
#include "mainapp/common/TextHelpers.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/common/FileText.h"
#include "mainapp/common/SettingsState.h"

#include "TempHome.h"

#include <gtest/gtest.h>

using namespace kv::common;
using kv::chart::chkey;
using kv::chart::chname;
using kv::chart::chunit;

namespace
{

// A chart control in a temporary home.
class ChannelCaptionTest : public kv::test::TempHomeTest
{
protected:
    kv::chart::KVView38 control;
    ChannelRows rows;
};

} // namespace

TEST(TextHelpers, NextToken)
{
    // Each case gives the input, the separator, the expected token and what stays in text
    // afterwards. With "date" as the separator, the head ends before the 'd' and the rest starts
    // right after it.
    const struct {
        const char *text, *sep, *head, *rest;
    } cases[] = {{"a|b|c", "|", "a", "b|c"},
                 {"abc", "|", "abc", ""},
                 {"|x", "|", "", "x"},
                 {"xx date: 1", "date", "xx ", "ate: 1"},
                 {"", "|", "", ""}};
    for (const auto &c : cases) {
        QString text = c.text;
        EXPECT_EQ(NextToken(text, c.sep), c.head) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(TextHelpers, FileExtensionAndTestName)
{
    // An extension comes back lower-cased. Here only the .kv1 name with a stem yields one; a bare
    // ".kv1", ".html" and a name without a dot all give empty.
    EXPECT_EQ(FileExtension(".kv1"), "");
    EXPECT_EQ(FileExtension("A.KV1"), ".kv1");
    EXPECT_EQ(FileExtension("test.html"), "");
    EXPECT_EQ(FileExtension("abc"), "");
    // TestNameFromFile upper-cases the name and drops a .kv1 extension but keeps any other
    // extension.
    EXPECT_EQ(TestNameFromFile("run_7.kv1"), "RUN_7");
    EXPECT_EQ(TestNameFromFile("run_7.csv"), "RUN_7.CSV");
}

TEST(TextHelpers, NextTestName)
{
    // The TEST_ names count up and widen past 999. The other names get zeros and a 1 appended,
    // with the number of zeros varying as the cases show, e.g. "AB" becomes "AB0001" and "7"
    // becomes "701".
    const struct {
        const char *from, *to;
    } cases[] = {{"TEST_001", "TEST_002"},  {"TEST_009", "TEST_010"},
                 {"TEST_999", "TEST_1000"}, {"ABC", "ABC001"},
                 {"AB", "AB0001"},          {"7", "701"},
                 {"X9", "X90001"},          {"", "001"}};
    for (const auto &c : cases) {
        QString name = c.from;
        NextTestName(name);
        EXPECT_EQ(name, c.to) << c.from;
    }
}

TEST(TextHelpers, SplitPath)
{
    // SplitPath moves the folder, with its trailing slash, into folder and leaves only the file
    // name in path.
    QString path = "/home/op/tests/a.kv1", folder;
    SplitPath(path, folder);
    EXPECT_EQ(folder, "/home/op/tests/");
    EXPECT_EQ(path, "a.kv1");

    path = "a.kv1";
    SplitPath(path, folder);
    EXPECT_EQ(folder, "");
    EXPECT_EQ(path, "a.kv1");

    // A NUL-separated selection (folder, then names) splits at the first NUL: the folder gets no
    // slash and the remaining names stay joined by NUL.
    path = QString("/tests") + QChar(0) + "a.kv1" + QChar(0) + "b.kv1";
    SplitPath(path, folder);
    EXPECT_EQ(folder, "/tests");
    EXPECT_EQ(path, QString("a.kv1") + QChar(0) + "b.kv1");
}

TEST_F(ChannelCaptionTest, SearchesTestsOrLiveTable)
{
    // Only ch_count rows of the live table are searched; row 1 carries key 48, which the key "0"
    // matches.
    rows.ch_count = 2;
    control.setGch(1, chkey, 48);
    control.setGch(1, chname, "Roller");
    control.setGch(1, chunit, "rpm");
    // The caption is the name, a carriage return, and the unit in parentheses; a key that matches
    // nothing gives an empty string.
    EXPECT_EQ(ChannelCaption(control, rows, "0"), "Roller\r(rpm)");
    EXPECT_EQ(ChannelCaption(control, rows, "A"), "");

    // With tests loaded only the selected test counts, even when it lacks the key.
    control.AddTest(10);
    // AddCh returns the new channel's index, 0 here, which setInfo then addresses.
    ASSERT_EQ(control.AddCh(65, 0), 0);
    control.setInfo(0, chname, "Temp");
    control.setInfo(0, chunit, "C");
    EXPECT_EQ(ChannelCaption(control, rows, "A"), "Temp\r(C)");
    EXPECT_EQ(ChannelCaption(control, rows, "0"), "");
}

TEST_F(ChannelCaptionTest, MatchesKeysByTheirByte)
{
    // A key string holds the channel's code as one byte of the file codec,
    // as keys read from settings and formulas do.
    const int codes[] = {48, 65, 124, 144, 147, 157, 159, 192, 212, 255};
    // One live row per code, so every code must be found, including those above 127.
    rows.ch_count = std::size(codes);
    for (std::int16_t row = 0; row < rows.ch_count; ++row) {
        control.setGch(row, chkey, codes[row]);
        control.setGch(row, chname, "ch" + QString::number(codes[row]));
        control.setGch(row, chunit, "u");
    }
    for (int code : codes) {
        // Each key is decoded from its single byte with fromFileBytes.
        const QString key = fromFileBytes(QByteArray(1, char(code)));
        EXPECT_EQ(ChannelCaption(control, rows, key), "ch" + QString::number(code) + "\r(u)")
            << code;
    }
    // An empty key and a two-character key match no row.
    EXPECT_EQ(ChannelCaption(control, rows, ""), "");
    EXPECT_EQ(ChannelCaption(control, rows, "00"), "");
}

TEST(TextHelpers, VersionText)
{
    EXPECT_EQ(VersionText(), "date: 14-DEC-2015 (3.8.28.5)");
}
