// Opening test files: lists, drops, damaged files and old files.
#include "TestFilesFixture.h"

#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/common/tests/SmallScreenBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>

#include <cstring>

namespace kv::testfiles::test
{
namespace
{

using namespace kv::chart;

// Adds helpers that leave saved files in the test folder and read back what was shown to the
// operator.
class OpeningTest : public TestFilesTest
{
protected:
    // Saves a test of that name and length, then forgets it.
    QString savedTest(const QString &name, int samples)
    {
        // Marked "n" as new; with no file of that name yet, the save asks nothing.
        addTest(name, QStringLiteral("n"), {}, samples);
        EXPECT_TRUE(files.SaveTestFile(0));
        // Clears chart, grid and the records, so the next open starts from nothing and its
        // messages stand alone.
        forgetTests();
        return inFolder(name + ".kv1");
    }
    void forgetTests()
    {
        while (chart.testcount() > 0)
            chart.RemoveTest(0);
        grid.clearTests();
        asked.clear();
        requests.clear();
    }
    // The messages shown after the command returned.
    QStringList shownLater()
    {
        // Messages from an open are delivered by the event loop, so events are pumped here before
        // the requests are read as "title|text".
        QCoreApplication::processEvents();
        QStringList shown;
        for (const auto &r : requests)
            shown << r.title + "|" + r.text;
        return shown;
    }
};

TEST_F(OpeningTest, AListOpensInItsOrderAndTheLastRowBecomesCurrent)
{
    const QString a = savedTest("A", 30), b = savedTest("B", 40);
    int refreshed = 0;
    files.hooks.ActualizaTodo = [&](bool recalculate) { refreshed += recalculate ? 100 : 1; };
    // "notes.txt" is skipped for its extension without any error.
    files.OpenFileList({a, "notes.txt", b});
    ASSERT_EQ(chart.testcount(), 2);
    // Each load takes grid row 1, so B, opened last, sits above A.
    EXPECT_EQ(grid.TextMatrix(1, kColName), "B");
    EXPECT_EQ(grid.TextMatrix(2, kColName), "A");
    EXPECT_EQ(grid.TextMatrix(2, kColPath), a);
    EXPECT_EQ(grid.TextMatrix(1, kColMark), ""); // loaded: counts as saved
    // With two opened, refresh(opened - 1) picks test 1, grid row 2, which is A.
    EXPECT_EQ(grid.Row(), 2);
    // The hook adds 100 per recalculating call and 1 per plain one, so 1 means a single refresh
    // without recalculation.
    EXPECT_EQ(refreshed, 1);
    // The same curve as saved.
    chart.setTestsel(1);
    const std::int16_t engine = chart.FindCh(49);
    EXPECT_EQ(chart.Info(engine, chcount).toInt(), 30);
    // Channel 49 at its last sample, 29, holds 49 * 100 + 29.
    EXPECT_FLOAT_EQ(chart.DataMatrix(29, engine), 4929.0f);
    EXPECT_TRUE(shownLater().isEmpty());
}

TEST_F(OpeningTest, ADamagedFileCreatesNothingAndSaysWhatIsWrong)
{
    const QString good = savedTest("GOOD", 20);
    write(inFolder("NEGATIVE.kv1"),
          "version=3.8\r\nchannel_info=0 30|R|rpm| 1| 1| 50|-4|| 0|\r\n#");
    write(inFolder("NOHASH.kv1"), "version=3.8\r\n");
    files.OpenFileList(
        {inFolder("NEGATIVE.kv1"), good, inFolder("NOHASH.kv1"), inFolder("NONE.kv1")});
    // Only GOOD loads; the three failures add nothing, leaving the grid at its header row plus
    // one.
    ASSERT_EQ(chart.testcount(), 1);
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, kColName), "GOOD");
    const QStringList shown = shownLater();
    // All three errors arrive together in one "Reading file" message.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Reading file|"));
    EXPECT_TRUE(shown[0].contains("NEGATIVE.kv1 is damaged: channel 48 announces -4 samples"))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("NOHASH.kv1 is damaged: it holds no sample block"));
    EXPECT_TRUE(shown[0].contains("NONE.kv1 cannot be opened"));
}

