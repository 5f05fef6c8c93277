// Tests and their files kept in step: opening files (open dialog, command
// line, drops), saving with the state mark of each grid row, renaming,
// deleting to the trash, the question before modified tests are thrown
// away, and the test folder shown in the main window's caption.
#pragma once

#include "mainapp/analysis/TestGrid.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common
namespace kv::channels
{
class ChannelTable;
}

namespace kv::testfiles
{

// Grid columns this part reads and writes.
constexpr int kColName = 1;
constexpr int kColPath = 34;
constexpr int kColMark = 43;

// The steps of the main window these commands call. Each may be empty.
struct TestFileHooks {
    // A new test at chart index 0 with grid row 1, filled from the settings.
    std::function<void(const QString &filename)> AddTest;
    std::function<void()> ActCoeficientesEnsayo;
    std::function<void()> ActualizaColoresEnsayos;
    std::function<void(int step)> NextVisibleChannel;
    std::function<void(bool recalculate)> ActualizaTodo;
    std::function<void()> ResetZoom;
    std::function<void()> HidePopup;
    // The removal of the current test (menu "Remove").
    std::function<void()> mnQuitar;
    std::function<bool()> test_running;
    // A status bar panel by key.
    std::function<void(const QString &key, const QString &text)> StatusText;
    std::function<void(const QString &caption)> SetCaption;
};

class TestFiles
{
public:
    TestFiles(kv::common::App &app, kv::common::Dialogs &dialogs, kv::channels::ChannelTable &table,
              kv::analysis::TestGrid &grid);

    // Saving
    struct SavePath {
        QString path;
        QString oldFile;          // a renamed test's previous file, deleted after the save
        bool overwritten = false; // an existing file is replaced with the operator's consent
    };
    // Where test `test` is saved; nothing when the save is abandoned.
    // `confirmed`: a path whose overwriting the operator already accepted.
    std::optional<SavePath> PrepareSavePath(int test, const QString &confirmed = {});
    // Saves chart test `test`; false when nothing was saved.
    bool SaveTestFile(int test);
    // The same without any question or message box, for the end of a run
    // and the trimming of the list: only the test's own writable file is
    // replaced, any other existing file makes the test take the next free
    // name. False with `error` set when nothing was saved; `error` may also
    // tell of an old file left in place.
    bool SaveTestFileUnasked(int test, QString &error);
    // Asks about every modified test (start <= 0; one that arrives during
    // the questions too) or the test of row `start` only, but never the one
    // recording; each answer acts on the test its question named, wherever
    // its row has moved. False when the operator cancelled or a save failed.
    bool AskSaveTests(int start);
    // Makes the folder of `path` the test folder and shows it in the caption.
    void SetTestFolder(const QString &path);

    // Opening
    // Opens the files of a list (the open dialog's or the command line's).
    void OpenFileList(const QStringList &files);
    // Opens one ".kv1" file; false with `error` set when it was not opened
    // (no error for a name of another kind). A file whose sample block is
    // short opens zero-filled as an unsaved test, with `error` saying what
    // it lacks.
    bool LoadTestFile(const QString &filename, QString *error);
    // A drop on the main window: the first file only.
    void DropFiles(const QStringList &files);
    // Whether a drag of these files may drop.
    static bool DragOverFiles(const QStringList &files);

    // Menu commands
    void mnAbrir_Click();
    void mnGuardar_Click();
    void mnGuardarComo_Click();
    void mnBorrar_Click();
    void mnDir_Click();

    TestFileHooks hooks;
    QWidget *owner = nullptr; // parent of the dialogs

private:
    bool save(int test, const QString &confirmed);
    // Writes the file and marks the test saved; `error` tells why nothing
    // was written, or of an old file that could not be deleted.
    bool write(int test, const SavePath &target, QString &error);
    bool clearReadOnly(const QString &path);
    // The serial of chart test `test`; 0 when there is none.
    std::uint64_t serialOf(int test) const;
    // The test the operator sees selected, made the one data calls address
    // (0 when none is loaded).
    int currentTest() const;
    // True (and the operator told) while a test runs.
    bool refusedWhileRunning(const QString &what);
    // Colours, a visible channel and the refresh without recalculation;
    // `current` (when not negative) is the test made current.
    void refresh(int current = -1);
    void status(const QString &key, const QString &text);
    void showErrors(const QStringList &errors);

    kv::common::App &app;
    kv::common::Dialogs &dialogs;
    kv::channels::ChannelTable &table;
    kv::analysis::TestGrid &grid;
};

// The open and save dialogs' filter from a language text of the form
// "Test files (*.kv1)|*.kv1".
QString dialogFilter(const QString &languageText);

} // namespace kv::testfiles
