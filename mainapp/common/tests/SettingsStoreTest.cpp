/*
 * Exercises SettingsStore, which keeps one ini file per application name in the config folder and
 * reads, writes, finds and removes section/key values in it. Names compare without case, while
 * values and names keep every byte through a save and a reload. write and remove return whether
 * they succeeded. Failures go to the handler set with setErrorHandler, and Batch holds back the
 * file write until its scope ends.
 */
#include "mainapp/common/SettingsStore.h"
#include "mainapp/common/FileText.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace kv::common;
using kv::test::TempHomeTest;

namespace
{

class SettingsStoreTest : public TempHomeTest
{
protected:
    QStringList errors;
    // Every store the tests build reports into errors, so a test can count failures or check that
    // there were none.
    SettingsStore make()
    {
        SettingsStore s;
        s.setErrorHandler([this](const QString &e) { errors << e; });
        return s;
    }
};

} // namespace

TEST_F(SettingsStoreTest, LivesInTheConfigFolderOneFilePerApplication)
{
    SettingsStore store = make();
    // Each application name gets its own kv1_38.ini or zr_common.ini, and a write creates the
    // file.
    store.write("kv1_38", "main", "x", "1");
    store.write("zr_common", "log", "number_of_tests", "3");
    EXPECT_TRUE(
        QFile::exists(QDir(QString::fromStdString(home.configDir())).filePath("kv1_38.ini")));
    EXPECT_TRUE(
        QFile::exists(QDir(QString::fromStdString(home.configDir())).filePath("zr_common.ini")));
}