TEST_F(OpeningTest, ATruncatedFileOpensZeroFilledAndIsReplacedOnlyWhenTheOperatorSaysSo)
{
    const QString good = savedTest("CUT", 20);
    QByteArray bytes = bytesOf(good);
    bytes.chop(10); // two samples and a half of the engine channel
    write(good, bytes);
    files.OpenFileList({good});
    ASSERT_EQ(chart.testcount(), 1);
    chart.setTestsel(0);
    const std::int16_t engine = chart.FindCh(49);
    // Of 20 samples, 2.5 are cut from the end: sample 16 keeps 4916 and samples 17 to 19 read as
    // 0, which the note counts as 3.
    EXPECT_FLOAT_EQ(chart.DataMatrix(16, engine), 4916.0f);
    EXPECT_FLOAT_EQ(chart.DataMatrix(17, engine), 0.0f);
    EXPECT_FLOAT_EQ(chart.DataMatrix(19, engine), 0.0f);
    EXPECT_TRUE(asked.isEmpty()) << "told after the command, not inside it";
    const QStringList shown = shownLater();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(good + " lacks 3 samples")) << shown[0].toStdString();

    // Unsaved: a save asks before it replaces the file, and No keeps it.
    EXPECT_EQ(grid.TextMatrix(1, kColMark), "n");
    asked.clear();
    // The file exists and the mark is "n", so the save asks question 397; the handler answers No
    // and the bytes stay.
    EXPECT_FALSE(files.SaveTestFile(0));
    EXPECT_EQ(asked, QStringList{app.lang_text(397)});
    EXPECT_EQ(bytesOf(good), bytes);
    // Saving without a question takes another name.
    QString error;
    // No question is asked; since the file is not the test's own, the test is written under the
    // next free name, CUT_2.
    ASSERT_TRUE(files.SaveTestFileUnasked(0, error)) << error.toStdString();
    EXPECT_EQ(bytesOf(good), bytes);
    EXPECT_TRUE(QFileInfo::exists(inFolder("CUT_2.kv1")));
}

// A span line beyond the test's rows opens the test without it, says so, and
// leaves the file as it is unless the operator has it replaced.
TEST_F(OpeningTest, ASpanBeyondTheRowsIsNamedAndTheFileKept)
{
    const QString spans = savedTest("SPANS", 20);
    QByteArray bytes = bytesOf(spans);
    // The span 20-20 lies past the last row, 19.
    bytes.replace("\r\nrecalculable=", "\r\nstep_rows=20-20\r\nrecalculable=");
    write(spans, bytes);
    files.OpenFileList({spans});
    ASSERT_EQ(chart.testcount(), 1);
    chart.setTestsel(0);
    EXPECT_TRUE(chart.model().ResolveTest().stepRows.empty());
    const QStringList shown = shownLater();
    ASSERT_EQ(shown.size(), 1);
    // The message gets 19 from chart.count() - 1 for a test of 20 samples.
    EXPECT_TRUE(shown[0].endsWith(spans + " names spans that are not rows of its test (rows 0 "
                                          "to 19). They are not taken; the file stays as it is "
                                          "unless you save the test. The spans:\n"
                                          "step_rows=20-20."))
        << shown[0].toStdString();
    EXPECT_EQ(grid.TextMatrix(1, kColMark), "n");
    asked.clear();
    EXPECT_FALSE(files.SaveTestFile(0));
    EXPECT_EQ(asked, QStringList{app.lang_text(397)});
    EXPECT_EQ(bytesOf(spans), bytes);
}

// A file naming hundreds of spans beyond its rows: the box names the first of
// them, lists them all under its detail and fits a 1024 x 768 screen.
TEST_F(OpeningTest, AFileOfManySpansBeyondItsRowsIsNamedInABoxThatFitsTheScreen)
{
    const QString spans = savedTest("MANY", 20);
    QByteArray bytes = bytesOf(spans);
    QByteArrayList pairs;
    // 300 pairs from 100-110 upward in steps of 20; the last, at n = 299, is 6080-6090, which the
    // detail must hold.
    for (int n = 0; n < 300; ++n)
        pairs << QByteArray::number(100 + 20 * n) + '-' + QByteArray::number(110 + 20 * n);
    bytes.replace("\r\nrecalculable=", "\r\nnoise_rows=" + pairs.join('|') + "\r\nrecalculable=");
    write(spans, bytes);
    // With no handler the real message box shows, and the modal helper answers it.
    dialogs.setHandler({}); // the real box
    bool looked = false;
    kv::common::test::answerNextModal([&](QWidget *modal) {
        // The box is closed however the checks end.
        const auto close = qScopeGuard([modal] { modal->close(); });
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        looked = true;
        EXPECT_EQ(box->windowTitle(), "Reading file");
        // What is done with the file shows before the list, which runs on
        // under the detail.
        EXPECT_TRUE(box->text().startsWith(
            spans + " names spans that are not rows of its test (rows 0 to 19). They are not "
                    "taken; the file stays as it is unless you save the test. The spans:\n"))
            << box->text().toStdString();
        EXPECT_TRUE(box->detailedText().contains("noise_rows=6080-6090."));
        kv::common::test::expectFitsASmallScreen(*box, "many-spans-beyond-the-rows");
    });
    files.OpenFileList({spans});
    QCoreApplication::processEvents(); // the box comes after the command
    EXPECT_TRUE(looked);
    ASSERT_EQ(chart.testcount(), 1);
    chart.setTestsel(0);
    EXPECT_TRUE(chart.model().ResolveTest().writtenRows.empty());
    EXPECT_EQ(bytesOf(spans), bytes);
}

