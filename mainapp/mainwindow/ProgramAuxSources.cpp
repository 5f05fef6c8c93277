// The auxiliary data sources in the program: the weather station with its
// window, menu entry and status picture, and the external instruments of
// auxlink38 with their window; their channels in every run.
#include "Program.h"
#include "SingleWindow.h"
#include "ProgramObd.h"
#include "StatusPanels.h"

#include "mainapp/auxsources/AUXLINK.h"
#include "mainapp/auxsources/Weather.h"
#include "mainapp/auxsources/frmCOMMs.h"
#include "mainapp/auxsources/frmWeatherStation.h"
#include "mainapp/common/LibraryFolders.h"
#include "mainapp/common/Twips.h"
#include "mainapp/common/UsageLog.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/setup/TestDataEnv.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

namespace kv::mainwindow
{

// The members are built in the order they are declared, so the library and the weather exist
// before `aux` is constructed over them; keep `aux` last.
struct AuxSources {
    AuxSources(kv::common::App &app, kv::setup::TestDataState &panel)
        : library(kv::common::LibraryFolders()), weather(app, panel),
          aux(app, library, weather, panel)
    {
    }
    kv::auxsources::AuxLinkLibrary library;
    kv::auxsources::Weather weather;
    kv::auxsources::AuxLink aux;
};

namespace
{

// The weather panel's least width: room for its lamp.
constexpr int kWeatherPanelTwips = 350;

// The status bar's weather picture: a green or a red lamp.
QPixmap weatherPicture(bool on)
{
    // A 12-pixel circle at (1, 1) in a 14-pixel square leaves one transparent pixel on each side,
    // so the black outline is not clipped.
    QPixmap picture(14, 14);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(on ? QColor(0x00, 0xC0, 0x00) : QColor(0xE0, 0x00, 0x00));
    p.drawEllipse(1, 1, 12, 12);
    return picture;
}

} // namespace

void Program::channelsMarked()
{
    link.BuildChannelString();
    // The channel string is rebuilt in every case.
    if (!link.state.run.test_running)
        runHook(window->hooks.LoadChannelListCtrl);
}

void Program::bindAuxSources()
{
    frmMain &w = *window;
    // Needs `window` and `testData` to exist already. The lambdas below hold references into this
    // object, which stay valid while `auxSources` keeps it.
    auxSources = std::make_shared<AuxSources>(app, testData->state);
    AuxSources &s = *auxSources;
    kv::auxsources::Weather &weather = s.weather;
    kv::auxsources::AuxLink &aux = s.aux;
    // OBD-II: its channels come between the weather's and the instruments'.
    aux.obd = {[this] { return obd && obd->link.st.obd_active; },
               [this] {
                   if (obd)
                       obd->link.NombrarCanalesOBD();
               },
               [this] { obd->link.AddOBDChannels(); },
               [this](std::int32_t sample) { obd->link.LeerValoresOBD(sample); }};

    // A failure of the instruments' library is logged at level 1, written to the comment panel and
    // warned about after the current call returns.
    s.library.reportFailure = [this, &w](const QString &text) {
        kv::common::LogLine(app, 1, text);
        w.estado->setText(QStringLiteral("comment"), text);
        warnLater(text);
    };

    // The lamp is set only when the status bar has a "weather" panel.
    weather.ActualizaEstadoWeather = [&w, &weather](bool connected) {
        w.menus.mnWeatherConnect->setText(weather.WeatherMenuCaption());
        if (QLabel *panel = w.estado->panel(QStringLiteral("weather")))
            panel->setPixmap(weatherPicture(connected));
    };
    // A station connected after the controller's channel list: its codes
    // join the list now. Before the first list, that list marks them.
    weather.StationConnected = [this, &aux] {
        // An empty controller channel list means the first list has not arrived yet; that list
        // will mark the weather codes itself.
        if (link.state.identity.device_channels.isEmpty())
            return;
        aux.MarcarWeather();
        channelsMarked();
    };
    // The hook found here is kept and still runs first, so whatever it loaded stays in force. The
    // weather settings then load, and the panel gets its tooltip and a minimum width of 350 twips
    // converted to pixels.
    const auto loadTestData = app.hooks.LoadWeatherSettings;
    app.hooks.LoadWeatherSettings = [loadTestData, &w, &weather] {
        kv::common::runHook(loadTestData);
        weather.LoadWeatherSettings();
        if (QLabel *panel = w.estado->panel(QStringLiteral("weather"))) {
            panel->setToolTip(QStringLiteral("WS Connection"));
            panel->setMinimumWidth(kv::common::toPixels(kWeatherPanelTwips));
        }
    };
    app.hooks.SaveWeatherSettings = [&weather] { weather.SaveWeatherSettings(); };
    app.hooks.SaveAuxSettings = [&aux] { aux.SaveAuxSettings(); };

    w.hooks.WeatherRead = [&weather] { weather.WeatherRead(); };
    w.hooks.CerrarWeather = [&weather] { weather.CerrarWeather(); };
    w.hooks.ActualizaEstadoWeather = [&weather] {
        // Shows the state the weather holds now again, for example after the menus were
        // retranslated.
        weather.ActualizaEstadoWeather(weather.ws_connected);
    };
    w.hooks.AbrirAuxiliares = [&w, &aux] {
        aux.AbrirAuxiliares();
        // The start-up poll ran before the menus were translated.
        w.hooks.ActualizaEstadoWeather();
    };
    w.hooks.CerrarAuxiliares = [&aux] { aux.CerrarAuxiliares(); };
    link.hooks.LeerValoresAux = [this, &aux](std::int32_t row) {
        // Each sample row's readings are written into the link's live state.
        aux.LeerValoresAux(row, link.state.live);
    };
    link.hooks.ActualizaCanalesAux = [&aux] { aux.ActualizaCanalesAux(); };
    run->hooks.AddAuxChannels = [this, &aux] { aux.AddAuxChannels(channels); };

    const auto showStation = singleWindow<kv::auxsources::frmWeatherStation>(
        [this, &w, &s] { return new kv::auxsources::frmWeatherStation(app, s.weather, &w); });
    // The test set-up panel reuses the main window's callables. The assignments below copy each
    // `std::function` as it stands now, so replacing the originals later does not reach the panel.
    kv::setup::TestDataHooks &t = testData->hooks;
    t.ShowWeatherStation = showStation;
    t.WeatherRead = w.hooks.WeatherRead;
    t.WeatherValues = [&weather] { return weather.reading(); };
    t.WeatherPortCaption = [&weather] { return weather.WeatherPortCaption(); };
    t.ActualizaEstadoWeather = weather.ActualizaEstadoWeather;
    t.CerrarWeather = w.hooks.CerrarWeather;
    // The panel shows the status only for a gas analyser with a port.
    t.EgaStatus = [&s] {
        // `ega_com` 0 means no port, and the panel then gets an empty status.
        return s.aux.ega_com != 0 ? s.library.COMM_Get_Status(kv::auxsources::kConnGasAnalyser)
                                  : QString();
    };
    t.EgaCommand = [&s](int command) {
        // The command is narrowed to 16 bits for the library.
        s.library.COMM_Send_Command(kv::auxsources::kConnGasAnalyser, std::int16_t(command));
    };

    w.menus.mnWeatherConnect->setEnabled(true);
    QObject::connect(w.menus.mnWeatherConnect, &QAction::triggered, &w, showStation);
    // A click on the weather panel does the same as the menu entry.
    QObject::connect(w.estado, &StatusPanels::PanelClick, &w, [&w](const QString &key) {
        if (key == QLatin1String("weather"))
            w.menus.mnWeatherConnect->trigger();
    });
    w.menus.mnDataSources->setEnabled(true);
    QObject::connect(w.menus.mnDataSources, &QAction::triggered, &w,
                     singleWindow<kv::auxsources::frmCOMMs>([this, &w, &s] {
                         auto *comms = new kv::auxsources::frmCOMMs(app, s.aux, &w);
                         // The communications window refills the channel list through the main
                         // window's hook, looked up at each call.
                         comms->LoadChannelListCtrl = [&w] { runHook(w.hooks.LoadChannelListCtrl); };
                         return comms;
                     }));
}

} // namespace kv::mainwindow
