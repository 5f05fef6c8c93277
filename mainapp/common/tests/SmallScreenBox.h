// Checks that a message box of many lines fits a 1024 x 768 screen: its
// first lines shown, the whole text in a scrolled detail, OK within reach.
#pragma once

#include "WindowShot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace kv::common::test
{

// Opens the box's detail, saves its picture as `shot`, checks its size and
// closes it with OK.
inline void expectFitsASmallScreen(QMessageBox &box, const QString &shot)
{
    QAbstractButton *details = nullptr;
    for (QAbstractButton *b : box.buttons())
        if (box.buttonRole(b) == QMessageBox::ActionRole)
            details = b;
    ASSERT_NE(details, nullptr) << "no detail for " << box.text().size() << " characters";
    details->click();
    QApplication::processEvents();
    box.adjustSize();
    kv::test::SaveShot(box, shot);
    EXPECT_LE(box.frameGeometry().height(), 768);
    EXPECT_LE(box.frameGeometry().width(), 1024);
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(box.rect().contains(QRect(ok->mapTo(&box, QPoint()), ok->size())));
    ok->click();
}

} // namespace kv::common::test
