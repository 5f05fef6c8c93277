// Test names become file names only inside the test folder.
#include "mainapp/analysis/TestFileName.h"

#include <gtest/gtest.h>

namespace kv::analysis::test
{
namespace
{

// Refused names: empty, "." and "..", any "/" or "\" separator, an absolute path, and an embedded
// NUL.
TEST(TestFileName, NamesThatCouldLeaveTheFolderAreRefused)
{
    for (const QString &name :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../RUN1"),
          QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("/etc/passwd"),
          QStringLiteral("RUN") + QChar(0) + QStringLiteral("x")})
        EXPECT_FALSE(TestFilePath(QStringLiteral("/runs"), name)) << name.toStdString();
}

// Accepted names get ".kv1" appended; a trailing "/" on the folder adds no second one, and ".."
// inside a name, blanks and non-ASCII letters all stay.
TEST(TestFileName, APlainNameLiesInTheFolder)
{
    EXPECT_EQ(TestFilePath(QStringLiteral("/runs"), QStringLiteral("RUN5")), "/runs/RUN5.kv1");
    EXPECT_EQ(TestFilePath(QStringLiteral("/runs/"), QStringLiteral("a..b")), "/runs/a..b.kv1");
    EXPECT_EQ(TestFilePath(QStringLiteral("/runs"), QStringLiteral("gear 3 \u00e9")),
              QStringLiteral("/runs/gear 3 \u00e9.kv1"));
}

} // namespace
} // namespace kv::analysis::test
