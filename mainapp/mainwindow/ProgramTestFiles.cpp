// Test files in the program: the File menu's Open, Save, Save as and Change
// folder, the Test menu's Delete, their toolbar buttons, files dropped on
// the window, the command line, the save after a run and the question
// before modified tests are dropped; the test folder in the caption.
#include "Program.h"
#include "StatusPanels.h"

#include "mainapp/analysis/TestRecalc.h"
#include "mainapp/testfiles/TestFiles.h"

#include <QAction>
#include <QLabel>

namespace kv::mainwindow
{

void Program::bindTestFiles()
{
    frmMain &w = *window;
    // The file handler works on the window's tests and channels, so it must be built after the
    // window.
    testFiles = std::make_unique<kv::testfiles::TestFiles>(app, dialogs, channels, w.tests);
    kv::testfiles::TestFiles &files = *testFiles;
    // `owner` is the parent window for the handler's dialogs.
    files.owner = &w;
    kv::testfiles::TestFileHooks &h = files.hooks;
    h.AddTest = [&w](const QString &f) { kv::analysis::AddTest(w.testContext, f); };
    h.ActCoeficientesEnsayo = [&w] { kv::analysis::ActCoeficientesEnsayo(w.testContext); };
    h.ActualizaColoresEnsayos = [&w] { runHook(w.hooks.ActualizaColoresEnsayos); };
    h.NextVisibleChannel = [&w](int step) {
        if (w.hooks.NextVisibleChannel)
            w.hooks.NextVisibleChannel(step);
    };
    h.ActualizaTodo = [&w](bool recalculate) {
        if (w.hooks.ActualizaTodo)
            w.hooks.ActualizaTodo(recalculate);
    };
    h.ResetZoom = [&w] { runHook(w.hooks.ResetZoom); };
    h.HidePopup = [&w] { w.lblPopup->hide(); };
    // The removal runs only while its entry is enabled, so it follows the same rules as the menu,
    // for example staying off while a test records.
    h.mnQuitar = [&w] {
        if (w.menus.mnQuitar->isEnabled())
            w.menus.mnQuitar->trigger();
    };
    // This is read at each call, so saves and opens see whether a run is under way at that moment.
    h.test_running = [this] { return link.state.run.test_running; };
    h.StatusText = [&w](const QString &key, const QString &text) { w.estado->setText(key, text); };
    h.SetCaption = [&w](const QString &caption) { w.setWindowTitle(caption); };

    MainHooks &m = w.hooks;
    // The folder is read from the settings when the hook fires, so a folder changed in the
    // settings is picked up.
    m.SetTestFolder = [this] { testFiles->SetTestFolder(app.cfg.test_folder); };
    m.OpenFileList = [&files](const QStringList &list) { files.OpenFileList(list); };
    m.SaveTestFile = [&files](int test) { return files.SaveTestFile(test); };
    m.AskSaveTests = [&files](int start) { return files.AskSaveTests(start); };
    m.DropFiles = [&files](const QStringList &list) { files.DropFiles(list); };
    // The drag check is static and needs no file handler, so it works before any file is open.
    m.DragOverFiles = [](const QStringList &list) {
        return kv::testfiles::TestFiles::DragOverFiles(list);
    };

    // These are member-function pointers, so each command runs on the one `files` object.
    const std::pair<QAction *, void (kv::testfiles::TestFiles::*)()> commands[] = {
        {w.menus.mnAbrir, &kv::testfiles::TestFiles::mnAbrir_Click},
        {w.menus.mnGuardar, &kv::testfiles::TestFiles::mnGuardar_Click},
        {w.menus.mnGuardarComo, &kv::testfiles::TestFiles::mnGuardarComo_Click},
        {w.menus.mnDir, &kv::testfiles::TestFiles::mnDir_Click},
        {w.menus.mnBorrar, &kv::testfiles::TestFiles::mnBorrar_Click},
    };
    // The member pointer is copied through an init-capture, for the same C++17 reason as in
    // `wireCommands`.
    for (const auto &[entry, command] : commands) {
        entry->setEnabled(true);
        QObject::connect(entry, &QAction::triggered, &w,
                         [&files, command = command] { (files.*command)(); });
    }
}

} // namespace kv::mainwindow
