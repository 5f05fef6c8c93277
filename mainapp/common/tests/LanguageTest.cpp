/*
 * Checks LoadLanguage, which reads <name>.lan from the data folder. Numbered texts before a
 * #CHANNELS line fill app.lang, and a #CHARSET directive picks the code page and is passed to the
 * chart control. Keyed lines after #CHANNELS rename chart rows, and set their units, when the
 * one-character key matches. Each load ends by calling the LoadChannels and UpdateVisibleChannels
 * hooks, which the fixture records in calls. A missing file is warned about and replaced by
 * English.
 */
#include "AppFixture.h"

#include "mainapp/common/Language.h"

#include "platform/Paths.h"

#include <QFile>

namespace kv::common::test
{
namespace
{

using namespace kv::chart;

class LanguageTest : public AppTest
{
protected:
    LanguageTest()
    {
        // Live rows keyed "0", "1", "I" and "a".
        const int keys[] = {'0', '1', 'I', 'a'};
        // Keys are stored as character codes, so the channel part matches rows by a single
        // character.
        for (std::int16_t row = 0; row < 4; ++row) {
            control.setGch(row, chkey, keys[row]);
            control.setGch(row, chname, QString("row%1").arg(row));
            control.setGch(row, chunit, QString("u%1").arg(row));
        }
        app.channels.ch_count = 4;
        // The hooks only record their names, so tests can check that both ran and in which order.
        app.hooks.LoadChannels = [this] { calls << "LoadChannels"; };
        app.hooks.UpdateVisibleChannels = [this] { calls << "UpdateVisibleChannels"; };
    }

    // Writes <name>.lan into the data folder and loads it.
    void load(const QString &name, const QByteArray &bytes)
    {
        home.writeFile(home.dataDir() + "/" + name.toStdString() + ".lan", bytes.toStdString());
        app.cfg.language = name;
        LoadLanguage(app);
    }
    QString row(std::int16_t r, CHTYPE item) { return control.gch(r, item).toString(); }

