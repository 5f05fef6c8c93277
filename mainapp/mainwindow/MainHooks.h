// Where the main window reaches parts of the program that plug into it: the
// test files, the run, the gauges window, the auxiliary sources, the
// sequencer and the controller windows. An empty hook means that part is not
// in this program yet: the step is skipped and its menu entry stays disabled.
#pragma once

#include "mainapp/common/AppHooks.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kv::mainwindow
{

struct MainHooks {
    // Start-up
    std::function<void()> grdProp_inicializar;
    std::function<void()> WeatherRead;
    std::function<void()> LoadSequencerSettings;
    std::function<void(const QString &message)> ProcessDeviceMessage;
    std::function<void()> LoadAlarms;
    // The desktop's caches after the test-file association was rewritten.
    std::function<void()> RefreshDesktopDatabases;
    std::function<void()> IniciarOBD;
    std::function<void()> AbrirAuxiliares;
    std::function<void()> LinkTimeout;
    std::function<void()> SetTestFolder;
    std::function<void()> SetGridHeaders;
    std::function<void()> NombrarCanalesOBD;
    std::function<void()> LoadChannelListCtrl;
    std::function<void(bool recalculate)> ActualizaTodo;
    std::function<void(const QStringList &files)> OpenFileList;
    std::function<void()> ShowGaugesWindow;
    // The run timer's alarm pass at the end of each tick.
    std::function<void()> CheckAlarms;
    // The alarm editor (menu entry and toolbar button "alarms").
    std::function<void()> ShowAlarms;
    // The load-cell wizard (menu entry and toolbar button "loadcell").
    std::function<void()> ShowLoadCell;
    // Shut-down
    std::function<void()> CerrarOBD;
    std::function<void()> CerrarAuxiliares;
    std::function<void()> CerrarWeather;
    std::function<void()> SaveChannels;
    // False when the operator cancels.
    std::function<bool(int test)> AskSaveTests;
    std::function<bool(int test)> SaveTestFile;
    // Files dropped on the window, and whether a drag of them may drop.
    std::function<void(const QStringList &files)> DropFiles;
    std::function<bool(const QStringList &files)> DragOverFiles;
    // Keys and commands
    std::function<bool()> test_running;
    std::function<bool()> seq_running;
    std::function<void()> EndOfTest;
    std::function<void()> StopSequencer;
    std::function<void(int source)> ButtonPressed;
    std::function<void()> ZoomIn;
    std::function<void()> ZoomOut;
    std::function<void(int &keyCode)> BrakeKeyControl;
    std::function<void(int keyCode, int shift)> CycleXAxisTab;
    // The chart's cut mode (toolbar button "cortar") and the cut itself.
    std::function<void()> CutMode;
    std::function<void()> EndCutMode;
    std::function<void()> CortarTest;
    std::function<void()> cmdGroupColors_Click;
    std::function<void()> cmdManual_Click, cmdRanges_Click;
    std::function<void()> ResetZoom;
    std::function<void(int step)> NextVisibleChannel;
    std::function<void()> CopyChannelDecimals;
    // The current test and what shows it.
    std::function<void(int test)> SelectTest;
    std::function<void()> ActualizaVentanas;
    std::function<void()> ShowPIDConfiguration;
    // The open advanced configuration window loads again (after an import).
    std::function<void()> ReloadPIDConfiguration;
    std::function<void()> ShowTools;
    // The tools window loads again while it is open.
    std::function<void()> RefreshTools;
    // After the configuration dialog: the loaded tests' colours and the test
    // properties panel.
    std::function<void()> ActualizaColoresEnsayos;
    // The computed cells of every test row, from the chart.
    std::function<void()> ActualizaGrid;
    std::function<void()> grdProp_Load;
    // The comments window over a comment with real line breaks; false when
    // the operator cancels.
    std::function<bool(QString &txtRetorno)> frmComment;
};

using kv::common::runHook;

} // namespace kv::mainwindow
