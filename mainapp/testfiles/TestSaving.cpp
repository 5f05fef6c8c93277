// Saving tests: where each goes, the state mark of its grid row, renames,
// the question before modified tests are dropped, and deleting a file.
#include "TestFiles.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestFile.h"
#include "mainapp/analysis/TestFileName.h"
#include "mainapp/analysis/TestName.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/common/ShellServices.h"
#include "mainapp/common/TextHelpers.h"

#include <QFile>
#include <QFileInfo>

namespace kv::testfiles
{

namespace
{

const QString kWritingFile = QStringLiteral("Writing file");

bool sameFile(const QString &a, const QString &b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// A path the program may delete: a test file named by its whole path.
bool isTestFilePath(const QString &path)
{
    return QFileInfo(path).isAbsolute() &&
           kv::common::FileExtension(path) == QStringLiteral(".kv1");
}

bool isNewOrRenamed(const QString &mark)
{
    return mark == QStringLiteral("n") || mark == QStringLiteral("r");
}

bool isWritable(const QString &path)
{
    return (QFile::permissions(path) & QFileDevice::WriteOwner) != 0;
}

} // namespace

bool TestFiles::clearReadOnly(const QString &path)
{
    if (isWritable(path))
        return true;
    const QFile::Permissions permissions = QFile::permissions(path);
    if (!dialogs.question(app.lang_text(178), {}, owner))
        return false;
    if (QFile::setPermissions(path, permissions | QFileDevice::WriteOwner))
        return true;
    dialogs.warning(app.lang_text(179), {}, owner);
    return false;
}

std::optional<TestFiles::SavePath> TestFiles::PrepareSavePath(int test, const QString &confirmed)
{
    const int r = test + 1;
    const QString old = grid.TextMatrix(r, kColPath);
    const QString mark = grid.TextMatrix(r, kColMark);
    const QString name = grid.TextMatrix(r, kColName);
    const std::optional<QString> path = kv::analysis::TestFilePath(app.cfg.test_folder, name);
    if (!path) {
        dialogs.warning(
            QStringLiteral("\"%1\" cannot be the name of a file in the test folder.").arg(name),
            kWritingFile, owner);
        return std::nullopt;
    }
    SavePath out{*path, {}, false};
    if (QFileInfo::exists(*path)) {
        // Only the test's own file is replaced without the question.
        if (isNewOrRenamed(mark) || !sameFile(old, *path)) {
            if (!sameFile(confirmed, *path) && !dialogs.question(app.lang_text(397), {}, owner))
                return std::nullopt;
            out.overwritten = true;
        }
        if (!clearReadOnly(*path))
            return std::nullopt;
    }
    if (mark == QStringLiteral("r") && isTestFilePath(old) && QFileInfo::exists(old) &&
        !sameFile(old, *path)) {
        if (!clearReadOnly(old))
            return std::nullopt;
        out.oldFile = old;
    }
    return out;
}

bool TestFiles::SaveTestFile(int test)
{
    return save(test, {});
}

bool TestFiles::save(int test, const QString &confirmed)
{
    if (test < 0 || test >= app.chart->testcount())
        return false;
    // The questions on the way may let a run move the test to another row.
    const std::uint64_t serial = serialOf(test);
    const std::optional<SavePath> target = PrepareSavePath(test, confirmed);
    if (!target)
        return false;
    test = app.chart->model().indexOfSerial(serial);
    if (test < 0)
        return false;
    QString error;
    const bool written = write(test, *target, error);
    if (!error.isEmpty())
        dialogs.warning(error, kWritingFile, owner);
    if (written)
        status(QStringLiteral("comment"), app.lang_text(target->overwritten ? 399 : 232));
    return written;
}

bool TestFiles::write(int test, const SavePath &target, QString &error)
{
    const int r = test + 1;
    if (!kv::analysis::WriteTestFile(app, table, grid.rowCells(r), static_cast<std::int16_t>(test),
                                     target.path, &error))
        return false;
    grid.setTextMatrix(r, kColPath, target.path);
    grid.setTextMatrix(r, kColMark, QString());
    // The new file is in place: only now the old one goes.
    if (!target.oldFile.isEmpty() && !QFile::remove(target.oldFile))
        error = QStringLiteral("The test was saved as %1, but its old file %2 could not be "
                               "deleted.")
                    .arg(target.path, target.oldFile);
    return true;
}

bool TestFiles::SaveTestFileUnasked(int test, QString &error)
{
    if (test < 0 || test >= app.chart->testcount())
        return false;
    const int r = test + 1;
    const QString old = grid.TextMatrix(r, kColPath);
    const QString mark = grid.TextMatrix(r, kColMark);
    QString name = grid.TextMatrix(r, kColName);
    const QString &folder = app.cfg.test_folder;
    std::optional<QString> path = kv::analysis::TestFilePath(folder, name);
    if (!path) {
        error = QStringLiteral("%1 was not saved: \"%1\" cannot be the name of a file in the "
                               "test folder.")
                    .arg(name);
        return false;
    }
    // Only the test's own writable file is replaced; any other takes the
    // next free name.
    const bool ownFile = !isNewOrRenamed(mark) && sameFile(old, *path) && isWritable(*path);
    if (QFileInfo::exists(*path) && !ownFile) {
        name = *kv::analysis::FreeTestName(folder, name);
        path = kv::analysis::TestFilePath(folder, name);
    }
    SavePath target{*path, {}, false};
    // A renamed test's old file goes only when that needs no question.
    if (mark == QStringLiteral("r") && isTestFilePath(old) && QFileInfo::exists(old) &&
        !sameFile(old, *path) && isWritable(old))
        target.oldFile = old;
    if (!write(test, target, error)) {
        error = QStringLiteral("%1 was not saved: %2").arg(grid.TextMatrix(r, kColName), error);
        return false;
    }
    if (name == grid.TextMatrix(r, kColName)) {
        status(QStringLiteral("comment"), app.lang_text(232));
        return true;
    }
    kv::analysis::SetTestName(*app.chart, grid, test, name);
    status(QStringLiteral("comment"), QStringLiteral("Saved as %1").arg(name));
    return true;
}

bool TestFiles::AskSaveTests(int start)
{
    // Each test is held by its serial: a run that starts during a question
    // moves the rows, and its test is asked about too.
    const std::uint64_t only = start > 0 ? serialOf(start - 1) : 0;
    if (start > 0 && only == 0)
        return true;
    QList<std::uint64_t> asked;
    const auto nextToAsk = [&]() -> std::uint64_t {
        for (int t = 0; t < app.chart->testcount(); ++t) {
            const std::uint64_t serial = serialOf(t);
            const bool recording = t == 0 && hooks.test_running && hooks.test_running();
            if ((only == 0 || serial == only) && !asked.contains(serial) && !recording &&
                !grid.TextMatrix(t + 1, kColMark).isEmpty())
                return serial;
        }
        return 0;
    };
    while (const std::uint64_t serial = nextToAsk()) {
        asked << serial;
        const QString name =
            grid.TextMatrix(app.chart->model().indexOfSerial(serial) + 1, kColName);
        QString text = app.lang_text(234);
        text.replace(QLatin1Char('%'), name);
        const QMessageBox::StandardButton answer = dialogs.questionYesNoCancel(text, {}, owner);
        if (answer == QMessageBox::Cancel)
            return false;
        const int test = app.chart->model().indexOfSerial(serial);
        if (answer != QMessageBox::Yes || test < 0)
            continue;
        // A test whose save failed (or whose overwrite was declined) is not
        // thrown away, and the operator is told.
        if (!SaveTestFile(test)) {
            status(QStringLiteral("comment"), QStringLiteral("%1 is not saved.").arg(name));
            return false;
        }
    }
    return true;
}

void TestFiles::mnGuardar_Click()
{
    if (app.chart->testcount() == 0)
        return;
    const int test = currentTest();
    app.chart->setTestsel(static_cast<std::int16_t>(test));
    if (grid.TextMatrix(test + 1, kColMark).isEmpty())
        mnGuardarComo_Click(); // an unchanged test is saved under a new name
    else
        SaveTestFile(test);
}

void TestFiles::mnGuardarComo_Click()
{
    if (app.chart->testcount() == 0)
        return;
    const int shown = currentTest();
    grid.setRow(shown + 1);
    grid.setCol(kColName);
    const QString suggested =
        kv::analysis::TestFilePath(app.cfg.test_folder, grid.TextMatrix(shown + 1, kColName))
            .value_or(app.cfg.test_folder);
    const std::uint64_t serial = serialOf(shown);
    const QString chosen = dialogs.getSaveFileName(owner, app.lang_text(149), suggested,
                                                   dialogFilter(app.lang_text(116)));
    QString title = QFileInfo(chosen).fileName();
    const int test = app.chart->model().indexOfSerial(serial);
    if (chosen.isEmpty() || title.isEmpty() || test < 0)
        return;
    const int r = test + 1;
    if (title.endsWith(QStringLiteral(".kv1"), Qt::CaseInsensitive))
        title.chop(4);
    kv::analysis::SetTestName(*app.chart, grid, test, title);
    grid.setTextMatrix(r, kColPath, QString()); // no previous file any more
    SetTestFolder(QFileInfo(chosen).absolutePath());
    save(test, chosen);
    // Every reader shows the new name: the status bar and the open windows too.
    if (hooks.ActualizaTodo)
        hooks.ActualizaTodo(false);
}

void TestFiles::mnBorrar_Click()
{
    if (app.chart->testcount() == 0 || refusedWhileRunning(QStringLiteral("deleted")))
        return;
    const std::uint64_t serial = serialOf(currentTest());
    if (!dialogs.question(app.lang_text(144), {}, owner))
        return;
    const int test = app.chart->model().indexOfSerial(serial);
    if (test < 0 || refusedWhileRunning(QStringLiteral("deleted")))
        return;
    kv::analysis::MakeCurrentTest(*app.chart, test); // the test the removal takes
    // Failures are ignored: the test is removed all the same.
    const QString file = grid.TextMatrix(test + 1, kColPath);
    if (isTestFilePath(file))
        kv::common::MoveToTrash(file);
    kv::common::runHook(hooks.mnQuitar);
}

} // namespace kv::testfiles
