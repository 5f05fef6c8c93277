// Every entry of the menu bar and the pop-up menus of a loaded main window:
// enabled unless the window itself keeps it off, and connected to a command.
#include "ProgramFixture.h"

#include <QAction>
#include <QMenu>

#include <map>

using kv::mainwindow::test::ProgramTest;

namespace
{

// Entries the window itself keeps off at start-up, and why.
const std::map<QString, const char *> kOffAtStart = {
    {"mnRunningConfig", "hidden, no command"},
    {"mncanal_", "hidden, no command"},
    {"mnAyuda", "hidden and disabled, no command"},
    {"mnEthernetConfig", "disabled at start-up"},
    {"mnConsole", "hidden from start-up on; its command does nothing"},
    {"mnRoadSimul", "enabled for controller models above 3"},
    {"mnTestTitle", "heading"},
    {"mnChTitle", "heading"},
    {"mnColumnTitle", "heading"},
};

// The number of slots the entry's trigger reaches (receivers() is protected:
// reached through a member pointer named from a derived class).
struct Peek : QAction {
    static int commandsOf(QAction *entry)
    {
        return (entry->*(&Peek::receivers))(SIGNAL(triggered(bool)));
    }
};

class MenuWalkTest : public ProgramTest
{
};

} // namespace

TEST_F(MenuWalkTest, EveryEntryIsOnAndReachesACommand)
{
    w().Form_Load({});
    int walked = 0;
    for (QAction *entry : w().menus.entries()) {
        const QString name = entry->objectName();
        SCOPED_TRACE(name.toStdString());
        ++walked;
        if (const auto off = kOffAtStart.find(name); off != kOffAtStart.end()) {
            EXPECT_FALSE(entry->isEnabled() && entry->isVisible()) << off->second;
            continue;
        }
        // A hidden entry (by a setting) is off but keeps its command.
        EXPECT_TRUE(entry->isEnabled() || !entry->isVisible());
        EXPECT_GT(Peek::commandsOf(entry), 0);
    }
    EXPECT_EQ(walked, w().menus.entries().size());
    EXPECT_GT(walked, 50);
}
