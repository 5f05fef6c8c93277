// The main window's menu bar and its hidden pop-up menus: every entry is a
// QAction whose objectName is the entry's name, with its design caption,
// language text number (property "tag") and shortcut.
#pragma once

#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace kv::mainwindow
{

struct MainMenus {
    // Menu titles.
    QMenu *mnArchivo = nullptr, *mnensayo = nullptr, *mnOpciones = nullptr,
          *mnConnections = nullptr, *mnCanales = nullptr, *mnAyu = nullptr;
    // File
    QAction *mnNuevo = nullptr, *mnAbrir = nullptr, *mnDir = nullptr, *mnGuardar = nullptr,
            *mnGuardarComo = nullptr, *mnSavePic = nullptr, *mnGuardarDatos = nullptr,
            *mnGuardarPotencia = nullptr, *mnPreview = nullptr, *mnImprimir = nullptr,
            *mnSalir = nullptr;
    // Test
    QAction *mnRun = nullptr, *mnRatio = nullptr, *mnHideNegative = nullptr, *mnLosses = nullptr,
            *mnHistograma = nullptr, *mnAverage = nullptr, *mnSlip = nullptr,
            *mnCalcLambda = nullptr, *mnFiltrar = nullptr, *mnFiltrarAnalog = nullptr,
            *mnRecalcular = nullptr, *mnAddCalcChannel = nullptr, *mnRemoveCh = nullptr,
            *mnQuitar = nullptr, *mnBorrar = nullptr, *mnProperties = nullptr;
    // Options
    QAction *mnConfiguracion = nullptr, *mnThrottleConfig = nullptr, *mnRelays = nullptr,
            *mnGauges = nullptr, *mnPIDmonitor = nullptr, *mnSequencer = nullptr,
            *mnRoadSimul = nullptr, *mnRunningConfig = nullptr, *mnLoadCell = nullptr,
            *mnLossesConfig = nullptr;
    // Connections; the COM entries go in before "Reconnect".
    QAction *mnAuto = nullptr, *mnReconnect = nullptr, *mnWeatherConnect = nullptr,
            *mnOBDII = nullptr, *mnDataSources = nullptr, *mnConsole = nullptr,
            *mnEthernetConfig = nullptr;
    // Channels
    QAction *mncanal_0 = nullptr, *mnConfigurarCanales = nullptr, *mnOnline = nullptr,
            *mnAlarms = nullptr;
    // Help
    QAction *mnAyuda = nullptr, *mnAcerca = nullptr;

    // Hidden menus shown as pop-ups.
    QMenu *mnLista = nullptr, *mnColumns = nullptr, *mnShowChannels = nullptr, *mnfunc = nullptr;
    QAction *mnSavePic2 = nullptr, *mnTestTitle = nullptr, *mnChTitle = nullptr;
    QAction *mnColumnTitle = nullptr;
    QAction *mnShowAll = nullptr, *mnShowHPTQ = nullptr, *mnShowPIDchannels = nullptr,
            *mnHideAll = nullptr;
    QAction *mnNombre = nullptr;

    // Builds every menu into `bar`; the pop-up menus belong to `owner`, which
    // also carries the actions so their shortcuts work while hidden.
    void build(QMenuBar *bar, QWidget *owner);

    // Every entry of the bar and of the pop-up menus, in menu order.
    QList<QAction *> entries() const;
    // The bar's menus and the pop-up menus.
    QList<QMenu *> menus() const;
};

} // namespace kv::mainwindow