    QStringList calls;
};

TEST_F(LanguageTest, CodePagesAndLineEnds)
{
    // CRLF, LF, a lone CR and a missing final line end all read alike. The directive ignores case,
    // allows a blank after "=", and still applies when it comes last. A fractional value is
    // rounded, so 7.6 gives 8.
    const struct {
        const char *name;
        QByteArray bytes;
        int charset;
        const char16_t *text2;
    } cases[] = {
        {"ansi_crlf", "1;Yes\r\n2;Caf\xe9 \x80\r\n", 0, u"Café €"},
        {"ansi_lf_last", "1;Yes\n2;Caf\xe9", 0, u"Café"},
        {"russian", "#CHARSET=204\r\n1;Yes\r\n2;\xcf\xf0\xe8\xe2\xe5\xf2\r\n", 204, u"Привет"},
        {"greek_lf", "1;Yes\n#charset= 161\n2;\xc3\xe5\xe9\xdc\n", 161, u"Γειά"},
        {"polish_cr",
         "#CHARSET=238\r1;Yes\r2;\xa3\xf3"
         "d\x9f\r",
         238, u"Łódź"},
        {"turkish_late_charset", "1;Yes\r\n2;\xfe\xf0\r\n#CHANNELS\r\n#CHARSET=162", 162, u"şğ"},
        {"unknown_charset", "#CHARSET=7.6\r\n1;Yes\r\n2;\xe9", 8, u"é"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the texts so one case's charset or texts cannot leak into the next.
        app.lang = {};
        load(c.name, c.bytes);
        EXPECT_EQ(app.lang.charset, c.charset);
        EXPECT_EQ(control.CharSet(), c.charset);
        EXPECT_EQ(app.lang_text(1), "Yes");
        EXPECT_EQ(app.lang_text(2), QString::fromUtf16(c.text2));
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(LanguageTest, TextLines)
{
    app.lang.lang_text[4] = "kept";
    app.lang.lang_text[0] = "zero";
    // A line without ";" is skipped, "2;" gives an empty text, and only the first ";" splits.
    // "4;not a text" comes after #CHANNELS, so the preset text 4 survives, as does text 0, which
    // the file never mentions.
    load("texts", "1;one\r\nno semicolon\r\n2;\r\n3;a;b\r\n#CHANNELS\r\n4;not a text\r\n");
    EXPECT_EQ(app.lang_text(0), "zero");
    EXPECT_EQ(app.lang_text(1), "one");
    EXPECT_EQ(app.lang_text(2), "");
    EXPECT_EQ(app.lang_text(3), "a;b");
    EXPECT_EQ(app.lang_text(4), "kept");
    // Numbers outside the table read as empty.
    EXPECT_EQ(app.lang_text(601), "");
    EXPECT_EQ(app.lang_text(-1), "");
    EXPECT_EQ(calls, QStringList({"LoadChannels", "UpdateVisibleChannels"}));
}

TEST_F(LanguageTest, TextsBeyondTheTableAreIgnored)
{
    QByteArray bytes;
    for (int i = 1; i <= 605; ++i)
        bytes += QByteArray::number(i) + ";t" + QByteArray::number(i) + "\r\n";
    const LanguageFile file = ParseLanguageFile(bytes);
    // Lines past text 600 are dropped while parsing.
    ASSERT_EQ(file.texts.size(), 600u);
    EXPECT_EQ(file.texts.back().number, 600);
    load("long", bytes);
    EXPECT_EQ(app.lang_text(600), "t600");
}

TEST_F(LanguageTest, CharsetDirectives)
{
    // Only the exact word CHARSET followed by a number counts; 204.5 gives 204, and a missing or
    // non-numeric value gives 0.
    const struct {
        QByteArray line;
        int charset;
    } cases[] = {{"#charset=161", 161}, {"#CHARSET", 0},      {"#CHARSET=", 0},
                 {"#CHARSET=x", 0},     {"#CHARSETS=204", 0}, {"#CHARSET=204.5", 204}};
    for (const auto &c : cases)
        EXPECT_EQ(ParseLanguageFile(c.line + "\r\n1;x").charset, c.charset) << c.line.data();
}

TEST_F(LanguageTest, ChannelPart)
{
    // A stored name for row 0 wins over the translation, which still lands in lang_ch_name[0],
    // while the unit comes from the file.
    app.store.write("kv1_38", "channels", "30_name", "Saved");
    // "i" and "A" differ in case from the keys "I" and "a", and "ab" is too long, so rows 2 and 3
    // keep their names; with no "|", row 2 keeps unit u2.
    load("chan", "#CHARSET=204\r\n1;x\r\n#CHANNELS=yes\r\n0;\xd1\xea\xee\xf0\xee\xf1\xf2\xfc|"
                 "\xea\xec/\xf7\r\n1;Engine|rpm\r\nI;Cell\r\ni;lower\r\nA;no row\r\nab;long\r\n");
    EXPECT_EQ(app.lang.lang_ch_name[0], QString::fromUtf16(u"Скорость"));
    EXPECT_EQ(row(0, chname), "Saved");
    EXPECT_EQ(row(0, chunit), QString::fromUtf16(u"км/ч"));
    EXPECT_EQ(row(1, chname), "Engine");
    EXPECT_EQ(row(1, chunit), "rpm");
    EXPECT_EQ(row(2, chname), "Cell");
    EXPECT_EQ(row(2, chunit), "u2");
    EXPECT_EQ(row(3, chname), "row3");
    EXPECT_EQ(app.lang.lang_ch_name[3], "");
}

TEST_F(LanguageTest, AMissingFileIsReportedAndEnglishTakesItsPlace)
{
    app.lang.lang_text[14] = "old";
    control.setCharSet(5);
    for (const QString name : {"Nowhere", "../English"}) {
        calls.clear();
        warnings.clear();
        app.cfg.language = name;
        LoadLanguage(app);
        // "../English" is refused like a missing name even though English.lan exists; both names
        // are reported upper-cased.
        EXPECT_EQ(warnings, QStringList("file: " + name.toUpper() + ".LAN not found!"));
        EXPECT_EQ(app.cfg.language, "English");
        // The English file replaces the old text 14, and the charset goes back to 0.
        EXPECT_EQ(app.lang_text(14), "Name");
        EXPECT_EQ(control.CharSet(), 0);
        EXPECT_EQ(calls, QStringList({"LoadChannels", "UpdateVisibleChannels"}));
    }
}

TEST_F(LanguageTest, ItemizedLanguageKeepsMultiByteCharacters)
{
    // GBK: 0xB5 0x7C is one character whose second byte is "|".
    load("CHINESE", "#CHARSET=134\r\n1;\xc4\xe3\xba\xc3,second\r\n\"2;a,b\" \r\n  3;c\n"
                    "#CHANNELS\r\n0;\xb5\x7c|u");
    // Commas separate items, so text 1 keeps only its first item; the quoted line keeps its comma,
    // and quotes and leading blanks are dropped.
    EXPECT_EQ(app.lang_text(1), QString::fromUtf16(u"你好"));
    EXPECT_EQ(app.lang_text(2), "a,b");
    EXPECT_EQ(app.lang_text(3), "c");
    // The line splits at "|" only between whole characters, so the two bytes stay one character
    // and only the real "|" starts the unit.
    EXPECT_EQ(app.lang.lang_ch_name[0], QString::fromUtf16(u"祙"));
    EXPECT_EQ(row(0, chunit), "u");
}

TEST_F(LanguageTest, TheShippedFileDecodes)
{
    app.cfg.language = QStringLiteral("English");
    LoadLanguage(app);
    EXPECT_TRUE(warnings.isEmpty());
    EXPECT_EQ(app.lang_text(146), QStringLiteral("Do you want to exit Korvalint?"));
    // Only complete translations ship; a stored choice of one that left
    // falls back to English (above).
    EXPECT_TRUE(kv::platform::findDataFile("Russian.lan").empty());
}

} // namespace
} // namespace kv::common::test
