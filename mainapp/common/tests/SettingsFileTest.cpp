/*
 * Checks Settings redirecting SaveSettingEx and GetSettingEx to a file. SettingsBeginFile(path, 1)
 * starts an export: writes are collected and the store is left alone. SettingsEndFile then writes
 * lines of application, section, key and value, joined by TAB and "|" and ended by CRLF.
 * SettingsBeginFile(path, 0) starts an import: reads come from the file, with the default for
 * absent keys, while writes still reach the store. The notifiers collect duplicate-key reports and
 * open or write errors.
 */
#include "mainapp/common/FileText.h"
#include "mainapp/common/Settings.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace kv::common;

namespace
{

class SettingsFileTest : public kv::test::TempHomeTest
{
protected:
    SettingsFileTest()
    {
        // The first notifier receives reports and the second errors; tests count each list.
        settings.setNotifiers([this](const QString &t) { reports << t; },
                              [this](const QString &t) { errors << t; });
    }
    QString path(const char *name) const
    {
        return QString::fromStdString(home.root()) + "/" + name;
    }
    QString cfg(const char *bytes) const
    {
        // Every call writes the same cfg/in.cfg, replacing the previous one.
        return QString::fromStdString(home.writeFile(std::string("cfg/") + "in.cfg", bytes));
    }

    SettingsStore store;
    // settings is built from store, and members are built in declaration order, so store must be
    // declared first.
    Settings settings{store};
    QStringList reports, errors;
};

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // A file that failed to open reads as empty bytes.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST_F(SettingsFileTest, ExportWritesLinesAndLeavesTheStoreAlone)
{
    const QString file = path("out.cfg");
    ASSERT_TRUE(settings.SettingsBeginFile(file, 1));
    EXPECT_TRUE(settings.exporting());
    settings.SaveSettingEx("kv1_38", "main", "temperature", " 25");
    // Written as the single byte 0xBA, so the file holds one byte per character, not UTF-8.
    settings.SaveSettingEx("kv1_38", "KVX_data", "Target Approx.", QString(" 3") + QChar(0xBA));
    EXPECT_FALSE(QFile::exists(file)); // written whole at the end
    EXPECT_TRUE(settings.SettingsEndFile());
    EXPECT_FALSE(settings.redirecting());
    EXPECT_EQ(readBytes(file), "kv1_38\t|main\t|temperature\t| 25\r\n"
                               "kv1_38\t|KVX_data\t|Target Approx.\t| 3\xBA\r\n");
    EXPECT_FALSE(store.find("kv1_38", "main", "temperature"));
}

TEST_F(SettingsFileTest, ALineBreakInAValueKeepsItsLineWhole)
{
    const QString file = path("breaks.cfg");
    ASSERT_TRUE(settings.SettingsBeginFile(file, 1));
    // Each CR and each LF becomes a blank: "one\r\ntwo\nthree" gives "one  two three".
    settings.SaveSettingEx("kv1_38", "main", "comment", "one\r\ntwo\nthree");
    settings.SaveSettingEx("kv1_38", "main", "next", "1");
    ASSERT_TRUE(settings.SettingsEndFile());
    EXPECT_EQ(readBytes(file), "kv1_38\t|main\t|comment\t|one  two three\r\n"
                               "kv1_38\t|main\t|next\t|1\r\n");
    // The written file imports again with no duplicate reports.
    ASSERT_TRUE(settings.SettingsBeginFile(file, 0));
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "main", "next", "d"), "1");
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(SettingsFileTest, ExportThenImportGivesTheSameTexts)
{
    const QString file = path("round.cfg");
    QByteArray bytes;
    // Every byte except TAB, CR, LF and "|" must survive export and import through fromFileBytes
    // and toFileBytes.
    for (int b = 1; b <= 255; ++b)
        if (b != '\t' && b != '\n' && b != '\r' && b != '|')
            bytes += char(b);
    const QStringList values = {
        " 25", "-1", "", "  two blanks", "a|b", "tab\there", fromFileBytes(bytes)};
    settings.SettingsBeginFile(file, 1);
    for (int i = 0; i < values.size(); ++i)
        settings.SaveSettingEx("kv1_38", "sec", "k" + QString::number(i), values[i]);
    settings.SettingsEndFile();
    // Written after the export, so the import's answers can be told apart from the store's.
    store.write("kv1_38", "sec", "k0", "stored");
    store.write("kv1_38", "sec", "absent", "stored");

    ASSERT_TRUE(settings.SettingsBeginFile(file, 0));
    EXPECT_TRUE(settings.importing());
    // Section and key match regardless of case.
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "SEC", "K0", "d"), " 25");
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "sec", "k1", "d"), "-1");
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "sec", "k2", "d"), "");
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "sec", "k3", "d"), "  two blanks");
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "sec", "k4", "d"), "a");       // cut at "|"
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "sec", "k5", "d"), "tabhere"); // TAB lost
    EXPECT_EQ(toFileBytes(settings.GetSettingEx("kv1_38", "sec", "k6", "d")), bytes);
    // Absent from the file: the default, never the stored value.
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "sec", "absent", "d"), "d");
    EXPECT_TRUE(reports.isEmpty());
    settings.SettingsEndFile();
    // After SettingsEndFile, reads go to the store again.
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "sec", "absent", "d"), "stored");
}

