/*
 * Builds the main window's menus from two constant tables. kTitles gives each menu and whether it
 * joins the bar or stays a pop-up. kEntries gives each entry's menu, the MainMenus field that
 * receives it, its name, caption, text number, shortcut and flags. build walks the titles first,
 * storing each QMenu through a pointer-to-member, then the entries, which read those stored menus
 * back, so every menu must exist before any entry. entries and menus walk the same tables, so
 * their answers follow table order and hold the fields' null defaults until build has run.
 */
#include "MainMenus.h"

#include "mainapp/common/Translate.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace kv::mainwindow
{

namespace
{

// Bits combined with |. Checked also makes the entry checkable. HiddenSeparatorAfter adds a
// separator that stays invisible, as after the hidden channel entry.
enum Flag : unsigned {
    None = 0,
    Hidden = 1,
    Disabled = 2,
    Checked = 4,
    SeparatorAfter = 8,
    HiddenSeparatorAfter = 16,
    Checkable = 32,
};

using ActionMember = QAction *MainMenus::*;
using MenuMember = QMenu *MainMenus::*;

// One menu: the MainMenus field it fills, its object name, its design caption, and whether it
// stays out of the bar as a pop-up.
struct MenuTitle {
    MenuMember menu;
    const char *name, *caption;
    int tag; // language text, -1 none
    bool popup;
};

// One entry. A tag of -1 means no language text, and an empty shortcut string means no shortcut;
// flags are Flag bits.
struct Entry {
    MenuMember menu;
    ActionMember action;
    const char *name, *caption;
    int tag;
    const char *shortcut;
    unsigned flags;
};

// build adds the bar menus in this order, so the first six rows set the bar's left-to-right order;
// the four pop-up rows never reach the bar.
const MenuTitle kTitles[] = {
    {&MainMenus::mnArchivo, "mnArchivo", "File", 22, false},
    {&MainMenus::mnensayo, "mnensayo", "Test", 31, false},
    {&MainMenus::mnOpciones, "mnOpciones", "Options", 42, false},
    {&MainMenus::mnConnections, "mnConnections", "Connections", 403, false},
    {&MainMenus::mnCanales, "mnCanales", "Channels", 48, false},
    {&MainMenus::mnAyu, "mnAyu", "Help", 54, false},
    {&MainMenus::mnLista, "mnLista", "List", -1, true},
    {&MainMenus::mnColumns, "mnColumns", "Columns", -1, true},
    {&MainMenus::mnShowChannels, "mnShowChannels", "Show Channels", -1, true},
    {&MainMenus::mnfunc, "mnfunc", "mnfunc", -1, true},
};

using M = MainMenus;
// Each entry is appended to its menu, so a menu shows its rows in table order. Every row's menu
// must be a kTitles field, because build reads it back from there. The channel row's object name
// is "mncanal_", not its field's name.
const Entry kEntries[] = {
    {&M::mnArchivo, &M::mnNuevo, "mnNuevo", "Remove all", 23, "Ctrl+N", None},
    {&M::mnArchivo, &M::mnAbrir, "mnAbrir", "&Open", 24, "Ctrl+O", None},
    {&M::mnArchivo, &M::mnDir, "mnDir", "Change folder", 25, "", None},
    {&M::mnArchivo, &M::mnGuardar, "mnGuardar", "Save", 235, "Ctrl+W", None},
    {&M::mnArchivo, &M::mnGuardarComo, "mnGuardarComo", "Save as", 149, "", None},
    {&M::mnArchivo, &M::mnSavePic, "mnSavePic", "Save Image", 243, "", None},
    {&M::mnArchivo, &M::mnGuardarDatos, "mnGuardarDatos", "Export Data (raw)", 26, "", None},
    {&M::mnArchivo, &M::mnGuardarPotencia, "mnGuardarPotencia", "Export HP", 27, "",
     SeparatorAfter},
    {&M::mnArchivo, &M::mnPreview, "mnPreview", "Pre&view", 28, "F11", None},
    {&M::mnArchivo, &M::mnImprimir, "mnImprimir", "&Print", 29, "F12", SeparatorAfter},
    {&M::mnArchivo, &M::mnSalir, "mnSalir", "&Exit", 30, "", None},

    {&M::mnensayo, &M::mnRun, "mnRun", "&Start", 34, "F5", None},
    {&M::mnensayo, &M::mnRatio, "mnRatio", "Test Ratio", 35, "F7", SeparatorAfter},
    {&M::mnensayo, &M::mnHideNegative, "mnHideNegative", "Hide Negative Part", 383, "Ctrl+H",
     Checkable},
    {&M::mnensayo, &M::mnLosses, "mnLosses", "Calculate Power Curve With Losses", 384, "Ctrl+J",
     Checkable | SeparatorAfter},
    {&M::mnensayo, &M::mnHistograma, "mnHistograma", "&Histogram", 37, "", None},
    {&M::mnensayo, &M::mnAverage, "mnAverage", "Make Average", 248, "Ctrl+A", None},
    {&M::mnensayo, &M::mnSlip, "mnSlip", "Calculate Slip %", 274, "", None},
    {&M::mnensayo, &M::mnCalcLambda, "mnCalcLambda", "Calculate Lambda Correction %", 356, "Ctrl+L",
     None},
    {&M::mnensayo, &M::mnFiltrar, "mnFiltrar", "Filtrar canal RPM", 39, "", None},
    {&M::mnensayo, &M::mnFiltrarAnalog, "mnFiltrarAnalog", "Filter Analog Channel", -1, "Ctrl+F",
     None},
    {&M::mnensayo, &M::mnRecalcular, "mnRecalcular", "Recalculate RPM channel", 40, "", None},
    {&M::mnensayo, &M::mnAddCalcChannel, "mnAddCalcChannel", "Add / Modify Channel", 393, "Ctrl+M",
     None},
    {&M::mnensayo, &M::mnRemoveCh, "mnRemoveCh", "Remove Channel", 394, "Ctrl+R", SeparatorAfter},
    {&M::mnensayo, &M::mnQuitar, "mnQuitar", "&Remove", 85, "", None},
    {&M::mnensayo, &M::mnBorrar, "mnBorrar", "&Delete", 41, "", None},
    {&M::mnensayo, &M::mnProperties, "mnProperties", "Properties", 82, "", None},

    {&M::mnOpciones, &M::mnConfiguracion, "mnConfiguracion", "Main Configuration", 47, "Ctrl+T",
     None},
    {&M::mnOpciones, &M::mnThrottleConfig, "mnThrottleConfig", "Throttle Configuration", 470, "",
     None},
    {&M::mnOpciones, &M::mnRelays, "mnRelays", "Relays Control", 471, "", None},
    {&M::mnOpciones, &M::mnGauges, "mnGauges", "Gauges on Main Window", -1, "", None},
    {&M::mnOpciones, &M::mnPIDmonitor, "mnPIDmonitor", "PID Monitor", 272, "Ctrl+P", None},
    {&M::mnOpciones, &M::mnSequencer, "mnSequencer", "Sequencer Window", 273, "Ctrl+Q", None},
    {&M::mnOpciones, &M::mnRoadSimul, "mnRoadSimul", "Road Simulation", 357, "", Hidden | Disabled},
    {&M::mnOpciones, &M::mnRunningConfig, "mnRunningConfig", "Running Window Configuration", -1, "",
     Hidden},
    {&M::mnOpciones, &M::mnLoadCell, "mnLoadCell", "Load Cell Wizard", 270, "Ctrl+Z", None},
    {&M::mnOpciones, &M::mnLossesConfig, "mnLossesConfig", "Add Static Brake Losses", 472, "",
     None},

    {&M::mnConnections, &M::mnAuto, "mnAuto", "Auto", 408, "", None},
    {&M::mnConnections, &M::mnReconnect, "mnReconnect", "Reconnect", 473, "",
     Checked | SeparatorAfter},
    {&M::mnConnections, &M::mnWeatherConnect, "mnWeatherConnect", "Weather Station", 303, "",
     SeparatorAfter},
    {&M::mnConnections, &M::mnOBDII, "mnOBDII", "OBDII", -1, "", Disabled | SeparatorAfter},
    {&M::mnConnections, &M::mnDataSources, "mnDataSources", "Other External Data Sources", 474, "",
     None},
    {&M::mnConnections, &M::mnConsole, "mnConsole", "Console Web Server", -1, "", None},
    {&M::mnConnections, &M::mnEthernetConfig, "mnEthernetConfig", "KVx Ethernet Configuration", -1,
     "", Hidden},

    {&M::mnCanales, &M::mncanal_0, "mncanal_", "0-Roller RPM", -1, "",
     Hidden | Checked | HiddenSeparatorAfter},
    {&M::mnCanales, &M::mnConfigurarCanales, "mnConfigurarCanales", "Channel Configuration", 52,
     "Ctrl+K", None},
    {&M::mnCanales, &M::mnOnline, "mnOnline", "Activation / RawData", 358, "", None},
    {&M::mnCanales, &M::mnAlarms, "mnAlarms", "Alarms", 359, "", None},

    {&M::mnAyu, &M::mnAyuda, "mnAyuda", "&Help", 54, "F1", Hidden | Disabled},
    {&M::mnAyu, &M::mnAcerca, "mnAcerca", "A&bout...", 55, "", None},

    {&M::mnLista, &M::mnSavePic2, "mnSavePic2", "Save Image", 243, "Ctrl+I", SeparatorAfter},
    {&M::mnLista, &M::mnTestTitle, "mnTestTitle", "Dyno runs", 123, "", Disabled | SeparatorAfter},
    {&M::mnLista, &M::mnChTitle, "mnChTitle", "Selected Channels:", 180, "", Disabled},
    {&M::mnColumns, &M::mnColumnTitle, "mnColumnTitle", "Columns", 247, "", Disabled},
    {&M::mnShowChannels, &M::mnShowAll, "mnShowAll", "Show All", -1, "", None},
    {&M::mnShowChannels, &M::mnShowHPTQ, "mnShowHPTQ", "Show Power and Torque", -1, "", None},
    {&M::mnShowChannels, &M::mnShowPIDchannels, "mnShowPIDchannels", "Show PID Channels", -1, "",
     None},
    {&M::mnShowChannels, &M::mnHideAll, "mnHideAll", "Hide All", -1, "", None},
    {&M::mnfunc, &M::mnNombre, "mnNombre", "Change Name", -1, "", None},
};

// Only a tag of 0 or more is handed to setTag, as a decimal string (22 becomes "22"); a tag of -1
// leaves the object without one.
void setTextNumber(QObject *object, int tag)
{
    if (tag >= 0)
        kv::common::setTag(object, QString::number(tag));
}

} // namespace

void MainMenus::build(QMenuBar *bar, QWidget *owner)
{
    for (const MenuTitle &t : kTitles) {
        // A pop-up is parented to owner, which then owns it; a bar menu is made by addMenu and
        // belongs to the bar.
        QMenu *menu = t.popup ? new QMenu(QString::fromUtf8(t.caption), owner)
                              : bar->addMenu(QString::fromUtf8(t.caption));
        menu->setObjectName(QString::fromLatin1(t.name));
        // The name and text number also go on the menu's own action, the item the bar shows for
        // the menu.
        menu->menuAction()->setObjectName(QString::fromLatin1(t.name));
        setTextNumber(menu->menuAction(), t.tag);
        // Stores the menu into the row's field; the first row fills mnArchivo.
        this->*t.menu = menu;
    }
    for (const Entry &e : kEntries) {
        // The menu the first loop stored for this row; a row whose menu has no kTitles row would
        // find the null default here.
        QMenu *menu = this->*e.menu;
        QAction *a = menu->addAction(QString::fromUtf8(e.caption));
        a->setObjectName(QString::fromLatin1(e.name));
        setTextNumber(a, e.tag);
        // An empty shortcut string skips both steps. The window context makes the key work
        // whenever the window is active, not only while the menu is open.
        if (*e.shortcut) {
            a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut)));
            a->setShortcutContext(Qt::WindowShortcut);
        }
        // Either flag makes the entry checkable, but only Checked starts it checked: mnReconnect
        // starts checked, while mnHideNegative (Checkable) starts unchecked.
        a->setCheckable(e.flags & (Checked | Checkable));
        a->setChecked(e.flags & Checked);
        a->setVisible(!(e.flags & Hidden));
        a->setEnabled(!(e.flags & Disabled));
        // The separator is appended right after this entry, so it sits below it; with
        // HiddenSeparatorAfter it still exists but is invisible.
        if (e.flags & (SeparatorAfter | HiddenSeparatorAfter))
            menu->addSeparator()->setVisible(!(e.flags & HiddenSeparatorAfter));
        this->*e.action = a;
        // Pop-up entries keep working shortcuts while their menu is closed.
        if (menu->parent() == owner)
            owner->addAction(a);
    }
}

// One action per kEntries row, hidden and disabled ones included, in table order; before build
// every element is null.
QList<QAction *> MainMenus::entries() const
{
    QList<QAction *> out;
    for (const Entry &e : kEntries)
        out << this->*e.action;
    return out;
}

// The six bar menus, then the four pop-ups, in kTitles order; null before build.
QList<QMenu *> MainMenus::menus() const
{
    QList<QMenu *> out;
    for (const MenuTitle &t : kTitles)
        out << this->*t.menu;
    return out;
}

} // namespace kv::mainwindow
