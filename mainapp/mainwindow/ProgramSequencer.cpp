// The sequencer in the program: its settings at start-up, its window from
// the menu (Ctrl+Q) and from the set-up panel's "...", the start button with
// the test type "Sequencer", Esc, the controller's emergency message, and
// what the engine shows in the status bar and the set-up panel.
#include "Program.h"

#include "MainToolbar.h"
#include "StatusPanels.h"

#include "mainapp/automation/Sequencer.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/setup/TestDataEnv.h"
#include "mainapp/setup/frmTestData.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

namespace kv::mainwindow
{

void Program::bindSequencer()
{
    frmMain &w = *window;
    // The engine drives the link and the relay state that `bindRelays` sets up.
    sequencer = std::make_unique<kv::automation::Sequencer>(app, dialogs, link, relays);
    kv::automation::Sequencer &seq = *sequencer;
    kv::automation::SequencerHooks &h = seq.hooks;
    h.StatusPanelText = [&w](const QString &text) { w.estado->setText(QStringLiteral("sequencer"), text); };
    h.StatusPanelVisible = [&w](bool visible) {
        w.estado->setPanelVisible(QStringLiteral("sequencer"), visible);
    };
    // The panel exists only while the gauges frame holds it, so without it nothing happens. Empty
    // text keeps the label's last text, while the status box is still recoloured: green while
    // running, black otherwise.
    h.TestDataStatus = [this](const QString &text, bool running) {
        kv::setup::frmTestData *panel = testDataPanel();
        if (!panel)
            return;
        if (!text.isEmpty())
            panel->lblSequencer->setText(text);
        panel->lblSequencerStatus->setAutoFillBackground(true);
        panel->lblSequencerStatus->setStyleSheet(running ? QStringLiteral("background:#00AA00;")
                                                         : QStringLiteral("background:#000000;"));
    };
    // The file name is kept in the set-up state even when no panel is open, and a panel that is
    // open shows it at once.
    h.ScriptFileChanged = [this](const QString &file) {
        testData->state.seq_file_name = file;
        if (kv::setup::frmTestData *panel = testDataPanel())
            panel->lblSequencerFile->setText(file);
    };
    h.ShowPopup = [&w](const QString &text) { w.ShowPopup(text); };
    h.StatusComment = [&w](const QString &text) {
        w.estado->setText(QStringLiteral("comment"), text);
    };
    h.TakeBackComment = [&w](const QString &text) {
        w.estado->takeBack(QStringLiteral("comment"), text);
    };
    h.ReportLater = [this](const QString &text, const QString &title) { warnLater(text, title); };
    h.StartOfTest = [this] { run->StartOfTest(); };
    h.SetLinkState = [this] { linkMachine.SetLinkState(2); };
    h.SequenceEnded = [this] { run->SequenceEnded(); };
    h.CloseLiveWindow = [this] { gauges->CloseGaugesWindow(); };
    h.ShowPIDConfiguration = [&w] { runHook(w.hooks.ShowPIDConfiguration); };
    // Triggering the menu entry opens the monitor the way the menu does: it opens at most one
    // window and brings an open one forward. This works only once `bindPidMonitor` has connected
    // the entry.
    h.ShowPIDMonitor = [&w] { w.menus.mnPIDmonitor->trigger(); };
    h.MainWindow = [&w]() -> QWidget * { return &w; };
    h.ToolbarIcon = [](const QString &key) { return ToolbarIcon(key); };

    // Both the main window and the run control can stop the engine, for example when a run ends or
    // the program closes.
    w.hooks.LoadSequencerSettings = [&seq] { seq.LoadSequencerSettings(); };
    w.hooks.StopSequencer = [&seq] { seq.StopSequencer(); };
    run->hooks.StopSequencer = [&seq] { seq.StopSequencer(); };
    run->hooks.StartSequencer = [&seq](int mode) { seq.StartSequencer(mode); };
    link.hooks.SeqEmergencyStop = [&seq] { seq.SeqEmergencyStop(); };
    // The set-up panel's "..." button and the menu entry share this one call.
    const auto showWindow = [&seq] { seq.showWindow(); };
    testData->hooks.ShowSequencer = showWindow;
    w.menus.mnSequencer->setEnabled(true);
    QObject::connect(w.menus.mnSequencer, &QAction::triggered, &w, showWindow);
}

} // namespace kv::mainwindow
