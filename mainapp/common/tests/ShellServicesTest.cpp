/*
 * Checks two shell helpers. BrowseForFolder goes through a Dialogs object whose handler records
 * each request and returns a preset reply. EnumerateFonts is compared with the font database's
 * family lists for each writing system.
 */
#include "mainapp/common/ShellServices.h"
#include "mainapp/common/Dialogs.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

namespace kv::common::test
{
namespace
{

TEST(BrowseForFolder, ChosenFolderOrEmptyWhenCancelled)
{
    Dialogs dialogs;
    Dialogs::Request asked;
    Dialogs::Reply reply;
    // The lambda captures by reference, so changing reply between calls changes what the next
    // BrowseForFolder gets back, and asked always holds the latest request.
    dialogs.setHandler([&](const Dialogs::Request &r) {
        asked = r;
        return reply;
    });
    // Before reply.accepted is set, the helper returns an empty string rather than a path.
    EXPECT_EQ(BrowseForFolder(dialogs, nullptr, "Choose the test folder", ""), "");
    EXPECT_EQ(asked.kind, Dialogs::Kind::Folder);
    EXPECT_EQ(asked.title, "Choose the test folder");
    reply.accepted = true;
    reply.paths = {"/home/op/tests"};
    EXPECT_EQ(BrowseForFolder(dialogs, nullptr, "t", "/home"), "/home/op/tests");
    EXPECT_EQ(asked.path, "/home");
}

TEST(EnumerateFonts, FamiliesOfTheCharacterSet)
{
    const QStringList latin = EnumerateFonts(true, "", 0);
    ASSERT_FALSE(latin.isEmpty());
    EXPECT_EQ(latin, QFontDatabase::families(QFontDatabase::Latin));
    // The character set argument selects the writing system: 204 is expected to give the Cyrillic
    // families and 161 the Greek ones.
    EXPECT_EQ(EnumerateFonts(true, "", 204), QFontDatabase::families(QFontDatabase::Cyrillic));
    EXPECT_EQ(EnumerateFonts(true, "", 161), QFontDatabase::families(QFontDatabase::Greek));
    // Family lookup ignores case: the last Latin family, upper-cased, gives back only that family
    // in its own spelling.
    EXPECT_EQ(EnumerateFonts(true, latin.last().toUpper(), 0), QStringList(latin.last()));
    EXPECT_TRUE(EnumerateFonts(true, "no such family", 0).isEmpty());
    // With the first argument false, every family listed must be scalable.
    for (const QString &family : EnumerateFonts(false, "", 0))
        EXPECT_TRUE(QFontDatabase::isScalable(family)) << family.toStdString();
}

} // namespace
} // namespace kv::common::test
