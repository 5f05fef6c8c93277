// Once the program is built, every seam between its parts is plugged.
#include "ProgramFixture.h"

#include "mainapp/run/RunControl.h"
#include "mainapp/setup/TestDataEnv.h"
#include "mainapp/testgrid/MainTestGrid.h"

#include <functional>
#include <set>
#include <string>

namespace kv::mainwindow::test
{
namespace
{

// Hooks that stay empty in the built program by design.
const std::set<std::string> kEmptyByDesign = {
    // The window that serves them plugs them while it is open: the
    // configuration dialog, the network settings window.
    "DeviceLinkHooks::ConfigDialogModel",
    "DeviceLinkHooks::NetworkAnswer",
    "DeviceLinkHooks::NetworkAck",
    // main() plugs the desktop tools, so no test runs them on this desktop.
    "MainHooks::RefreshDesktopDatabases",
};

// Every field of a hook set is a std::function, so the set's size tells
// whether its list names them all.
void ExpectPlugged(const std::string &set, const kv::common::HookList &list, std::size_t size)
{
    EXPECT_EQ(list.size() * sizeof(std::function<void()>), size)
        << set << ": a hook is missing from hookList()";
    for (const kv::common::HookEntry &hook : list) {
        const std::string name = set + "::" + hook.name;
        EXPECT_EQ(hook.plugged, !kEmptyByDesign.contains(name)) << name;
    }
}

template <class Hooks> void ExpectPlugged(const std::string &set, const Hooks &hooks)
{
    ExpectPlugged(set, hooks.hookList(), sizeof(Hooks));
}

TEST_F(ProgramTest, EveryHookIsPluggedOnceTheProgramIsBuilt)
{
    ExpectPlugged("MainHooks", w().hooks);
    ExpectPlugged("SettingsHooks", program.app.hooks);
    ExpectPlugged("DeviceLinkHooks", program.link.hooks);
    ExpectPlugged("ConfigHooks", program.configurationHooks());
    auto *grid = w().findChild<kv::testgrid::MainTestGrid *>();
    ASSERT_NE(grid, nullptr);
    ExpectPlugged("TestGridHooks", grid->hooks);
    ExpectPlugged("RunHooks", program.run->hooks);
    ExpectPlugged("TestDataHooks", program.testData->hooks);
    ExpectPlugged("ChannelHooks", program.channels.hooks);
}

} // namespace
} // namespace kv::mainwindow::test
