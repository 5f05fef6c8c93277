/*
 * Tests small helpers for numeric entry and focus: mapping keys with Enter moving the focus, a key
 * filter on a text box, select-all in the focused box, locking a control, and choosing a combo
 * entry by its prefix. The fixture shows an active window holding two line edits and a button,
 * with focus in the first one. Most checks read where the focus or selection ends up.
 */
#include "mainapp/common/EntryFields.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace kv::common::test
{
namespace
{

// A window with two text boxes and a button, shown and active.
class EntryFieldsTest : public ::testing::Test
{
protected:
    EntryFieldsTest()
    {
        // The layout reparents the widgets into `window`, which then owns and deletes them.
        auto *layout = new QVBoxLayout(&window);
        for (QWidget *w : {static_cast<QWidget *>(first), static_cast<QWidget *>(second),
                           static_cast<QWidget *>(button)})
            layout->addWidget(w);
        window.show();
        window.activateWindow();
        // Focus only lands in an active window, so the fixture waits for activation before setting
        // it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
    }
    QWidget window;
    QLineEdit *first = new QLineEdit;
    QLineEdit *second = new QLineEdit;
    QPushButton *button = new QPushButton("b");
};

TEST_F(EntryFieldsTest, NumericKeys)
{
    const struct {
        int in, out;
    } cases[] = {{',', '.'}, {'.', '.'}, {'5', '5'}, {'a', 'a'}, {13, 0}};
    for (const auto &c : cases) {
        int key = c.in;
        NumericKeyPress(key);
        EXPECT_EQ(key, c.out) << c.in;
    }
    // The focus move arrives as an event, so pending events are processed before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->hasFocus()); // Enter moved the focus on
}

TEST_F(EntryFieldsTest, NumericFilterOnATextBox)
{
    NumericKeyFilter::install(first);
    QTest::keyClicks(first, "1,5");
    EXPECT_EQ(first->text(), "1.5");
    // Return in the filtered box moves the focus to the next widget.
    QTest::keyClick(first, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(second->hasFocus());
}

TEST_F(EntryFieldsTest, SendTabWithoutFocusDoesNothing)
{
    first->clearFocus();
    SendTab();
    QCoreApplication::processEvents();
    // With no widget focused, the focus stays nowhere.
    EXPECT_FALSE(first->hasFocus() || second->hasFocus() || button->hasFocus());
}

TEST_F(EntryFieldsTest, SelectAllOnlyInTheFocusedTextBox)
{
    first->setText("12.5");
    second->setText("other");
    first->deselect();
    SelectAllText(&window);
    EXPECT_EQ(first->selectedText(), "12.5");
    EXPECT_EQ(second->selectedText(), "");
    button->setFocus();
    first->deselect();
    // With the button focused, nothing is selected, not even in the text box.
    SelectAllText(&window);
    EXPECT_EQ(first->selectedText(), "");
}

TEST_F(EntryFieldsTest, LockControl)
{
    LockControl(first, true, QColor(1, 2, 3));
    EXPECT_TRUE(first->isReadOnly());
    EXPECT_TRUE(first->isEnabled());
    // A locked text box stays enabled but becomes read-only, with the given base colour. Unlocked,
    // it goes back to white. A locked button is disabled instead.
    EXPECT_EQ(first->palette().color(QPalette::Base), QColor(1, 2, 3));
    LockControl(first, false);
    EXPECT_FALSE(first->isReadOnly());
    EXPECT_EQ(first->palette().color(QPalette::Base), QColor(255, 255, 255));
    LockControl(button, true);
    EXPECT_FALSE(button->isEnabled());
    LockControl(button, false);
    EXPECT_TRUE(button->isEnabled());
}

TEST(SelectComboByPrefix, FirstEntryBeginningLikeTheText)
{
    QComboBox combo;
    combo.addItems({"COM1 (ttyS0)", "COM101 (ttyUSB0)", "COM102 (ttyUSB1)", "Auto"});
    combo.setCurrentIndex(3);
    // Compares the first n characters of the text, case-sensitively, with the start of each entry
    // and takes the first match. "COM1x" with 4 matches entry 0. "auto" matches nothing and leaves
    // the selection as it was. An n longer than the text compares the whole text.
    SelectComboByPrefix(&combo, "COM102", 6);
    EXPECT_EQ(combo.currentIndex(), 2);
    SelectComboByPrefix(&combo, "COM1x", 4);
    EXPECT_EQ(combo.currentIndex(), 0);
    SelectComboByPrefix(&combo, "auto", 4); // exact comparison
    EXPECT_EQ(combo.currentIndex(), 0);
    SelectComboByPrefix(&combo, "Auto", 10);
    EXPECT_EQ(combo.currentIndex(), 3);
}

} // namespace
} // namespace kv::common::test
