// The PID monitor in the program: its menu entry, the receiver's and the
// link's calls into it, and its box properties dialog. One window at most;
// it goes when it is closed.
#include "Program.h"

#include "mainapp/common/ToolWindowFocus.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/frmPIDMonitor.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/setup/TestDataEnv.h"
#include "mainapp/setup/frmTestData.h"

#include <QAction>
#include <QPointer>

#include <memory>

namespace kv::mainwindow
{

void Program::bindPidMonitor()
{
    using kv::devicelink::frmPIDMonitor;
    auto monitor = std::make_shared<QPointer<frmPIDMonitor>>();
    const auto showMonitor = [this, monitor] {
        if (*monitor) {
            kv::common::BringForward(*monitor);
            return;
        }
        kv::devicelink::PidMonitorHooks h;
        h.SetLinkState = [this] { linkMachine.SetLinkState(2); };
        h.handshakeRunning = [this] { return linkMachine.handshakeRunning(); };
        h.ShowBoxProperties = [this](kv::gauges::GaugeBase *box) {
            if (gauges)
                gauges->ShowBoxProperties(box, true, nullptr);
        };
        auto *m = new frmPIDMonitor(app, dialogs, link, testData->state.step, std::move(h), window.get());
        m->setAttribute(Qt::WA_DeleteOnClose);
        // The set-up panel offers the step test once it has a recording time.
        QObject::connect(m->stab, &kv::devicelink::PidParamTabs::recTimeChanged, window.get(),
                         [this] {
                             if (kv::setup::frmTestData *panel = testDataPanel())
                                 panel->OfferStepTest();
                         });
        *monitor = m;
        m->show();
        m->Form_Load();
    };
    const auto withMonitor = [monitor](auto step) {
        return [monitor, step] {
            if (*monitor)
                step(**monitor);
        };
    };
    link.hooks.UpdatePIDMonitor = withMonitor([](frmPIDMonitor &m) { m.UpdateChannels(false); });
    linkMachine.hooks.PIDMonitorChannels =
        withMonitor([](frmPIDMonitor &m) { m.UpdateChannels(true); });
    link.hooks.PIDMonitorLabels = withMonitor([](frmPIDMonitor &m) { m.ShowLabels(); });
    link.hooks.PIDMonitorClear = withMonitor([](frmPIDMonitor &m) { m.Clear(); });

    QAction *entry = window->menus.mnPIDmonitor;
    entry->setEnabled(true);
    QObject::connect(entry, &QAction::triggered, window.get(), showMonitor);
}

} // namespace kv::mainwindow
