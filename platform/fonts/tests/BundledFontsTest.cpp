// The named families map to faces the install brings, and those faces are
// the ones the machine then draws with, whatever other fonts it has.
#include "platform/fonts/BundledFonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>

using kv::fonts::BundledFamily;

namespace
{

TEST(BundledFonts, NamedFamiliesMapToTheBundledFaces)
{
    const struct {
        const char *named;
        const char *bundled;
    } cases[] = {
        {"Times", "Liberation Serif"},    {"times new roman", "Liberation Serif"},
        {"Arial", "Liberation Sans"},     {"MS Sans Serif", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"}, {"Courier New", "Liberation Mono"},
        {"DejaVu Serif", "DejaVu Serif"}, {"", ""},
        {"Times Roman", "Times Roman"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BundledFamily(QString::fromLatin1(c.named)), QString::fromLatin1(c.bundled))
            << c.named;
}

TEST(BundledFonts, TheBundledFacesAreTheOnesDrawn)
{
    for (const char *named : {"Times", "Arial", "MS Sans Serif", "Courier New"}) {
        const QString family = BundledFamily(QString::fromLatin1(named));
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family)
            << named << ": install fonts-liberation2 (scripts/install-deps.sh)";
    }
}

} // namespace
