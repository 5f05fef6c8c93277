// Saving, renaming and deleting tests in a temporary test folder.
#include "TestFilesFixture.h"

#include "FileSizeLimit.h"

#include "mainapp/analysis/CurrentTest.h"

#include <QFileInfo>

#include <cstring>

namespace kv::testfiles::test
{
namespace
{

// A new test, marked "n", is saved with SaveTestFile. Since RUN5.kv1 does not exist yet, the save
// asks nothing. It writes the file with a channel_info= entry, stores its path in the path column,
// clears the mark and sets the comment to language text 232.
TEST_F(TestFilesTest, ANewTestIsSavedUnderItsNameAndMarkedSaved)
{
    addTest(QStringLiteral("RUN5"), QStringLiteral("n"), QStringLiteral("RUN5"));
    ASSERT_TRUE(files.SaveTestFile(0));
    EXPECT_TRUE(bytesOf(inFolder("RUN5.kv1")).contains("channel_info="));
    EXPECT_EQ(grid.TextMatrix(1, kColPath), inFolder("RUN5.kv1"));
    EXPECT_EQ(grid.TextMatrix(1, kColMark), "");
    EXPECT_EQ(comment, app.lang_text(232));
    EXPECT_TRUE(asked.isEmpty());
}

// Before each save a RUN5.kv1 belonging to another test is written. The save must therefore ask
// the overwrite question, language text 397. With No, the foreign bytes and the row's mark stay as
// they were. With Yes, the file is replaced, the comment becomes text 399 and the mark is cleared.
TEST_F(TestFilesTest, AnExistingFileIsReplacedOnlyAfterTheQuestion)
{
    // The mark is the grid's mark column: "n" for the new test, "r" for the renamed test and "*"
    // for the modified one. ownFile is the path the test already has, or empty.
    const struct {
        const char *what, *mark, *ownFile;
    } cases[] = {
        {"new test", "n", ""},
        {"renamed test", "r", ""},
        // A modified test whose own file lies elsewhere: the file of its
        // name in the test folder belongs to another test.
        {"modified test of another folder", "*", "/elsewhere/RUN5.kv1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The foreign file is written again on every pass, because the Yes of the previous case
        // replaced it.
        write(inFolder("RUN5.kv1"), "another test");
        addTest(QStringLiteral("RUN5"), QString::fromLatin1(c.mark),
                QString::fromLatin1(c.ownFile));
        // asked gathers every question text the dialogs are given. answers supplies the replies,
        // one per question, in order.
        asked.clear();
        answers = {QMessageBox::No};
        EXPECT_FALSE(files.SaveTestFile(0));
        EXPECT_EQ(asked, QStringList{app.lang_text(397)});
        EXPECT_EQ(bytesOf(inFolder("RUN5.kv1")), "another test");
        EXPECT_EQ(grid.TextMatrix(1, kColMark), c.mark);

        answers = {QMessageBox::Yes};
        ASSERT_TRUE(files.SaveTestFile(0));
        EXPECT_NE(bytesOf(inFolder("RUN5.kv1")), "another test");
        EXPECT_EQ(comment, app.lang_text(399));
        EXPECT_EQ(grid.TextMatrix(1, kColMark), "");
    }
}

// A modified test whose own file is RUN5.kv1 is first rewritten with no question. After the file
// is made read-only, saving asks language text 178. No keeps the "*" mark. Yes makes the file
// writable again and writes the same bytes.
TEST_F(TestFilesTest, ATestsOwnFileIsRewrittenWithoutTheQuestionUnlessReadOnly)
{
    const QString own = inFolder("RUN5.kv1");
    write(own, "old samples");
    addTest(QStringLiteral("RUN5"), QStringLiteral("*"), own);
    ASSERT_TRUE(files.SaveTestFile(0));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(comment, app.lang_text(232));

    // Kept so the final save, which writes the same test, can be compared with it.
    const QByteArray saved = bytesOf(own);
    QFile::setPermissions(own, QFile::ReadOwner | QFile::ReadGroup);
    // The first save cleared the mark, so it is set back to "*" to make the test count as modified
    // again.
    grid.setTextMatrix(1, kColMark, QStringLiteral("*"));
    answers = {QMessageBox::No};
    EXPECT_FALSE(files.SaveTestFile(0));
    EXPECT_EQ(asked, QStringList{app.lang_text(178)});
    EXPECT_EQ(grid.TextMatrix(1, kColMark), "*");

    answers = {QMessageBox::Yes};
    ASSERT_TRUE(files.SaveTestFile(0));
    EXPECT_TRUE(QFile::permissions(own) & QFile::WriteOwner);
    EXPECT_EQ(bytesOf(own), saved);
}

// SaveTestFileUnasked never shows a question. Where an ask-first save would need the overwrite or
// read-only question, it takes the next free name instead. RUN5.kv1 and RUN5_2.kv1 are both taken
// here, so that name is RUN5_3.
TEST_F(TestFilesTest, SavingUnaskedTakesTheNextFreeNameInsteadOfAQuestion)
{
    // own says whether RUN5.kv1 is the test's own file. readOnly makes that file read-only.
    // savedAs is the name the row and the file are expected to end up with.
    const struct {
        const char *what, *mark;
        bool own, readOnly;
        const char *savedAs;
    } cases[] = {
        {"no file yet", "n", false, false, "RUN5"},
        {"the file of another test", "n", false, false, "RUN5_3"},
        {"its own file", "*", true, false, "RUN5"},
        {"its own read-only file", "*", true, true, "RUN5_3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied on each pass, so files left by an earlier case do not change which
        // name is free.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString own = inFolder("RUN5.kv1");
        // Both names are occupied except in "no file yet", the only case that expects plain RUN5
        // with no own file.
        if (std::strcmp(c.savedAs, "RUN5") != 0 || c.own) {
            write(own, "kept");
            write(inFolder("RUN5_2.kv1"), "kept too");
        }
        if (c.readOnly)
            QFile::setPermissions(own, QFile::ReadOwner);
        addTest(QStringLiteral("RUN5"), QString::fromLatin1(c.mark), c.own ? own : QString());
        asked.clear();
        QString error;
        ASSERT_TRUE(files.SaveTestFileUnasked(0, error)) << error.toStdString();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        const QString savedAs = QString::fromLatin1(c.savedAs);
        EXPECT_EQ(grid.TextMatrix(1, kColName), savedAs);
        EXPECT_EQ(grid.TextMatrix(1, kColPath), inFolder(savedAs + ".kv1"));
        EXPECT_EQ(grid.TextMatrix(1, kColMark), "");
        EXPECT_TRUE(bytesOf(inFolder(savedAs + ".kv1")).contains("channel_info="));
        // When a new name was taken, the chart's test carries it as well. The occupied file keeps
        // "kept", and the comment reads, for example, "Saved as RUN5_3".
        if (savedAs != QStringLiteral("RUN5")) {
            chart.setTestsel(0);
            EXPECT_EQ(chart.Test(kv::chart::TD_Name).toString(), savedAs);
            EXPECT_EQ(bytesOf(own), "kept");
            EXPECT_EQ(comment, "Saved as " + savedAs);
        }
    }
}

// The unasked save fails twice, first for a name holding a slash and then for a missing test
// folder. Each failure returns an error naming the test, leaves the mark at "n" and shows no
// question.
TEST_F(TestFilesTest, AFailedUnaskedSaveSaysWhyAndAsksNothing)
{
    addTest(QStringLiteral("RUN/5"), QStringLiteral("n"));
    QString error;
    EXPECT_FALSE(files.SaveTestFileUnasked(0, error));
    EXPECT_TRUE(error.contains("RUN/5 was not saved")) << error.toStdString();
    // The folder now points at a subfolder that was never created. The name is made valid so that
    // only the folder can make the save fail.
    app.cfg.test_folder = folder + QStringLiteral("missing/");
    grid.setTextMatrix(1, kColName, QStringLiteral("RUN5"));
    EXPECT_FALSE(files.SaveTestFileUnasked(0, error));
    EXPECT_TRUE(error.contains("RUN5 was not saved")) << error.toStdString();
    EXPECT_EQ(grid.TextMatrix(1, kColMark), "n");
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(TestFilesTest, ARenameWritesTheNewFileBeforeDeletingTheOld)
{
    const QString a = inFolder("A.kv1");
    write(a, "test A");
    addTest(QStringLiteral("B"), QStringLiteral("r"), a, 20000);
    {
        // The new file cannot be written: the old one stays, so does the rename.
        kv::test::FileSizeLimit limit(4096);
        EXPECT_FALSE(files.SaveTestFile(0));
    }
    EXPECT_EQ(bytesOf(a), "test A");
    EXPECT_FALSE(QFileInfo::exists(inFolder("B.kv1")));
    EXPECT_EQ(grid.TextMatrix(1, kColMark), "r");
    EXPECT_EQ(grid.TextMatrix(1, kColPath), a);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].title, "Writing file");

    // Once the limit's scope has ended, the same save writes B.kv1 and only then removes A.kv1.
    ASSERT_TRUE(files.SaveTestFile(0));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(inFolder("B.kv1")));
    EXPECT_EQ(grid.TextMatrix(1, kColPath), inFolder("B.kv1"));
}

// Each name here is refused with exactly one warning and leaves the mark at "n": one that climbs a
// level, one holding a slash, ".." and the empty name. Afterwards neither the home root nor the
// test folder holds any file.
TEST_F(TestFilesTest, TestNamesNeverLeaveTheTestFolder)
{
    for (const char *name : {"../escape", "a/b", "..", ""}) {
        SCOPED_TRACE(name);
        addTest(QString::fromLatin1(name), QStringLiteral("n"));
        requests.clear();
        EXPECT_FALSE(files.SaveTestFile(0));
        ASSERT_EQ(requests.size(), 1);
        EXPECT_EQ(requests[0].kind, Dialogs::Kind::Warning);
        EXPECT_EQ(grid.TextMatrix(1, kColMark), "n");
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(home.root()) + "/escape.kv1"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList());
}

// Each added test takes row 1, so the grid reads FIRST, SECOND, THIRD from the top. SECOND has an
// empty mark and is not asked about. FIRST gets No and THIRD gets Yes, so only THIRD.kv1 is
// written.
TEST_F(TestFilesTest, AskSaveTestsAsksForEveryModifiedRowAndSavesTheOneAnswered)
{
    addTest(QStringLiteral("THIRD"), QStringLiteral("*"), inFolder("THIRD.kv1"));
    addTest(QStringLiteral("SECOND"), QString());
    addTest(QStringLiteral("FIRST"), QStringLiteral("n"));
    answers = {QMessageBox::No, QMessageBox::Yes};
    EXPECT_TRUE(files.AskSaveTests(0));
    // Two copies are needed because QString::replace changes the string it is called on.
    QString first = app.lang_text(234), third = app.lang_text(234);
    EXPECT_EQ(asked, QStringList({first.replace('%', "FIRST"), third.replace('%', "THIRD")}));
    EXPECT_TRUE(QFileInfo::exists(inFolder("THIRD.kv1")));
    EXPECT_FALSE(QFileInfo::exists(inFolder("FIRST.kv1")));
    EXPECT_EQ(chart.TestSelCUR(), 0); // the current test stays

    // Cancel ends the loop at its first question, and AskSaveTests returns false.
    asked.clear();
    answers = {QMessageBox::Cancel};
    EXPECT_FALSE(files.AskSaveTests(0));
    EXPECT_EQ(asked.size(), 1);
    // Only the row asked for.
    asked.clear();
    // Row 2 is SECOND, whose mark is empty, so no question is asked and the call returns true.
    answers = {QMessageBox::No};
    EXPECT_TRUE(files.AskSaveTests(2));
    EXPECT_TRUE(asked.isEmpty());
}

// The row of the test named `name`; 0 when none.
int rowOf(const kv::analysis::TestGrid &grid, const QString &name)
{
    // Row 0 holds the titles, so the search starts at 1 and 0 can stand for "none".
    for (int r = 1; r < grid.Rows(); ++r)
        if (grid.TextMatrix(r, kColName) == name)
            return r;
    return 0;
}

// While a question is open, a NEWEST test arrives at row 1 and pushes the other rows down. Every
// Yes must still save the test its question named. NEWEST is always answered No, so it stays
// unsaved. In the "overwrite" case, NEWEST arrives during the overwrite question that follows
// SECOND's Yes.
TEST_F(TestFilesTest, EachQuestionSavesTheTestItNamedWhateverArrivesMeanwhile)
{
    const QString save = app.lang_text(234), overwrite = app.lang_text(397);
    const auto saveQuestion = [&](const char *name) { return QString(save).replace('%', name); };
    const struct {
        const char *what;
        int start;         // AskSaveTests' argument
        const char *older; // a changed test below SECOND, or none
        bool fileExists;   // SECOND's file is in the folder already
        QString arriveAt;  // the question during which a new test arrives
        QStringList asked;
    } cases[] = {
        {"every changed test", 0, "THIRD", false, saveQuestion("SECOND"),
         {saveQuestion("SECOND"), saveQuestion("NEWEST"), saveQuestion("THIRD")}},
        {"one test", 2, nullptr, false, saveQuestion("SECOND"), {saveQuestion("SECOND")}},
        {"overwrite", 0, nullptr, true, overwrite,
         {saveQuestion("SECOND"), overwrite, saveQuestion("NEWEST")}},
    };
    // The chart, the grid and the folder are all cleared on each pass, so each case starts from
    // the same rows.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        while (chart.testcount() > 0)
            chart.RemoveTest(0);
        grid.clearTests();
        for (const QString &f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + f);
        if (c.older)
            addTest(c.older, QStringLiteral("n"));
        addTest(QStringLiteral("SECOND"), QStringLiteral("n"));
        // FIRST has an empty mark, so it is never asked about and never written.
        addTest(QStringLiteral("FIRST"), QString(), {}, 30);
        if (c.fileExists)
            write(inFolder("SECOND.kv1"), "old");
        // A run starting while the question is open takes index 0 and row 1.
        asked.clear();
        // The handler records each text and adds NEWEST once, during the case's arriveAt question.
        // It then answers No to NEWEST's questions and Yes to every other question.
        dialogs.setHandler([&](const Dialogs::Request &r) {
            asked << r.text;
            if (r.text == c.arriveAt && rowOf(grid, "NEWEST") == 0)
                addTest(QStringLiteral("NEWEST"), QStringLiteral("n"), {}, 40);
            Dialogs::Reply reply;
            reply.button = r.text.contains("NEWEST") ? QMessageBox::No : QMessageBox::Yes;
            return reply;
        });
        // For the single-test case, SECOND's row is found at call time, which is row 2.
        EXPECT_TRUE(files.AskSaveTests(c.start == 0 ? 0 : rowOf(grid, "SECOND")));
        EXPECT_EQ(asked, c.asked);
        for (const char *name : {"SECOND", c.older}) {
            if (!name)
                continue;
            const int r = rowOf(grid, name);
            EXPECT_EQ(grid.TextMatrix(r, kColMark), "") << name;
            EXPECT_EQ(grid.TextMatrix(r, kColPath), inFolder(QString(name) + ".kv1")) << name;
        }
        // SECOND.kv1 no longer holds "old": in the overwrite case, the Yes to the overwrite
        // question replaced it.
        EXPECT_NE(bytesOf(inFolder("SECOND.kv1")), "old");
        const int newest = rowOf(grid, "NEWEST");
        EXPECT_EQ(grid.TextMatrix(newest, kColMark), "n") << "the test that arrived is not saved";
        EXPECT_EQ(grid.TextMatrix(newest, kColPath), "");
        EXPECT_EQ(grid.TextMatrix(rowOf(grid, "FIRST"), kColPath), "");
        EXPECT_FALSE(QFileInfo::exists(inFolder("NEWEST.kv1")));
        EXPECT_FALSE(QFileInfo::exists(inFolder("FIRST.kv1")));
    }
}

// Every dialog adds NEWEST and makes it the current test, which shifts the rows. Delete must still
// act on GONE, and Save as must still rename KEPT, the test that was asked about.
TEST_F(TestFilesTest, DeleteAndSaveAsActOnTheTestAskedAboutWhateverArrivesMeanwhile)
{
    // While each question or chooser is open a run starts: its new test
    // takes index 0 and becomes the current one.
    dialogs.setHandler([this](const Dialogs::Request &r) {
        asked << r.text;
        addTest(QStringLiteral("NEWEST"), QStringLiteral("n"));
        kv::analysis::CurrentTestInserted(chart);
        Dialogs::Reply reply;
        reply.button = QMessageBox::Yes;
        reply.accepted = true;
        reply.paths = paths;
        return reply;
    });
    QString removed;
    // Records the current test's name at the moment the test is removed. GONE is expected, so by
    // then the selection has been turned back to it.
    files.hooks.mnQuitar = [&] { removed = grid.TextMatrix(chart.TestSelCUR() + 1, kColName); };
    const QString own = inFolder("GONE.kv1");
    write(own, "samples");
    addTest(QStringLiteral("GONE"), QString(), own);
    files.mnBorrar_Click();
    EXPECT_EQ(asked, QStringList{app.lang_text(144)});
    EXPECT_FALSE(QFileInfo::exists(own)) << "its file went to the trash";
    EXPECT_EQ(removed, "GONE");

    while (chart.testcount() > 0)
        chart.RemoveTest(0);
    grid.clearTests();
    addTest(QStringLiteral("KEPT"), QStringLiteral("n"));
    paths = {inFolder("RENAMED.kv1")};
    // After Save as, NEWEST stays in row 1, unsaved. KEPT, now in row 2, carries the chosen file's
    // name and path.
    files.mnGuardarComo_Click();
    EXPECT_EQ(grid.TextMatrix(1, kColName), "NEWEST");
    EXPECT_EQ(grid.TextMatrix(1, kColMark), "n");
    EXPECT_EQ(grid.TextMatrix(2, kColName), "RENAMED");
    EXPECT_EQ(grid.TextMatrix(2, kColPath), inFolder("RENAMED.kv1"));
    EXPECT_TRUE(QFileInfo::exists(inFolder("RENAMED.kv1")));
}

// With the size limit in force, the save after Yes fails. AskSaveTests then returns false and the
// "n" mark stays, so the caller still treats the test as unsaved.
TEST_F(TestFilesTest, AFailedSaveKeepsTheTestFromBeingThrownAway)
{
    addTest(QStringLiteral("LOST"), QStringLiteral("n"), {}, 20000);
    answers = {QMessageBox::Yes};
    kv::test::FileSizeLimit limit(4096);
    EXPECT_FALSE(files.AskSaveTests(0));
    EXPECT_EQ(grid.TextMatrix(1, kColMark), "n");
}

// Delete asks language text 144. With No, the file and the row stay. With Yes, GONE.kv1 moves into
// the trash under XDG_DATA_HOME and mnQuitar runs once.
TEST_F(TestFilesTest, DeleteMovesTheTestsOwnFileToTheTrashThenRemovesTheTest)
{
    int removed = 0;
    files.hooks.mnQuitar = [&] { ++removed; };
    const QString own = inFolder("GONE.kv1");
    write(own, "samples");
    write(QDir::current().filePath("NEW1"), "not a test file");
    addTest(QStringLiteral("NEW1"), QStringLiteral("n"), QStringLiteral("NEW1"));
    addTest(QStringLiteral("GONE"), QString(), own);

    answers = {QMessageBox::No};
    files.mnBorrar_Click();
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(asked, QStringList{app.lang_text(144)});

    answers = {QMessageBox::Yes};
    files.mnBorrar_Click();
    EXPECT_FALSE(QFileInfo::exists(own));
    EXPECT_EQ(removed, 1);
    // The freedesktop trash layout keeps a trashed file's bytes under Trash/files.
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/GONE.kv1";
    EXPECT_EQ(bytesOf(trash), "samples");

    // A test that was never saved names no file: nothing is deleted.
    grid.setRow(2);
    answers = {QMessageBox::Yes};
    files.mnBorrar_Click();
    // NEW1's path is the bare name "NEW1". The same-named file in the current folder survives, yet
    // the row is still removed.
    EXPECT_TRUE(QFileInfo::exists(QDir::current().filePath("NEW1")));
    EXPECT_EQ(removed, 2);
    QFile::remove(QDir::current().filePath("NEW1"));
}

// With test_running reporting true, delete returns before any question. The file and the row stay,
// and the comment mentions "running".
TEST_F(TestFilesTest, NothingIsDeletedWhileATestRuns)
{
    int removed = 0;
    files.hooks.mnQuitar = [&] { ++removed; };
    files.hooks.test_running = [] { return true; };
    const QString own = inFolder("KEEP.kv1");
    write(own, "samples");
    addTest(QStringLiteral("KEEP"), QString(), own);
    answers = {QMessageBox::Yes};
    files.mnBorrar_Click();
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_EQ(removed, 0);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(comment.contains("running"));
}

TEST_F(TestFilesTest, SaveAsNamesTheTestAfterTheChosenFileInTheChosenFolder)
{
    const QString other = QString::fromStdString(home.root()) + "/other";
    QDir().mkpath(other);
    write(other + "/Run7.kv1", "old");
    addTest(QStringLiteral("RUN1"), QString(), inFolder("RUN1.kv1"));
    paths = {other + "/Run7.KV1"};
    files.mnGuardar_Click(); // an unchanged test: Save as
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].kind, Dialogs::Kind::SaveFile);
    EXPECT_EQ(requests[0].path, inFolder("RUN1.kv1"));
    EXPECT_EQ(requests[0].filter, "Test files (*.kv1)");
    // The dialog confirmed Run7.KV1, not the existing Run7.kv1.
    EXPECT_EQ(requests[1].text, app.lang_text(397));
    EXPECT_EQ(grid.TextMatrix(1, kColName), "Run7");
    EXPECT_EQ(app.cfg.test_folder, other + "/");
    EXPECT_EQ(bytesOf(other + "/Run7.kv1"), "old"); // No was answered

    requests.clear();
    paths = {other + "/Run7.kv1"};
    // The comma expression runs the click first and then checks that the mark was cleared.
    ASSERT_TRUE((files.mnGuardarComo_Click(), grid.TextMatrix(1, kColMark).isEmpty()));
    EXPECT_EQ(requests.size(), 1); // the dialog's own question was enough
    EXPECT_NE(bytesOf(other + "/Run7.kv1"), "old");
    EXPECT_EQ(grid.TextMatrix(1, kColPath), other + "/Run7.kv1");
}

