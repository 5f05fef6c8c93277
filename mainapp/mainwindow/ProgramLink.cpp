// The controller link in the program: the link state machine and its run
// timer, the port entries of the Connections menu, the "connect" panel, and
// the connection progress and port detection windows.
#include "Program.h"

#include "SimulatedBench.h"
#include "StatusPanels.h"

#include "mainapp/devicelink/frmAutoComms.h"
#include "mainapp/devicelink/frmConnecting.h"
#include "mainapp/gauges/GaugesWindows.h"

#include "chartcontrol/KVView38.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace kv::mainwindow
{

namespace
{

// One key names the connect panel for its text, its picture and its clicks.
const QString kConnect = QStringLiteral("connect");

// The panel's picture: a coloured edge, and its name for whoever asks.
void showPicture(QLabel *panel, kv::devicelink::LinkMachineHooks::Picture picture)
{
    using P = kv::devicelink::LinkMachineHooks::Picture;
    // The two arrays are indexed together: 0 disconnected, 1 connecting, 2 connected.
    static const char *const names[] = {"picDisconnected", "picConnecting", "picConnected"};
    static const char *const colours[] = {"#c00000", "#e0a000", "#00a000"};
    // Any value other than Disconnected or Connecting takes index 2.
    const int i = picture == P::Disconnected ? 0 : picture == P::Connecting ? 1 : 2;
    panel->setProperty("picture", QString::fromLatin1(names[i]));
    panel->setStyleSheet(QStringLiteral("QLabel { border-left: 8px solid %1; padding-left: 2px; }")
                             .arg(QString::fromLatin1(colours[i])));
}

} // namespace

void Program::bindLink()
{
    using namespace kv::devicelink;
    frmMain &w = *window;
    LinkMachine &m = linkMachine;
    // One shared guarded pointer serves the four connecting callbacks. It reads null after the
    // window is deleted, so each callback skips it, and a new window is made only when none is
    // open.
    auto connecting = std::make_shared<QPointer<frmConnecting>>();

    // The byte value is dropped; only its time in milliseconds reaches the state machine.
    link.hooks.LinkByte = [&m](std::uint8_t, std::int64_t ms) { m.LinkByte(ms); };
    link.hooks.ActualizaImgConexion = [this] {
        linkMachine.ActualizaImgConexion(link.state.link.connected != 0);
    };
    link.hooks.ConnectingUpdate = [connecting](int item, const QString &text) {
        if (*connecting)
            (*connecting)->Update(item, text);
    };
    // Called once at start-up; from then on the run timer watches the link.
    w.hooks.LinkTimeout = [&m, &w] {
        m.LinkTimeout();
        w.tmrRun->start();
    };

    LinkMachineHooks &h = m.hooks;
    h.ShowConnection = [&w](LinkMachineHooks::Picture picture, const QString &text) {
        w.estado->setText(kConnect, text);
        showPicture(w.estado->panel(kConnect), picture);
    };
    h.ShowConnecting = [this, connecting] {
        if (*connecting)
            return;
        *connecting = new frmConnecting(app, link, linkMachine.connect_details, window.get());
        (*connecting)->show();
    };
    h.CloseConnecting = [connecting] {
        if (*connecting)
            (*connecting)->close();
    };
    h.ConnectingTimeout = [connecting] {
        if (*connecting)
            (*connecting)->showTimeout();
    };
    h.reconnectChecked = [&w] { return w.menus.mnReconnect->isChecked(); };
    h.AbrirPuerto = [&w](int port, bool noMessage) { return w.AbrirPuerto(port, noMessage); };
    h.EnableRunTimer = [&w] { w.EnableRunTimer(); };
    h.RunTimerTick = [&m] { m.tmrRun_Timer(); };
    // The window is the timer's context, so a poll still pending when the window is destroyed
    // never runs.
    h.schedule = [&w, &m](int ms) { QTimer::singleShot(ms, &w, [&m] { m.poll(); }); };
    h.CheckAlarms = [&w] { runHook(w.hooks.CheckAlarms); };
    // Live windows ask the link again as they open and close.
    if (gauges)
        gauges->env.hooks.SetLinkState = [&m] { m.SetLinkState(2); };
    h.TickDuties = [this, &w] {
        // Counts the popup down one tick at a time: 2 becomes 1, then 0 hides it. At 0 it stays
        // hidden and is not touched.
        if (w.lblpopup_count > 0 && --w.lblpopup_count == 0)
            w.lblPopup->hide();
        relays.RelayTimers();
        benchNote.Refresh(benchState());
    };
    // Every timeout of the run timer goes through `tmrRun_Timer`, the same path as `RunTimerTick`.
    QObject::connect(w.tmrRun, &QTimer::timeout, &w, [&m] { m.tmrRun_Timer(); });

    // The Connections menu.
    MainMenus &menus = w.menus;
    // Reconnection starts on, and `reconnectChecked` reads the entry's check mark each time it is
    // asked.
    menus.mnReconnect->setCheckable(true);
    menus.mnReconnect->setChecked(true);
    menus.mnReconnect->setEnabled(true);
    w.comEntries.clicked = [this, &w](int index) {
        // Entries checked while the list is being loaded do not open a port.
        if (app.frmMain.cargando)
            return;
        w.AbrirPuerto(w.comEntries.portOf(index), false);
        w.KeepPortChoice();
    };
    app.hooks.MainEnumComs = [&w] { w.comEntries.MainEnumComs(); };
    app.hooks.UpdateCOM0caption = [this, &w] {
        // Without a chart the caption is left as it is.
        if (app.chart)
            w.comEntries.UpdateCOM0caption(*app.chart);
    };
    const auto autoDetect = [this, &w] {
        // Port detection runs as a modal dialog. Once it closes, the chosen port is kept and the
        // caller refreshes the COM caption.
        AutoCommsHooks a;
        a.MainEnumComs = [&w] { w.comEntries.MainEnumComs(); };
        a.AbrirPuerto = [&w](int port, bool noMessage) { return w.AbrirPuerto(port, noMessage); };
        a.ClearComChecks = [&w] { w.comEntries.uncheckAll(); };
        a.ActualizaImgConexion = [this](bool on) { linkMachine.ActualizaImgConexion(on); };
        a.LocalController = [&w] {
            return w.simulatedBench ? w.simulatedBench->discoveryAddress() : QString();
        };
        frmAutoComms dialog(app, link, std::move(a), &w);
        dialog.exec();
        w.KeepPortChoice();
    };
    menus.mnAuto->setEnabled(true);
    QObject::connect(menus.mnAuto, &QAction::triggered, &w, [this, autoDetect] {
        autoDetect();
        runHook(app.hooks.UpdateCOM0caption);
    });
    // The panel is the menu entry: off while the entry is off.
    QObject::connect(w.estado, &StatusPanels::PanelClick, &w, [&menus](const QString &key) {
        if (key == kConnect)
            menus.mnAuto->trigger();
    });
}

} // namespace kv::mainwindow
