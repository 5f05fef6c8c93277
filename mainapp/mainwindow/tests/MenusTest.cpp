/*
 * Checks the menus and the toolbar as they are built, with no program loaded. MenusTest builds
 * MainMenus into a bare QMainWindow in its constructor, and entry() looks an entry up by object
 * name among menus.entries(). The tests check shortcuts, unique names and counts, start-up states,
 * tags and separators, then the toolbar's button order, icons and tip texts.
 */
#include "mainapp/mainwindow/MainMenus.h"
#include "mainapp/mainwindow/MainToolbar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace kv::mainwindow;

namespace
{

class MenusTest : public ::testing::Test
{
protected:
    // gtest makes a new fixture for each test, so every test sees menus just built, with no state
    // left by another test.
    MenusTest() { menus.build(window.menuBar(), &window); }
    // Returns the first entry with that object name, or nullptr when there is none.
    QAction *entry(const char *name) const
    {
        for (QAction *a : menus.entries())
            if (a->objectName() == QLatin1String(name))
                return a;
        return nullptr;
    }
    QMainWindow window;
    MainMenus menus;
};

} // namespace

TEST_F(MenusTest, EveryEntryWithItsShortcut)
{
    const struct {
        const char *name, *shortcut;
    } withKeys[] = {
        {"mnNuevo", "Ctrl+N"},
        {"mnAbrir", "Ctrl+O"},
        {"mnGuardar", "Ctrl+W"},
        {"mnPreview", "F11"},
        {"mnImprimir", "F12"},
        {"mnRun", "F5"},
        {"mnRatio", "F7"},
        {"mnHideNegative", "Ctrl+H"},
        {"mnLosses", "Ctrl+J"},
        {"mnAverage", "Ctrl+A"},
        {"mnCalcLambda", "Ctrl+L"},
        {"mnFiltrarAnalog", "Ctrl+F"},
        {"mnAddCalcChannel", "Ctrl+M"},
        {"mnRemoveCh", "Ctrl+R"},
        {"mnConfiguracion", "Ctrl+T"},
        {"mnPIDmonitor", "Ctrl+P"},
        {"mnSequencer", "Ctrl+Q"},
        {"mnLoadCell", "Ctrl+Z"},
        {"mnConfigurarCanales", "Ctrl+K"},
        {"mnAyuda", "F1"},
        {"mnSavePic2", "Ctrl+I"},
    };
    // Holds the names that were given a key, so the second loop can require every other entry to
    // have an empty shortcut.
    QSet<QString> keyed;
    for (const auto &k : withKeys) {
        QAction *a = entry(k.name);
        ASSERT_NE(a, nullptr) << k.name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(k.shortcut))) << k.name;
        keyed << QString::fromLatin1(k.name);
    }
    QSet<QString> names;
    for (QAction *a : menus.entries()) {
        EXPECT_FALSE(a->objectName().isEmpty());
        // names holds every name seen before this entry, so a repeated object name fails here.
        EXPECT_FALSE(names.contains(a->objectName())) << a->objectName().toStdString();
        names << a->objectName();
        if (!keyed.contains(a->objectName())) {
            EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
        }
    }
    // 59 entries counted over the menu bar and the pop-up menus, and 6 menus on the bar itself.
    EXPECT_EQ(names.size(), 59);
    EXPECT_EQ(window.menuBar()->actions().size(), 6);
}

TEST_F(MenusTest, DesignStatesAndTags)
{
    EXPECT_FALSE(entry("mnRoadSimul")->isVisible());
    EXPECT_FALSE(entry("mnRoadSimul")->isEnabled());
    EXPECT_FALSE(entry("mnRunningConfig")->isVisible());
    EXPECT_FALSE(entry("mnEthernetConfig")->isVisible());
    EXPECT_FALSE(entry("mnOBDII")->isEnabled());
    EXPECT_FALSE(entry("mnAyuda")->isVisible());
    EXPECT_TRUE(entry("mnReconnect")->isChecked());
    EXPECT_FALSE(entry("mnTestTitle")->isEnabled());
    EXPECT_EQ(entry("mnRun")->property("tag").toString(), "34");
    EXPECT_EQ(entry("mnSalir")->text(), "&Exit");
    EXPECT_FALSE(entry("mnGauges")->property("tag").isValid());
    EXPECT_EQ(menus.mnOpciones->menuAction()->property("tag").toString(), "42");
    // Separators after "Export HP" and "Print".
    const QList<QAction *> file = menus.mnArchivo->actions();
    // The separator must come right after the entry, not just somewhere later in the File menu.
    const int exportHp = file.indexOf(menus.mnGuardarPotencia);
    EXPECT_TRUE(file[exportHp + 1]->isSeparator());
    EXPECT_TRUE(file[file.indexOf(menus.mnImprimir) + 1]->isSeparator());
    // Pop-up entries stay reachable by their shortcuts.
    EXPECT_TRUE(window.actions().contains(menus.mnSavePic2));
}

TEST(Toolbar, ButtonsInOrderWithTheirTips)
{
    QToolBar tool;
    // BuildToolbar returns the buttons keyed by object name, which value() looks up below.
    const ToolbarButtons buttons = BuildToolbar(&tool);
    QStringList keys;
    int separators = 0;
    // Separators are counted on their own, so keys holds only the 19 buttons in toolbar order,
    // beside 7 separators.
    for (QAction *a : tool.actions()) {
        if (a->isSeparator())
            ++separators;
        else
            keys << a->objectName();
    }
    EXPECT_EQ(keys, QStringList({"nuevo", "abrir", "cambiar", "guardar", "run", "ratio", "zoommas",
                                 "zoommenos", "redraw", "cortar", "previo", "imprimir", "tools",
                                 "canales", "loadcell", "alarms", "label", "arrange", "about"}));
    EXPECT_EQ(separators, 7);
    EXPECT_TRUE(buttons.value("label")->isCheckable());
    EXPECT_FALSE(buttons.value("run")->isCheckable());
    for (QAction *a : buttons)
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();

    // The callback turns a text number into a text. guardar's tip "text 235" shows it comes from
    // number 235, while cortar and arrange keep fixed English tips that the callback does not set.
    SetToolbarTipTexts(buttons, [](int n) { return "text " + QString::number(n); });
    EXPECT_EQ(buttons.value("guardar")->toolTip(), "text 235");
    EXPECT_EQ(buttons.value("cortar")->toolTip(), "Cut the test at the cursor");
    EXPECT_EQ(buttons.value("arrange")->toolTip(), "Channel list beside or above the chart");
}
