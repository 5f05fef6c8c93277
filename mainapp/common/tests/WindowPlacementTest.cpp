/*
 * Checks how window placements are read from and written to the store. Each stored value is five
 * comma-separated fields: left, top, width and height in twips (15 to a pixel) and a state. The
 * value sits under the "window" key of a section named after the window plus an optional suffix.
 * Each load test creates owned widgets at a known geometry, stores a value, calls LoadWindowPos or
 * LoadWindowPlacement, and compares the resulting pixel rectangle and window state. The save tests
 * go the other way, setting a geometry and reading back the stored text.
 */
#include "AppFixture.h"

#include "mainapp/common/WindowPos.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kv::common::test
{
namespace
{

class WindowPlacementTest : public AppTest
{
protected:
    // Every window starts at 40,50 with 300x200 pixels, so a load that changes nothing can be
    // seen; owned keeps the widget alive until the fixture ends.
    QWidget *window(const char *name)
    {
        auto *w = new QWidget;
        w->setObjectName(name);
        w->resize(300, 200);
        w->move(40, 50);
        owned.emplace_back(w);
        return w;
    }
    void store(const QString &section, const QString &value)
    {
        app.store.write("kv1_38", section, "window", value);
    }
    QString stored(const QString &section) { return app.store.read("kv1_38", section, "window"); }
    static QRect rect(const QWidget *w) { return {w->pos(), w->size()}; }

    std::vector<std::unique_ptr<QWidget>> owned;
};

// Traced for frmMain: 1500, 3000, 6000 and 4500 twips divided by 15 give 100, 200, 400 and 300
// pixels. For frmComment the left is first held at -20000, giving -1333, while 21000 gives 1400.
TEST_F(WindowPlacementTest, StoredPlacementIsAppliedInPixels)
{
    const struct {
        const char *name, *value;
        QRect expected;
    } cases[] = {
        // Resizable windows take position and size (15 twips a pixel).
        {"frmMain", "1500,3000,6000,4500,0", {100, 200, 400, 300}},
        {"frmOBDII", " 150.4 , 750,9000,7500,0", {10, 50, 600, 500}},
        // A top below 500 twips becomes 0; sizes have minimums.
        {"frmChannelConf", "1500,499,2000,1000,0", {100, 0, 200, 153}},
        // The left stops at -20000 twips.
        {"frmComment", "-30000,600,21000,3000,0", {-1333, 40, 1400, 200}},
        // Fixed dialogs keep their size.
        {"frmRatio", "1500,3000,6000,4500,0", {100, 200, 300, 200}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *w = window(c.name);
        store(c.name, c.value);
        EXPECT_TRUE(LoadWindowPos(app, w));
        EXPECT_EQ(rect(w), c.expected);
        EXPECT_FALSE(w->isMaximized());
    }
}

TEST_F(WindowPlacementTest, NothingStoredLeavesTheWindow)
{
    QWidget *w = window("frmMain");
    EXPECT_FALSE(LoadWindowPos(app, w));
    EXPECT_EQ(rect(w), QRect(40, 50, 300, 200));
}

TEST_F(WindowPlacementTest, StateNormalOrMaximisedOnlyFromTheStateField)
{
    QWidget *main = window("frmMain");
    store("frmMain", "1500,3000,6000,4500,2");
    LoadWindowPos(app, main);
    EXPECT_TRUE(main->isMaximized());
    store("frmMain", "1500,3000,6000,4500,0");
    LoadWindowPos(app, main);
    EXPECT_FALSE(main->isMaximized());
    store("frmMain", "1500,3000,6000,4500,1"); // minimised is never restored
    LoadWindowPos(app, main);
    EXPECT_FALSE(main->isMinimized());

    // A fixed dialog reads its stored width where the state would be.
    QWidget *ratio = window("frmRatio");
    store("frmRatio", "1500,3000,2,4500,0");
    LoadWindowPos(app, ratio);
    EXPECT_TRUE(ratio->isMaximized());
}

TEST_F(WindowPlacementTest, WindowOffEveryScreenComesBack)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const char *value :
         {"-30000,200,2000,1000,1", "900000,900000,6000,4500,0", "15000,15000,6000,4500,0"}) {
        SCOPED_TRACE(value);
        QWidget *w = window("frmMain");
        store("frmMain", value);
        LoadWindowPos(app, w);
        EXPECT_TRUE(screen.contains(rect(w))) << rect(w).x() << "," << rect(w).y();
    }
    // The first placement's size still follows the minimums.
    EXPECT_EQ(owned.front()->size(), QSize(200, 153));
}

TEST_F(WindowPlacementTest, PlacementSmallerThanTheContentOrOffTheScreenIsNotApplied)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize needed(300, 200);
    // This is where a refused placement puts the window: centred in the available area at the
    // needed size.
    const QPoint centred((screen.width() - 300) / 2, (screen.height() - 200) / 2);
    const struct {
        const char *value;
        QRect expected;
    } cases[] = {
        {"1500,1500,6000,4500,0", {100, 100, 400, 300}}, // large enough, on the screen
        {"1500,1500,4500,3000,0", {100, 100, 300, 200}}, // just large enough
        {"7245,3525,13590,2355,0", {centred, needed}},   // too low for the content
        {"1500,1500,4485,4500,0", {centred, needed}},    // too narrow
        {"-3000,1500,6000,4500,0", {centred, needed}},   // partly off the screen
        {"", {centred, needed}},                         // nothing stored
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        QWidget *w = window("MDIgauge");
        // The empty case stores nothing, so the load finds no entry.
        if (*c.value)
            store("MDIgauge_gauges", c.value);
        // LoadWindowPlacement is expected to return true only when the stored placement was
        // applied, that is, when the expected rectangle is not the centred fallback.
        EXPECT_EQ(LoadWindowPlacement(app, w, "_gauges", needed), c.expected.size() != needed ||
                                                                     c.expected.topLeft() != centred);
        EXPECT_EQ(rect(w), c.expected);
        // Removing the entry keeps one case's value from reaching the next.
        app.store.remove("kv1_38", "MDIgauge_gauges");
    }
}

TEST_F(WindowPlacementTest, SaveAndLoadRoundTrip)
{
    QWidget *w = window("frmPIDMonitor");
    w->setGeometry(110, 220, 330, 240);
    SaveWindowPos(app, w, "_gauges");
    // 110, 220, 330 and 240 pixels times 15 give 1650, 3300, 4950 and 3600 twips, with state 0 for
    // a normal window.
    EXPECT_EQ(stored("frmPIDMonitor_gauges"), "1650,3300,4950,3600,0");
    QWidget *again = window("frmPIDMonitor");
    EXPECT_TRUE(LoadWindowPos(app, again, "_gauges"));
    EXPECT_EQ(rect(again), rect(w));
}

// Saving while minimised leaves the earlier text in place, while saving while maximised writes
// state 2 as the last field.
TEST_F(WindowPlacementTest, MinimisedWindowKeepsThePlacementSavedBefore)
{
    QWidget *w = window("frmMain");
    w->show();
    SaveWindowPos(app, w);
    const QString before = stored("frmMain");
    w->move(200, 100);
    w->showMinimized();
    SaveWindowPos(app, w);
    EXPECT_EQ(stored("frmMain"), before);
    w->showMaximized();
    SaveWindowPos(app, w);
    EXPECT_TRUE(stored("frmMain").endsWith(",2"));
}

} // namespace
} // namespace kv::common::test
