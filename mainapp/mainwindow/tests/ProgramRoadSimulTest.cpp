// The road simulation entry of the Options menu: enabled only while road
// simulation is enabled and the controller model is above 3; it opens the
// window once.
#include "ProgramFixture.h"

#include "mainapp/controllerwin/frmRoadSimul.h"
#include "mainapp/setup/frmTestData.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using kv::mainwindow::test::ProgramTest;

namespace
{

int roadWindows()
{
    int n = 0;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (dynamic_cast<kv::controllerwin::frmRoadSimul *>(top) != nullptr && top->isVisible())
            ++n;
    return n;
}

TEST_F(ProgramTest, RoadSimulationEntryFollowsSettingAndModel)
{
    w().Form_Load({});
    const struct {
        int enabled;
        int model;
        bool available;
    } cases[] = {{0, 5, false}, {1, 3, false}, {1, 4, true}, {1, 5, true}};
    QAction *entry = w().menus.mnRoadSimul;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model + 10 * c.enabled);
        program.app.cfg.enable_road_simulation = static_cast<std::int16_t>(c.enabled);
        program.app.cfg.device_model = static_cast<std::int16_t>(c.model);
        Q_EMIT w().menus.mnOpciones->aboutToShow();
        EXPECT_EQ(entry->isEnabled(), c.available);
        entry->trigger();
        entry->trigger();
        EXPECT_EQ(roadWindows(), c.available ? 1 : 0);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (dynamic_cast<kv::controllerwin::frmRoadSimul *>(top) != nullptr)
                top->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The set-up panel's button beside the road option opens the same window.
TEST_F(ProgramTest, SetUpPanelRoadButtonOpensTheRoadWindowOnce)
{
    store("main", "keep_gauges_window", "1");
    store("main", "enable_road_simulation", "1");
    w().Form_Load({});
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    program.app.cfg.device_model = 5;
    panel->UpdateKVxEnables(); // as when the controller names its model
    ASSERT_TRUE(panel->cmdRoad->isEnabled());
    QTest::mouseClick(panel->cmdRoad, Qt::LeftButton);
    QTest::mouseClick(panel->cmdRoad, Qt::LeftButton);
    EXPECT_EQ(roadWindows(), 1);
}

} // namespace
