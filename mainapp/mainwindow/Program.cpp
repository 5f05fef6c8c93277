#include "Program.h"

#include "mainapp/analysis/TestCreation.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/common/DialogFolders.h"
#include "mainapp/common/TextContrast.h"
#include "mainapp/common/frmLanguage.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/postrun/Exports.h"
#include "mainapp/postrun/TestEdits.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/setup/TestDataEnv.h"
#include "mainapp/testfiles/TestFiles.h"

#include "platform/Paths.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QScreen>

#include <cstdlib>

namespace kv::mainwindow
{

Program::Program(const QString &settingsFolder) : app(settingsFolder)
{
    // Selected rows keep their text legible: the selection colour darkened
    // as far as the selected text needs.
    QPalette palette = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight,
                         kv::common::LegibleOn(palette.color(group, QPalette::Highlight),
                                               palette.color(group, QPalette::HighlightedText)));
    QApplication::setPalette(palette);
    kv::common::bindMessages(app, dialogs);
    dialogs.setStartFolder([this] { return kv::common::ProgramFolder(app); });
    app.hooks.ShowLanguageChooser = [this] { kv::common::ChooseLanguage(app); };
    window = std::make_unique<frmMain>(app, dialogs, channels, link);
    window->hooks.ProgramEnds = [] { QCoreApplication::quit(); };
    bindChannelTable();
    bindDeviceLink();
    bindGauges();
    bindConfiguration();
    bindLink();
    bindRelays();
    bindTests();
    bindTestData();
    bindChartUi();
    bindControllerWindows();
    bindRoadSimul();
    bindPidMonitor();
    bindTestFiles();
    bindRun();
    bindStepTest();
    bindTestGrid();
    bindPostRun();
    bindAnalysisTools();
    bindBenchTools();
    bindObd();
    bindAuxSources();
    bindSequencer();
    bindPrint();
}

void Program::warnLater(const QString &text, const QString &title)
{
    if (window->HoldReport(text, title))
        return;
    QTimer::singleShot(0, window.get(), [this, text, title] {
        if (!window->HoldReport(text, title))
            dialogs.warning(text, title);
    });
}

void Program::bindChannelTable()
{
    app.hooks.LoadChannels = [this] { channels.LoadChannels(); };
    kv::channels::ChannelHooks &h = channels.hooks;
    // Without its channel table the program cannot run: it ends after the message.
    h.EndProgram = [] { std::exit(EXIT_FAILURE); };
    h.port_open = [this] { return link.state.link.port_open; };
    h.ClearLiveValues = [this] {
        auto &live = link.state.live;
        for (const int code : {50, 51, 52})
            live.ch_value[code] = 0;
        live.roller_rpm = 0;
    };
}

Program::~Program()
{
    // The main window's own windows end first, while every part their ends
    // reach still exists: a table transfer hands the stream back to the run
    // control, a controller window asks the link machine (and with it the
    // main window's run timer) for the link's state.
    QList<QPointer<QWidget>> owned;
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && !qobject_cast<QMenu *>(child))
            owned << child;
    for (const QPointer<QWidget> &child : owned)
        delete child.data();
    sequencer.reset();
    gauges.reset();
    run.reset();
    window.reset();
}

void Program::bindDeviceLink()
{
    MainHooks &w = window->hooks;
    w.BrakeKeyControl = [this](int &keyCode) { link.BrakeKeyControl(std::int16_t(keyCode)); };
    kv::devicelink::DeviceLinkHooks &h = link.hooks;
    h.ActualizaFreqs = [this] {
        if (channels.chlist_request != 0)
            runHook(channels.ActualizaFreqs);
    };
    h.UpdateSpecialChannels = [this] {
        kv::common::i16 calc = link.state.windows.calc_engine_rpm ? -1 : 0;
        channels.UpdateSpecialChannels(link.state.identity.device_channels, calc);
        link.state.windows.calc_engine_rpm = calc != 0;
    };
}

void Program::start(const QStringList &files, bool allowSimulator)
{
    // The load makes the program folder current: relative names are resolved first.
    QStringList absolute;
    for (const QString &f : files)
        absolute << QFileInfo(f).absoluteFilePath();
    if (allowSimulator && SimulatedBench::NoControllerConfigured(app))
        window->simulatedBench = SimulatedBench::start(
            QString::fromStdString(kv::platform::executableDir()) + QStringLiteral("/benchsim"));
    {
        // The load stores its defaults key by key: one write of each file.
        const kv::common::SettingsStore::Batch batch(app.store);
        window->Form_Load(absolute);
    }
    // Without a window manager a maximised window keeps its own size.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window->setGeometry(screen->availableGeometry());
    window->showMaximized();
    // Nor does it keep the window's frame on the screen.
    if (const QScreen *screen = window->screen()) {
        const QRect area = screen->availableGeometry();
        const QRect frame = window->frameGeometry(), inner = window->geometry();
        if (!area.contains(frame))
            window->setGeometry(area.adjusted(inner.left() - frame.left(), inner.top() - frame.top(),
                                              inner.right() - frame.right(),
                                              inner.bottom() - frame.bottom()));
    }
    // A gauges window opened by the load stays in front of the main window.
    if (gauges && gauges->frame()) {
        gauges->frame()->raise();
        gauges->frame()->activateWindow();
    }
}

} // namespace kv::mainwindow