TEST_F(OpeningTest, TheFirstFilesFolderBecomesTheTestFolderWhenTheSettingSaysSo)
{
    const QString a = savedTest("A", 20);
    const QString other = QString::fromStdString(home.root()) + "/other/";
    QDir().mkpath(other);
    QFile::copy(a, other + "C.kv1");

    // With latest_folder 0 the opened file's folder is not taken, even though the name came
    // quoted.
    app.cfg.latest_folder = 0;
    files.OpenFileList({"\"" + other + "C.kv1\""});
    EXPECT_EQ(app.cfg.test_folder, folder);
    // A bare name is looked for in the test folder.
    files.OpenFileList({"A.kv1"});
    // Found, since A.kv1 lies in the test folder.
    EXPECT_EQ(chart.testcount(), 2);

    app.cfg.latest_folder = 1;
    // With latest_folder 1 the first file's folder is taken and the caption ends with it.
    files.OpenFileList({other + "C.kv1"});
    EXPECT_EQ(app.cfg.test_folder, other);
    EXPECT_TRUE(caption.endsWith(other));
}

TEST_F(OpeningTest, OldIntegerFilesAndOlderKeysOpen)
{
    // Six 16-bit samples appended raw after the "#" that opens the sample block.
    const std::int16_t samples[] = {10, -20, 30, 1, 2, 3};
    QByteArray bytes = "KORVALINT-V2.1 date 01-jan-2004 (2.1.0.0)\r\ndiametro=330\r\n"
                       "relacion=2\r\ncanales=01\r\nlongitud=3\r\nVERSION=2.5\r\ntemperatura=18\r\n"
                       "cilindrada=\r\ncommentss=old run\r\n#";
    bytes.append(reinterpret_cast<const char *>(samples), sizeof samples);
    write(inFolder("OLD.kv1"), bytes);
    files.OpenFileList({inFolder("OLD.kv1")});
    ASSERT_EQ(chart.testcount(), 1);
    EXPECT_EQ(grid.TextMatrix(1, kColName), "OLD");
    EXPECT_EQ(grid.TextMatrix(1, 14), "18");
    EXPECT_EQ(grid.TextMatrix(1, 22), "old run");
    EXPECT_EQ(grid.TextMatrix(1, 7), "0");
    EXPECT_EQ(grid.TextMatrix(1, 30), " 1.07");
    EXPECT_EQ(grid.TextMatrix(1, 36), "2.1.0.0");
    EXPECT_EQ(chart.Test(TD_Name).toString(), "OLD");
    chart.setTestsel(0);
    // Channel 0's load factor is 0.5, so the stored -20 reads as -10, while channel 49's third
    // sample keeps its 3.
    EXPECT_FLOAT_EQ(chart.Info(0, chloadfactor).toFloat(), 0.5f);
    EXPECT_FLOAT_EQ(chart.DataMatrix(1, chart.FindCh(48)), -10.0f);
    EXPECT_FLOAT_EQ(chart.DataMatrix(2, chart.FindCh(49)), 3.0f); // its own load factor 1
}

TEST_F(OpeningTest, ADropOpensTheFirstFileAndMakesItsFolderTheTestFolder)
{
    const QString a = savedTest("A", 20), b = savedTest("B", 20);
    app.cfg.latest_folder = 0;
    // Moves the test folder away first, so that the drop's effect on it shows.
    files.SetTestFolder(QString::fromStdString(home.root()));
    files.DropFiles({a, b});
    // Only A, the first dropped file, loads.
    EXPECT_EQ(chart.testcount(), 1);
    EXPECT_EQ(grid.TextMatrix(1, kColName), "A");
    EXPECT_EQ(app.cfg.test_folder, folder);

    EXPECT_TRUE(TestFiles::DragOverFiles({a, "x.txt"}));
    // Refused because the extension check is case-sensitive.
    EXPECT_FALSE(TestFiles::DragOverFiles({"/runs/x.KV1"}));
    // The first name decides, even with a test file later in the list.
    EXPECT_FALSE(TestFiles::DragOverFiles({"/runs/x.txt", a}));
}

TEST_F(OpeningTest, NothingOpensOrDropsWhileATestRuns)
{
    const QString a = savedTest("A", 20);
    // Each command checks this hook before doing anything.
    files.hooks.test_running = [] { return true; };
    paths = {a};
    files.mnAbrir_Click();
    files.OpenFileList({a});
    files.DropFiles({a});
    EXPECT_EQ(chart.testcount(), 0);
    EXPECT_TRUE(requests.isEmpty()); // not even the open dialog
    EXPECT_TRUE(comment.contains("running"));
}

TEST_F(OpeningTest, TheOpenDialogStartsInTheTestFolder)
{
    const QString a = savedTest("A", 20);
    paths = {a};
    files.mnAbrir_Click();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests[0].kind, Dialogs::Kind::OpenFiles);
    EXPECT_EQ(requests[0].path, folder);
    EXPECT_EQ(requests[0].title, app.lang_text(156));
    EXPECT_EQ(chart.testcount(), 1);

    // An empty paths list makes the dialog report a cancel, so nothing more opens.
    paths.clear(); // cancelled
    files.mnAbrir_Click();
    EXPECT_EQ(chart.testcount(), 1);
}

} // namespace
} // namespace kv::testfiles::test
