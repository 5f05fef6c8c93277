// Opening test files: the open dialog, the command line and drops.
#include "TestFiles.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestFile.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/TextHelpers.h"

#include <QDir>
#include <QFileInfo>

namespace kv::testfiles
{

using kv::common::runHook;

namespace
{

// Strips one double quote from each end, as a name passed in may arrive quoted; a name without
// quotes comes back unchanged.
QString unquoted(QString name)
{
    if (name.startsWith(QLatin1Char('"')))
        name.remove(0, 1);
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    return name;
}

// Keeps everything up to and including the last slash, so "/runs/A.kv1" gives "/runs/" and a bare
// "A.kv1" gives an empty string.
QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

void TestFiles::mnAbrir_Click()
{
    // Refused while a test runs, before even the dialog is shown.
    if (refusedWhileRunning(QStringLiteral("opened")))
        return;
    runHook(hooks.HidePopup);
    // Re-applies the stored folder first, so a folder that has vanished is reported and replaced
    // by the fallback before the dialog starts in it.
    SetTestFolder(app.cfg.test_folder);
    const QStringList files = dialogs.getOpenFileNames(
        owner, app.lang_text(156), app.cfg.test_folder, dialogFilter(app.lang_text(116)));
    if (!files.isEmpty())
        OpenFileList(files);
}

void TestFiles::OpenFileList(const QStringList &list)
{
    if (list.isEmpty() || refusedWhileRunning(QStringLiteral("opened")))
        return;
    QStringList files;
    for (const QString &name : list)
        files << unquoted(name);
    // Only the first name decides the folder; an empty result from a bare name leaves the test
    // folder as it is.
    const QString folder = folderOf(files.first());
    if (app.cfg.latest_folder != 0 && !folder.isEmpty())
        SetTestFolder(folder);
    QStringList errors;
    int opened = 0;
    for (const QString &name : files) {
        // A bare name is looked for in the test folder.
        const QString path =
            QFileInfo(name).isAbsolute() ? name : QDir(app.cfg.test_folder).filePath(name);
        // The error is read whether or not the load succeeds: a file that opens can still return
        // notes on missing samples or refused spans, and these join the errors.
        QString error;
        if (LoadTestFile(path, &error))
            ++opened;
        if (!error.isEmpty())
            errors << error;
    }
    // The first file opened becomes the current test.
    refresh(opened - 1);
    showErrors(errors);
}

bool TestFiles::LoadTestFile(const QString &filename, QString *error)
{
    // Any other extension returns false and leaves the error empty, so such a name in a list is
    // skipped silently.
    if (kv::common::FileExtension(filename) != QStringLiteral(".kv1"))
        return false;
    kv::chart::KVView38 &chart = *app.chart;
    kv::analysis::TestFileSteps steps;
    // addTest creates the test through the hook and hands back grid row 1, where the new test
    // sits.
    steps.addTest = [this, &filename] {
        if (hooks.AddTest)
            hooks.AddTest(filename);
        return grid.rowCells(1);
    };
    // Writes the filled row back to grid row 1, then recomputes the test's coefficients through
    // the hook.
    steps.beforeSamples = [this](const kv::analysis::TestRow &row) {
        grid.setRowCells(1, row);
        runHook(hooks.ActCoeficientesEnsayo);
    };
    // Undoes addTest by removing chart test 0 and grid row 1, so a damaged file leaves no test
    // behind.
    steps.removeTest = [this, &chart] {
        chart.RemoveTest(0);
        grid.removeTestRow(1);
        status(QStringLiteral("tests"), kv::analysis::testsPanelText(app));
    };
    kv::analysis::TestRow row = kv::analysis::emptyTestRow();
    const kv::analysis::TestFileRead read =
        kv::analysis::ReadTestFile(app, table, filename, row, steps);
    if (!read.ok) {
        if (error)
            *error = read.error;
        return false;
    }
    QStringList notes;
    // Unsaved where the test differs from its file: the file is replaced
    // only when the operator says so.
    if (read.missingSamples > 0 || !read.refusedSpans.isEmpty())
        grid.setTextMatrix(1, kColMark, QStringLiteral("n"));
    if (read.missingSamples > 0)
        notes << QStringLiteral("%1 lacks %2 samples: they read as 0. The file stays as it "
                                "is unless you save the test.")
                     .arg(filename)
                     .arg(read.missingSamples);
    // What is done with the file comes before the list, which may be long.
    if (!read.refusedSpans.isEmpty())
        notes << QStringLiteral("%1 names spans that are not rows of its test (rows 0 to %2). "
                                "They are not taken; the file stays as it is unless you save "
                                "the test. The spans:\n%3.")
                     .arg(filename)
                     .arg(chart.count() - 1)
                     .arg(read.refusedSpans.join(QStringLiteral(",\n")));
    // Notes leave through error even though the load succeeded and true is returned.
    if (error && !notes.isEmpty())
        *error = notes.join(u'\n');
    chart.setSelKey(kv::chart::CH_POWER);
    runHook(hooks.ResetZoom);
    return true;
}

// Only the first dropped file is loaded, and its folder becomes the test folder whatever
// latest_folder says.
void TestFiles::DropFiles(const QStringList &files)
{
    if (refusedWhileRunning(QStringLiteral("dropped")))
        return;
    QStringList errors;
    if (!files.isEmpty()) {
        const QString &first = files.first();
        SetTestFolder(folderOf(first));
        QString error;
        LoadTestFile(first, &error);
        if (!error.isEmpty())
            errors << error;
    }
    refresh();
    showErrors(errors);
}

bool TestFiles::DragOverFiles(const QStringList &files)
{
    // Only the first name is checked and the match is case-sensitive, so "x.KV1" is refused; an
    // empty list is accepted.
    return files.isEmpty() || files.first().endsWith(QStringLiteral(".kv1"));
}

} // namespace kv::testfiles
