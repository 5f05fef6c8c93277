/*
 * Checks where the program keeps user configuration and state, how it searches for data files, and
 * that ensureDir creates missing parents. All of it runs inside the temporary home fixture.
 */
#include "platform/Paths.h"

#include "TempHome.h"

#include <cstdlib>
#include <filesystem>

using namespace kv::platform;
using kv::test::TempHomeTest;

using Paths = TempHomeTest;

TEST_F(Paths, UserFoldersFollowTheXdgVariables)
{
    EXPECT_EQ(configDir(), home.configDir());
    EXPECT_EQ(stateDir(), home.stateDir());
}

TEST_F(Paths, UserFoldersFallBackToHome)
{
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_STATE_HOME");
    // With the XDG variables unset, both folders fall back to dot-folders under the home root.
    EXPECT_EQ(configDir(), home.root() + "/.config/korvalint38");
    EXPECT_EQ(stateDir(), home.root() + "/.local/state/korvalint38");
}

TEST_F(Paths, DataFilesAreSearchedBesideTheProgramFirst)
{
    const auto dirs = dataDirs();
    ASSERT_GE(dirs.size(), 3u);
    EXPECT_EQ(dirs[0], executableDir());
    EXPECT_EQ(dirs[1],
              std::filesystem::path(executableDir()).parent_path().string() + "/share/korvalint38");

    // A missing file yields an empty path rather than a failure. The file written into the
    // fixture's data folder is found there.
    EXPECT_EQ(findDataFile("no-such-file.ini"), "");
    const std::string own = home.writeFile(home.dataDir() + "/only-here.ini", "x");
    EXPECT_EQ(findDataFile("only-here.ini"), own);
}

TEST_F(Paths, EnsureDirCreatesParents)
{
    const std::string deep = home.root() + "/a/b/c";
    EXPECT_TRUE(ensureDir(deep));
    EXPECT_TRUE(std::filesystem::is_directory(deep));
}
