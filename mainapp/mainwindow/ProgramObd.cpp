// The OBD-II link in the program: started as the main window loads, closed
// at shut-down, its state in the status panel "OBDII" and the menu entry
// mnOBDII, which opens the OBD-II window (as does a click on the panel).
// The run timer shows the state.
#include "ProgramObd.h"

#include "Program.h"

#include "StatusPanels.h"

#include "mainapp/auxsources/OBDPictures.h"
#include "mainapp/common/ToolWindowFocus.h"

#include <QAction>
#include <QLabel>

namespace kv::mainwindow
{

namespace
{
const QString kObdPanel = QStringLiteral("OBDII");
} // namespace

void Program::bindObd()
{
    using kv::auxsources::OBDII;
    frmMain &w = *window;
    obdBridge.reportMissing = [this](const QString &why) { app.warning(why); };
    kv::auxsources::OBDIIEnv env{
        app,
        obdBridge,
        channels,
        link.state.live,
        [this, &w](std::int16_t state) {
            // As high as the panel's text, so the status bar keeps its height.
            if (QLabel *panel = w.estado->panel(kObdPanel))
                panel->setPixmap(
                    kv::auxsources::ObdStatePicture(state, panel->fontMetrics().height()));
            if (obd->window && obd->link.st.frmOBDII_open)
                obd->window->picOBDII->setPixmap(kv::auxsources::ObdStatePicture(state));
        },
        [&w](const QString &caption) {
            w.menus.mnOBDII->setEnabled(true);
            if (!caption.isEmpty())
                w.menus.mnOBDII->setText(caption);
        },
        [this] { channelsMarked(); }};
    obd = std::make_shared<ObdParts>(std::move(env));
    OBDII &o = obd->link;

    w.hooks.IniciarOBD = [&w, &o] {
        if (QLabel *panel = w.estado->panel(kObdPanel))
            panel->setToolTip(QStringLiteral("OBDII Connection"));
        o.IniciarOBD();
    };
    w.hooks.CerrarOBD = [&o] { o.CerrarOBD(); };
    w.hooks.NombrarCanalesOBD = [&o] { o.NombrarCanalesOBD(); };
    channels.hooks.NombrarCanalesOBD = [&o] { o.NombrarCanalesOBD(); };
    app.hooks.SaveOBDSettings = [&o] { o.SaveOBDSettings(); };

    // Chained with the other duties of the run timer. The sample rows and new
    // tests reach the link through the auxiliary sources.
    const auto tick = linkMachine.hooks.TickDuties;
    linkMachine.hooks.TickDuties = [tick, &o] {
        if (tick)
            tick();
        o.ActualizaEstadoOBD();
    };

    const auto showWindow = [this, &w] {
        if (obd->window) {
            kv::common::BringForward(obd->window);
            return;
        }
        obd->window = new kv::auxsources::frmOBDII(obd->link, &w);
        obd->window->Form_Load();
        obd->window->show();
    };
    QObject::connect(w.menus.mnOBDII, &QAction::triggered, &w, showWindow);
    QObject::connect(w.estado, &StatusPanels::PanelClick, &w, [&w](const QString &key) {
        if (key == kObdPanel)
            w.menus.mnOBDII->trigger();
    });
}

} // namespace kv::mainwindow
