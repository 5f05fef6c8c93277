// Design text colours kept legible on their background.
#include "mainapp/common/TextContrast.h"

#include <gtest/gtest.h>

using kv::common::ContrastRatio;
using kv::common::LegibleOn;

TEST(TextContrast, DarkensOnLightAndLightensOnDarkUntilLegible)
{
    const QColor window(0xEF, 0xEF, 0xEF);
    // A colour that already meets the ratio comes back unchanged, as pure blue does on this light
    // grey.
    EXPECT_EQ(LegibleOn(Qt::black, window), QColor(Qt::black)) << "already legible";
    EXPECT_EQ(LegibleOn(QColor(0, 0, 255), window), QColor(0, 0, 255));
    // Red, mid grey and green fall short on the light window, so each must be darkened, keeping
    // its hue, until the ratio reaches 4.5.
    for (const QColor design : {QColor(255, 0, 0), QColor(0x80, 0x80, 0x80), QColor(0, 0xC0, 0)}) {
        const QColor shown = LegibleOn(design, window);
        EXPECT_GE(ContrastRatio(shown, window), 4.5) << design.name().toStdString();
        EXPECT_EQ(shown.hue(), design.hue()) << "the same colour, darker";
        EXPECT_LT(shown.value(), design.value());
    }
    // On black the adjustment goes the other way: the colour is lightened past value 0x80.
    const QColor onBlack = LegibleOn(QColor(0x40, 0x40, 0x80), Qt::black);
    EXPECT_GE(ContrastRatio(onBlack, Qt::black), 4.5);
    EXPECT_GT(onBlack.value(), 0x80);
}