TEST_F(SettingsFileTest, ImportRules)
{
    // Section a_b with key c and section a with key b_c count as one key, so the second is
    // reported. The application field is not checked, and a fifth field is dropped. The blank
    // lines and the line without bars read as empty keys; the first is kept and the rest are
    // reported.
    const QString file = cfg("kv1_38\t|a_b\t|c\t|first\r\n"
                             "kv1_38\t|a\t|b_c\t|second\r\n"
                             "other\t|main\t|x\t|from another application\r\n"
                             "kv1_38\t|main\t|y\t|v\t|dropped\r\n"
                             "\r\n"
                             "\r\n"
                             "no bars at all\n");
    ASSERT_TRUE(settings.SettingsBeginFile(file, 0));
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "a_b", "c", "d"), "first");
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "main", "x", "d"), "from another application");
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "main", "y", "d"), "v");
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "", "", "d"), "");
    // All duplicates arrive in one report, with one CRLF-ended line each.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], "b_c: duplicate key, the first value is kept\r\n"
                          ": duplicate key, the first value is kept\r\n"
                          ": duplicate key, the first value is kept\r\n");
    settings.SettingsEndFile();
}

TEST_F(SettingsFileTest, EmptyFileAnswersDefaults)
{
    // An empty file still opens, and every read gives its default.
    ASSERT_TRUE(settings.SettingsBeginFile(cfg(""), 0));
    EXPECT_EQ(settings.GetSettingEx("kv1_38", "main", "x", "d"), "d");
    settings.SettingsEndFile();
}

TEST_F(SettingsFileTest, WritesDuringAnImportReachTheStore)
{
    ASSERT_TRUE(settings.SettingsBeginFile(cfg("kv1_38\t|dyno1\t|name\t|file\r\n"), 0));
    // Writes during an import go straight to the store.
    settings.SaveSettingEx("kv1_38", "dyno1", "name", "saved");
    EXPECT_EQ(store.read("kv1_38", "dyno1", "name"), "saved");
    settings.SettingsEndFile();
}

TEST_F(SettingsFileTest, FileThatCannotBeOpenedFailsAndStaysDirect)
{
    // A failed open returns false, stays direct, and sends one error per failure.
    EXPECT_FALSE(settings.SettingsBeginFile(path("missing.cfg"), 0));
    EXPECT_FALSE(settings.redirecting());
    EXPECT_FALSE(settings.SettingsBeginFile(path("no/such/folder/out.cfg"), 1));
    EXPECT_FALSE(settings.redirecting());
    EXPECT_EQ(errors.size(), 2);
    settings.SaveSettingEx("kv1_38", "main", "k", "v");
    EXPECT_EQ(store.read("kv1_38", "main", "k"), "v");
}

TEST_F(SettingsFileTest, FailedExportIsReportedAsFailure)
{
    const QString file = path("out.cfg");
    ASSERT_TRUE(settings.SettingsBeginFile(file, 1));
    settings.SaveSettingEx("kv1_38", "main", "k", "v");
    QDir().mkpath(file); // a folder now stands where the file goes
    // The end fails when the file cannot be written, reports one error, and still ends the
    // redirect.
    EXPECT_FALSE(settings.SettingsEndFile());
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(settings.redirecting());
}