TEST_F(SettingsStoreTest, NamesCompareWithoutCaseAndValuesKeepEveryByte)
{
    // A value with leading blanks, ini delimiters, a backslash, a line break, a tab, a pipe,
    // non-ASCII characters and a NUL.
    const QString tricky =
        QString("  lead =[x]\\ \r\n\t| ") + QChar(0xE9) + QChar(0x20AC) + QChar(0x81) + QChar(0);
    {
        SettingsStore store = make();
        store.write("KV1_38", "COMMS", "IR_com0", " 4");
        store.write("kv1_38", "odd[section]=", "key=with[brackets]", tricky);
        EXPECT_EQ(store.read("kv1_38", "comms", "IR_COM0", "d"), " 4");
        // A write under differently cased names replaces the same entry rather than adding one, so
        // the reread finds 5.
        store.write("kv1_38", "Comms", "ir_COM0", "5");
    }
    // A new store reads the saved file, so these checks go through what was written to disk.
    SettingsStore reread = make();
    EXPECT_EQ(reread.read("kv1_38", "COMMS", "IR_com0", "d"), "5");
    EXPECT_EQ(reread.read("kv1_38", "ODD[SECTION]=", "KEY=WITH[BRACKETS]", "d"), tricky);
    EXPECT_EQ(reread.read("kv1_38", "COMMS", "absent", "dflt"), "dflt");
    EXPECT_EQ(reread.read("other", "COMMS", "IR_com0", "dflt"), "dflt");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingsStoreTest, EveryByteSurvivesASaveAndAReload)
{
    QByteArray all;
    // fromFileBytes maps bytes 1 to 255 to a string and toFileBytes maps it back; the round trip
    // must give the same 255 bytes.
    for (int b = 1; b <= 255; ++b)
        all += char(b);
    const QString bytes = fromFileBytes(all);
    const QString values[] = {bytes,
                              "   three leading blanks",
                              "\\",
                              "ends in a backslash\\",
                              "\\n is not a line break",
                              "trailing blanks  ",
                              "=[section]=",
                              "\r\n",
                              ""};
    {
        SettingsStore store = make();
        for (int i = 0; i < int(std::size(values)); ++i) {
            store.write("kv1_38", "values", "v" + QString::number(i), values[i]);
            // Each value is also used as section and key name, so names must survive the same
            // encoding.
            store.write("kv1_38", values[i], values[i], values[i]);
        }
        store.write("kv1_38", bytes, bytes, bytes);
    }
    SettingsStore reread = make();
    for (int i = 0; i < int(std::size(values)); ++i) {
        EXPECT_EQ(reread.read("kv1_38", "values", "v" + QString::number(i), "d"), values[i]) << i;
        EXPECT_EQ(reread.read("kv1_38", values[i], values[i], "d"), values[i]) << i;
    }
    const auto back = reread.find("kv1_38", bytes, bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(toFileBytes(*back), all);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingsStoreTest, DeletingAbsentEntriesFails)
{
    SettingsStore store = make();
    // Removing an application with no file fails, and so does removing a missing key or section.
    EXPECT_FALSE(store.remove("kv1_38"));
    store.write("kv1_38", "a", "k", "v");
    store.write("kv1_38", "b", "k", "v");
    EXPECT_FALSE(store.remove("kv1_38", "a", "nokey"));
    EXPECT_FALSE(store.remove("kv1_38", "nosection"));
    EXPECT_TRUE(store.remove("kv1_38", "A", "K"));
    EXPECT_FALSE(store.find("kv1_38", "a", "k"));
    EXPECT_TRUE(store.remove("kv1_38", "B"));
    EXPECT_FALSE(store.find("kv1_38", "b", "k"));
    store.write("kv1_38", "c", "k", "v");
    store.write("zr_common", "log", "hour_counter", " 2");
    // Removing a whole application takes all of its sections but leaves other applications' files
    // alone.
    EXPECT_TRUE(store.remove("kv1_38"));
    EXPECT_FALSE(SettingsStore().find("kv1_38", "c", "k"));
    EXPECT_EQ(SettingsStore().read("zr_common", "log", "hour_counter"), " 2");
}

TEST_F(SettingsStoreTest, BatchWritesOnceAtTheEnd)
{
    SettingsStore store = make();
    const QString path = store.filePath("kv1_38");
    {
        // While a Batch is alive, writes do not reach the disk and the file does not yet exist; it
        // is written when the batch ends.
        SettingsStore::Batch batch(store);
        store.write("kv1_38", "main", "a", "1");
        store.write("kv1_38", "main", "b", "2");
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(SettingsStore().read("kv1_38", "main", "b"), "2");
}

TEST_F(SettingsStoreTest, AFileThatWouldNotChangeIsNotWrittenAgain)
{
    SettingsStore store = make();
    const QByteArray path = store.filePath("kv1_38").toLocal8Bit();
    // Returns the file's inode number, or 0 if the file is missing. A new inode means the file at
    // the path was replaced.
    const auto inode = [&] {
        struct stat st {
        };
        return ::stat(path.constData(), &st) == 0 ? st.st_ino : 0;
    };
    store.write("kv1_38", "main", "a", "1");
    const ino_t first = inode();
    ASSERT_NE(first, 0u);
    store.write("kv1_38", "main", "a", "1"); // the same bytes: the file stays
    EXPECT_EQ(inode(), first);
    // A changed value puts a new file in place, seen as a new inode.
    store.write("kv1_38", "main", "a", "2");
    EXPECT_NE(inode(), first);
    EXPECT_EQ(SettingsStore().read("kv1_38", "main", "a"), "2");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SettingsStoreTest, HandWrittenFileReadsLeniently)
{
    home.writeFile("config/korvalint38/kv1_38.ini",
                   "orphan=1\r\n[main]\r\nnoequals\r\nk= v \r\nK=dup\r\n[MAIN]\r\nz=2\r\n");
    SettingsStore store = make();
    // The leniency rules: the orphan key lands in the section with the empty name, a line without
    // = reads as a key with an empty value, blanks around a value are kept, the first of k and K
    // wins, and a later [MAIN] adds to main.
    EXPECT_EQ(store.read("kv1_38", "", "orphan"), "1");
    EXPECT_EQ(store.read("kv1_38", "main", "k"), " v ");
    EXPECT_EQ(store.read("kv1_38", "main", "noequals", "d"), "");
    EXPECT_EQ(store.read("kv1_38", "main", "z"), "2");
}

TEST_F(SettingsStoreTest, UnreadableFileIsReportedAndNeverReplaced)
{
    // Something that exists under the file's name but cannot be read as one.
    const QString path = QString::fromStdString(home.configDir()) + "/kv1_38.ini";
    QDir().mkpath(path + "/inside");
    SettingsStore store = make();
    EXPECT_EQ(store.read("kv1_38", "main", "k", "d"), "d");
    EXPECT_FALSE(store.write("kv1_38", "main", "k", "new"));
    // A settings save writes many keys: the operator is told once.
    EXPECT_FALSE(store.write("kv1_38", "main", "k2", "new"));
    EXPECT_FALSE(store.remove("kv1_38", "main", "k"));
    // The four failing calls yield two reports in all.
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(QDir(path + "/inside").exists());
    // Other applications are not affected.
    EXPECT_TRUE(store.write("zr_common", "log", "number_of_tests", "1"));
}

TEST_F(SettingsStoreTest, FailedWriteIsReported)
{
    // The store's base folder is a plain file, so the write cannot create its ini file and reports
    // one error.
    SettingsStore store(QString::fromStdString(home.root()) + "/file-not-folder");
    store.setErrorHandler([this](const QString &e) { errors << e; });
    home.writeFile("file-not-folder", "x");
    EXPECT_FALSE(store.write("kv1_38", "main", "k", "v"));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(SettingsStoreTest, ALargeSectionLoadsWholeAndKeepsTheFirstOfEachName)
{
    // 80000 keys in one section, then a KEY7 that repeats key7 in another case, and a second
    // [MAIN] header.
    std::string text = "[main]\n";
    for (int i = 0; i < 80000; ++i)
        text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    text += "KEY7=again\n[MAIN]\nlast=1\n";
    home.writeFile("config/korvalint38/kv1_38.ini", text);
    SettingsStore store = make();
    EXPECT_EQ(store.read("kv1_38", "main", "key79999"), "79999");
    // The first key7 value, 7, wins over the later KEY7=again.
    EXPECT_EQ(store.read("kv1_38", "Main", "Key7"), "7");
    EXPECT_EQ(store.read("kv1_38", "main", "last"), "1");
    EXPECT_TRUE(errors.isEmpty());
}
