// The program's objects for one run: its state, its dialogs, the channel
// table, the controller's device link with its state machine and relays,
// the main window and the gauges windows, bound to one another.
#pragma once

#include "BenchNote.h"
#include "SimulatedBench.h"
#include "frmMain.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Dialogs.h"
#include "mainapp/config/ConfigHooks.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/devicelink/LinkMachine.h"
#include "mainapp/devicelink/OBDBridge.h"
#include "mainapp/devicelink/Relays.h"

#include <memory>

namespace kv::gaugewin
{
class GaugesWindows;
}
namespace kv::setup
{
struct TestDataEnv;
class frmTestData;
} // namespace kv::setup

namespace kv::testfiles
{
class TestFiles;
}
namespace kv::automation
{
class Automation;
class Sequencer;
} // namespace kv::automation
namespace kv::run
{
class RunControl;
}
namespace kv::postrun
{
struct ExportEnv;
struct EditEnv;
} // namespace kv::postrun
namespace kv::mainwindow
{
struct BenchTools;
struct AuxSources;
struct ObdParts;
}

namespace kv::mainwindow
{

class Program
{
public:
    // `settingsFolder` empty: the per-user configuration folder.
    explicit Program(const QString &settingsFolder = {});
    ~Program();

    // Loads and shows the main window; `files` are test files to open.
    // `allowSimulator`: start the bench simulator when no link is chosen.
    void start(const QStringList &files, bool allowSimulator);

    kv::common::App app;
    kv::common::Dialogs dialogs;
    kv::channels::ChannelTable channels{app};
    kv::devicelink::DeviceLink link{app};
    std::unique_ptr<frmMain> window;
    std::unique_ptr<kv::gaugewin::GaugesWindows> gauges;
    kv::devicelink::LinkMachine linkMachine{app, link};
    kv::devicelink::Relays relays{app, link};
    std::unique_ptr<kv::setup::TestDataEnv> testData;
    // The test set-up panel while the gauges window shows it.
    kv::setup::frmTestData *testDataPanel() const;
    // What the configuration dialog reaches beyond its own folder.
    kv::config::ConfigHooks configurationHooks();
    std::unique_ptr<kv::testfiles::TestFiles> testFiles;
    std::unique_ptr<kv::automation::Automation> automation;
    std::unique_ptr<kv::run::RunControl> run;
    std::unique_ptr<kv::automation::Sequencer> sequencer;
    std::unique_ptr<kv::postrun::ExportEnv> exports;
    std::unique_ptr<kv::postrun::EditEnv> edits;
    // The ratio tool and the tools window with what they share.
    std::shared_ptr<BenchTools> benchTools;
    // The weather station and the external instruments.
    std::shared_ptr<AuxSources> auxSources;
    // The OBD-II library, bound at its first call, and the link over it.
    kv::devicelink::OBDBridge obdBridge;
    std::shared_ptr<ObdParts> obd;
    // The status bar's word on what holds the bench.
    BenchNote benchNote;

private:
    // What holds the bench now, as the status bar names it.
    BenchNote::State benchState() const;
    // A warning shown once the current call has returned (never a box
    // inside the sample path or a run's start).
    void warnLater(const QString &text, const QString &title = {});
    // After a source marked its codes available outside the controller's
    // channel list: the channel string, and the channel list unless a
    // test runs.
    void channelsMarked();
    void bindChannelTable();
    void bindDeviceLink();
    void bindGauges();
    void bindConfiguration();
    void bindLink();
    void bindRelays();
    void bindTests();
    void bindTestData();
    void bindChartUi();
    void bindControllerWindows();
    void bindRoadSimul();
    void bindPidMonitor();
    void bindTestFiles();
    void bindRun();
    void bindStepTest();
    void bindTestGrid();
    void bindPostRun();
    void bindAnalysisTools();
    void bindBenchTools();
    void bindObd();
    void bindLosses();
    void bindTestEdits();
    void bindAuxSources();
    void bindSequencer();
    void bindPrint();
    // The print column chooser, modal over `owner`.
    void showPrintColumns(QWidget *owner);
};

} // namespace kv::mainwindow
