// A window's size from its design and its first placement.
#include "mainapp/common/WindowPlacement.h"

#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using kv::common::CentredFrame;

TEST(FirstPlacement, CentredWithinTheAreaAndBelowTheMenuBar)
{
    // A 1366x768 screen with a 20-pixel menu bar across its top.
    const QRect screen(0, 0, 1366, 768), bar(0, 0, 1366, 20);
    struct Case
    {
        QSize size;
        QRect over;
        QRect expected;
    };
    for (const Case &c : {
             // x = (1366 - 400) / 2 = 483 and y = (768 - 300) / 2 = 234. Over the small area, the
             // centre (1300, 650) gives (1100, 500), which is pulled back to 966 = 1366 - 400 and
             // 468 = 768 - 300. A 740-tall window centred at y 14 moves down to 20; at 760 tall it
             // would then end at 780, past 768, so it stays at 4.
             Case{{400, 300}, screen, {483, 234, 400, 300}},
             Case{{400, 300}, {1200, 600, 200, 100}, {966, 468, 400, 300}}, // kept on the screen
             Case{{600, 740}, screen, {383, 20, 600, 740}},                 // below the menu bar
             Case{{600, 760}, screen, {383, 4, 600, 760}},                  // too tall for that
             Case{{1500, 900}, screen, {0, 0, 1500, 900}},                  // larger than the screen
         })
        EXPECT_EQ(CentredFrame(c.size, c.over, screen, bar), c.expected) << c.size.width();
}

TEST(FirstPlacement, DesignSizeGrowsToTheContent)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    for (int i = 0; i < 8; ++i)
        layout->addWidget(new QPushButton(QStringLiteral("A rather long caption %1").arg(i)));
    kv::common::SetDesignSize(&dialog, {60, 40}, true);
    // A design size below the layout's minimum hint grows to that hint.
    EXPECT_EQ(dialog.size(), dialog.minimumSizeHint());
    kv::common::SetDesignSize(&dialog, {900, 700}, true);
    EXPECT_EQ(dialog.size(), QSize(900, 700));
}

TEST(FirstPlacement, OpensCentredOverItsOwnerClearOfItsMenuBar)
{
    QMainWindow owner;
    owner.menuBar()->addMenu(QStringLiteral("File"));
    owner.setGeometry(100, 100, 800, 600);
    owner.show();
    QDialog dialog(&owner);
    dialog.resize(300, 200);
    dialog.move(0, 0);
    // Placement is requested before show, and the dialog starts at (0, 0), so a pass shows it was
    // moved; the centres may differ by a pixel through rounding.
    kv::common::PlaceOnFirstShow(&dialog);
    dialog.show();
    EXPECT_LE(std::abs(dialog.frameGeometry().center().x() - owner.frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(dialog.frameGeometry().center().y() - owner.frameGeometry().center().y()), 1);

    QDialog tall(&owner);
    tall.setFixedSize(300, 590);
    kv::common::PlaceOnFirstShow(&tall);
    tall.show();
    const QRect bar(owner.menuBar()->mapToGlobal(QPoint(0, 0)), owner.menuBar()->size());
    // At 590 pixels tall, centring over the 600-pixel owner would overlap its menu bar, whose
    // global rectangle must stay clear.
    EXPECT_FALSE(tall.frameGeometry().intersects(bar));
}