// SetTestFolder turns a file path into its folder and adds a final slash where one is missing. An
// empty path gives the default folder under home. The caption ends in two blanks and the folder.
TEST_F(TestFilesTest, TheTestFolderIsAFolderEndingInASlashShownInTheCaption)
{
    const QString root = QString::fromStdString(home.root());
    const struct {
        QString given, folder;
    } cases[] = {
        {folder + "x.kv1", folder},
        {root + "/runs", root + "/runs/"},
        {root + "/runs/", root + "/runs/"},
        {"", QDir::homePath() + "/korvalint38-tests/"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        files.SetTestFolder(c.given);
        EXPECT_EQ(app.cfg.test_folder, c.folder);
        EXPECT_TRUE(caption.endsWith("  " + c.folder));
        EXPECT_TRUE(caption.startsWith("KORVALINT KV1/KV3/KV4/KV5. Ver date: "));
    }
    requests.clear();
    // A folder that does not exist produces one message naming it and falls back to the default
    // folder.
    files.SetTestFolder(root + "/missing");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].text.contains("missing"));
    EXPECT_EQ(app.cfg.test_folder, QDir::homePath() + "/korvalint38-tests/");

    paths = {root + "/runs"};
    // mnDir_Click takes the path the chooser returns and stores it with a final slash.
    files.mnDir_Click();
    EXPECT_EQ(app.cfg.test_folder, root + "/runs/");
}

} // namespace
} // namespace kv::testfiles::test
