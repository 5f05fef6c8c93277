// The seam where the composition root plugs the parts built around the main
// window into it: the test files, the run, the test grid, the gauges window,
// the auxiliary sources, the sequencer and the controller windows. Those
// parts are made after the window, from its own widgets, so the window
// reaches them through these hooks. A window without them (in tests) skips
// the step.
#pragma once

#include "mainapp/common/AppHooks.h"
#include "mainapp/common/HookList.h"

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
    std::function<void()> LoadAlarms;
    // The desktop's caches after the test-file association was rewritten.
    std::function<void()> RefreshDesktopDatabases;
    std::function<void()> IniciarOBD;
    std::function<void()> AbrirAuxiliares;
    // The weather entry's caption and status picture, again after the menus
    // were translated.
    std::function<void()> ActualizaEstadoWeather;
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
    // False when the operator cancels.
    std::function<bool(int test)> AskSaveTests;
    std::function<bool(int test)> SaveTestFile;
    // Files dropped on the window, and whether a drag of them may drop.
    std::function<void(const QStringList &files)> DropFiles;
    std::function<bool(const QStringList &files)> DragOverFiles;
    // Keys and commands
    std::function<void()> EndOfTest;
    // Before the program closes: a running or armed test ends.
    std::function<void()> EndRunForClose;
    // The close's save question answered: the close goes on, or not.
    std::function<void(bool goesOn)> CloseAnswered;
    // The close is over: the program ends.
    std::function<void()> ProgramEnds;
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
    // Draws or hides a test, with its mark in the grid.
    std::function<void(int test, bool shown)> setTestVisible;
    std::function<void()> ActualizaVentanas;
    std::function<void()> ShowPIDConfiguration;
    // The open advanced configuration window loads again (after an import).
    std::function<void()> ReloadPIDConfiguration;
    std::function<void()> ShowTools;
    // The open tools window loads again, an open histogram shows the
    // current test.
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

    kv::common::HookList hookList() const
    {
        return {KV_HOOK(grdProp_inicializar),
                KV_HOOK(WeatherRead),
                KV_HOOK(LoadSequencerSettings),
                KV_HOOK(LoadAlarms),
                KV_HOOK(RefreshDesktopDatabases),
                KV_HOOK(IniciarOBD),
                KV_HOOK(AbrirAuxiliares),
                KV_HOOK(ActualizaEstadoWeather),
                KV_HOOK(LinkTimeout),
                KV_HOOK(SetTestFolder),
                KV_HOOK(SetGridHeaders),
                KV_HOOK(NombrarCanalesOBD),
                KV_HOOK(LoadChannelListCtrl),
                KV_HOOK(ActualizaTodo),
                KV_HOOK(OpenFileList),
                KV_HOOK(ShowGaugesWindow),
                KV_HOOK(CheckAlarms),
                KV_HOOK(ShowAlarms),
                KV_HOOK(ShowLoadCell),
                KV_HOOK(CerrarOBD),
                KV_HOOK(CerrarAuxiliares),
                KV_HOOK(CerrarWeather),
                KV_HOOK(AskSaveTests),
                KV_HOOK(SaveTestFile),
                KV_HOOK(DropFiles),
                KV_HOOK(DragOverFiles),
                KV_HOOK(EndOfTest),
                KV_HOOK(EndRunForClose),
                KV_HOOK(CloseAnswered),
                KV_HOOK(ProgramEnds),
                KV_HOOK(StopSequencer),
                KV_HOOK(ButtonPressed),
                KV_HOOK(ZoomIn),
                KV_HOOK(ZoomOut),
                KV_HOOK(BrakeKeyControl),
                KV_HOOK(CycleXAxisTab),
                KV_HOOK(CutMode),
                KV_HOOK(EndCutMode),
                KV_HOOK(CortarTest),
                KV_HOOK(cmdGroupColors_Click),
                KV_HOOK(cmdManual_Click),
                KV_HOOK(cmdRanges_Click),
                KV_HOOK(ResetZoom),
                KV_HOOK(NextVisibleChannel),
                KV_HOOK(CopyChannelDecimals),
                KV_HOOK(SelectTest),
                KV_HOOK(setTestVisible),
                KV_HOOK(ActualizaVentanas),
                KV_HOOK(ShowPIDConfiguration),
                KV_HOOK(ReloadPIDConfiguration),
                KV_HOOK(ShowTools),
                KV_HOOK(RefreshTools),
                KV_HOOK(ActualizaColoresEnsayos),
                KV_HOOK(ActualizaGrid),
                KV_HOOK(grdProp_Load),
                KV_HOOK(frmComment)};
    }
};

using kv::common::runHook;

} // namespace kv::mainwindow
