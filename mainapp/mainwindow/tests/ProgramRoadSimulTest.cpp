// The road simulation entry of the Options menu: enabled only while road
// simulation is enabled and the controller model is above 3; it opens the
// window once.
#include "ProgramFixture.h"

#include "mainapp/controllerwin/frmRoadSimul.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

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

} // namespace
