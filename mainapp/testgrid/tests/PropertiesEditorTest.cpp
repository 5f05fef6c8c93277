// Editing a test's properties in the grid and in the properties window.
#include "GridFixture.h"

#include "mainapp/testgrid/frmTestProperties.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <functional>
#include <utility>

namespace kv::testgrid::test
{
namespace
{

using namespace kv::chart;

// Each test starts with three tests loaded, with hooks that record refreshes and saves instead of
// running them, and with the main window shown and active.
class EditorTest : public GridTest
{
protected:
    EditorTest()
    {
        loadThree();
        w().hooks.ActualizaTodo = [this](bool recalculate) { recalcs << recalculate; };
        w().hooks.SaveTestFile = [this](int test) {
            saved << test;
            // Returning true reports the save as done.
            return true;
        };
        showAll();
    }
    QLineEdit *txtGrd() { return w().findChild<QLineEdit *>("txtGrd"); }
    // Types into the cell of the current test's row and commits with Enter.
    void type(int row, int col, const QString &text)
    {
        click(row, col);
        // type stops the test when the clicked cell opens no editor.
        ASSERT_TRUE(txtGrd()->isVisible()) << col;
        QTest::keyClicks(txtGrd(), text);
        QTest::keyClick(txtGrd(), Qt::Key_Return);
    }

    QList<bool> recalcs;
    QList<int> saved;
};

TEST_F(EditorTest, ARenameIsUpperCaseAndMarkedRenamed)
{
    // With autosave on, a rename of row 2 saves test index 1 once and asks for one refresh without
    // recalculation.
    app().cfg.autosave = 1;
    type(2, 1, "run b");
    EXPECT_EQ(cell(2, 1), "RUN B");
    EXPECT_EQ(cell(2, 43), "r");
    EXPECT_EQ(grd()->item(1, 1)->text(), "RUN B");
    EXPECT_EQ(saved, QList<int>{1});
    EXPECT_EQ(recalcs, QList<bool>{false});
}

TEST_F(EditorTest, TheRatioTakesAPointForAComma)
{
    app().cfg.autosave = 0;
    // The recalculate button shows beside the ratio column's editor.
    click(1, 13);
    EXPECT_TRUE(w().findChild<QPushButton *>("picCalcular")->isVisible());
    QTest::keyClicks(txtGrd(), "1,25");
    QTest::keyClick(txtGrd(), Qt::Key_Return);
    EXPECT_EQ(cell(1, 13), "1.25");
    // Row 1 is chart test 0, so the chart's test data is read after aiming testsel at it.
    chart().setTestsel(0);
    EXPECT_FLOAT_EQ(chart().Test(TD_Ratio).toFloat(), 1.25f);
    EXPECT_EQ(recalcs, QList<bool>{true});
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(cell(1, 43), "n"); // a new test stays new
}

TEST_F(EditorTest, APressureInDisplayUnitsRecalculatesTheCorrection)
{
    // The pressure is stored as 990.0 and copied into column 17, column 19 is emptied, and the
    // refresh recalculates.
    type(1, 18, "990");
    EXPECT_EQ(cell(1, 18), "990.0");
    EXPECT_EQ(cell(1, 17), "990.0");
    EXPECT_EQ(cell(1, 19), "");
    EXPECT_EQ(recalcs, QList<bool>{true});
}

TEST_F(EditorTest, EscapeDiscardsTheTypedText)
{
    click(1, 22);
    QTest::keyClicks(txtGrd(), "lost");
    EXPECT_FALSE(w().keyPreviewOn); // the window's keys wait while a cell is typed
    QTest::keyClick(txtGrd(), Qt::Key_Escape);
    EXPECT_FALSE(txtGrd()->isVisible());
    EXPECT_TRUE(w().keyPreviewOn);
    EXPECT_EQ(cell(1, 22), "");
    EXPECT_TRUE(recalcs.isEmpty());
    EXPECT_TRUE(w().isVisible()); // Esc did not reach the window
}

TEST_F(EditorTest, ReadOnlyCellsOpenNoEditor)
{
    // A click on a read-only column opens no text box.
    for (int col : {3, 10, 43}) {
        click(1, col);
        EXPECT_FALSE(txtGrd()->isVisible()) << col;
    }
}

TEST_F(EditorTest, TheNormListEmptiesTheFactor)
{
    click(1, 20);
    auto *list = w().findChild<QComboBox *>("cmbCorrection");
    ASSERT_TRUE(list->isVisible());
    // A fresh test's norm cell selects the "ISO 1585" entry.
    EXPECT_EQ(list->currentText(), "ISO 1585");
    list->setCurrentIndex(list->findText("DIN 70020"));
    // setCurrentIndex does not emit activated, so the user's choice is simulated by emitting it.
    emit list->activated(list->currentIndex());
    EXPECT_EQ(cell(1, 20), "DIN 70020");
    EXPECT_EQ(cell(1, 19), "");
    EXPECT_EQ(cell(1, 43), "n");
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(recalcs, QList<bool>{false});
}

TEST_F(EditorTest, CommentsKeepTheirLinesOnOneLine)
{
    // The hook stands in for the comment dialog, and returning true accepts its text.
    w().hooks.frmComment = [](QString &text) {
        text = "gear 3\r\ndry\nrun #2";
        return true;
    };
    click(1, 22);
    auto *button = w().findChild<QPushButton *>("cmdComments");
    ASSERT_TRUE(button->isVisible());
    button->click();
    EXPECT_EQ(cell(1, 22), "gear 3|dry|run []2");
    EXPECT_FALSE(txtGrd()->isVisible());
}

TEST_F(EditorTest, ThePropertiesWindowEditsTheCurrentTest)
{
    click(2, 1);
    // Row 2 is test B, so double-clicking it opens the window titled "B".
    emit grd()->cellDoubleClicked(1, 1);
    frmTestProperties *p = grid().properties();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->isVisible());
    EXPECT_EQ(p->windowTitle(), "B");
    p->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(p));
    // Rows of columns without a title are not shown.
    for (int col : {2, 14, 17, 30, 38, 42})
        EXPECT_TRUE(p->grd->isRowHidden(col - 1)) << col;
    // Table row 12 shows column 13, and table row 9 takes column 10's grey from the test grid.
    EXPECT_EQ(p->grd->item(12, 1)->text(), "2.5");
    EXPECT_EQ(p->grd->item(9, 1)->background().color(), QColor(0xA0, 0xA0, 0xA0));

    // Clicks the value cell for a test-grid column, at table row col - 1.
    const auto clickRow = [&](int col) {
        const QRect r = p->grd->visualRect(p->grd->model()->index(col - 1, 1));
        QTest::mouseClick(p->grd->viewport(), Qt::LeftButton, {}, r.center());
    };
    clickRow(10);
    EXPECT_FALSE(p->txtGrd->isVisible()); // a grey property
    clickRow(24);
    ASSERT_TRUE(p->txtGrd->isVisible());
    QTest::keyClicks(p->txtGrd, "1500");
    // Tab commits just as Enter does, and the 1500 becomes "1500.0" with a recalculation.
    QTest::keyClick(p->txtGrd, Qt::Key_Tab);
    EXPECT_EQ(cell(2, 24), "1500.0");
    EXPECT_EQ(recalcs, QList<bool>{true});

    // Esc closes the window; the pending edit is committed first.
    clickRow(21);
    ASSERT_TRUE(p->txtGrd->isVisible());
    QTest::keyClicks(p->txtGrd, "0.5");
    QPointer<frmTestProperties> window(p);
    QTest::keyClick(p->txtGrd, Qt::Key_Escape);
    EXPECT_EQ(cell(2, 21), " .5");
    // WA_DeleteOnClose defers the deletion, and this flushes it so the QPointer can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(EditorTest, EnterCommitsAndClosesAndNoKeyMovesTheEditor)
{
    w().menus.mnProperties->trigger();
    frmTestProperties *p = grid().properties();
    ASSERT_NE(p, nullptr);
    // The test grid (cells by column) and the properties window (by row).
    struct Host {
        const char *name;
        QTableWidget *grd;
        QLineEdit *box;
        std::function<QModelIndex(int col)> cellOf;
    };
    // cellOf maps a test-grid column to each host's cell: row 0 and that column in the test grid,
    // or row col - 1 and column 1 in the properties window.
    const Host hosts[] = {
        {"test grid", grd(), txtGrd(), [this](int col) { return grd()->model()->index(0, col); }},
        {"properties", p->grd, p->txtGrd,
         [p](int col) { return p->grd->model()->index(col - 1, 1); }},
    };
    const auto cellAt = [](const QModelIndex &i) { return std::pair(i.row(), i.column()); };
    for (const Host &h : hosts) {
        h.grd->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(h.grd->window())) << h.name;
        const auto open = [&](int col) {
            h.grd->scrollTo(h.cellOf(col));
            QTest::mouseClick(h.grd->viewport(), Qt::LeftButton, {},
                              h.grd->visualRect(h.cellOf(col)).center());
            EXPECT_TRUE(h.box->isVisible()) << h.name << " " << col;
        };
        open(24);
        QTest::keyClicks(h.box, "70");
        QTest::keyClick(h.box, Qt::Key_Return);
        // Both hosts edit test row 1, because the menu opened the window on the current test, C.
        EXPECT_EQ(cell(1, 24), "70.0") << h.name;
        EXPECT_FALSE(h.box->isVisible()) << h.name << ": Enter closes the editor";
        EXPECT_EQ(cellAt(h.grd->currentIndex()), cellAt(h.cellOf(24))) << h.name;

        open(15);
        // Neither arrow nor page keys move the current cell or close the box.
        for (int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageDown}) {
            QTest::keyClick(h.box, Qt::Key(key));
            EXPECT_TRUE(h.box->isVisible()) << h.name << " key " << key;
            EXPECT_EQ(cellAt(h.grd->currentIndex()), cellAt(h.cellOf(15)))
                << h.name << " key " << key;
        }
        EXPECT_EQ(chart().TestSelCUR(), 0) << h.name << ": the current test stays";
        QTest::keyClick(h.box, Qt::Key_Escape);
        // In the properties window Esc closes and deletes the window, so the loop stops there.
        if (h.grd == p->grd)
            break; // Esc closed the window
        EXPECT_FALSE(h.box->isVisible());
    }
}

TEST_F(EditorTest, ThePropertiesWindowOpensAsLargeAsItsRowsNeedOverItsOwner)
{
    // The main window fills the screen, so the properties window has the whole available area to
    // fit in.
    w().setGeometry(w().screen()->availableGeometry());
    w().menus.mnProperties->trigger();
    frmTestProperties *p = grid().properties();
    ASSERT_NE(p, nullptr);
    QCoreApplication::processEvents();
    const QRect screen = p->screen()->availableGeometry();
    const QString size = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    EXPECT_TRUE(screen.contains(p->frameGeometry()))
        << size.toStdString() << " " << p->frameGeometry().x() << "," << p->frameGeometry().y() << " "
        << p->frameGeometry().width() << "x" << p->frameGeometry().height();
    // Every shown row without scrolling where the screen allows it.
    QHeaderView *rows = p->grd->verticalHeader();
    // A vertical scroll bar is allowed only when the rows and header come within 60 pixels of the
    // screen height.
    if (rows->length() + p->grd->horizontalHeader()->height() < screen.height() - 60) {
        EXPECT_FALSE(p->grd->verticalScrollBar()->isVisible()) << size.toStdString();
    }
    // The names and the values fit their columns.
    for (int r = 0; r < p->grd->rowCount(); ++r) {
        if (p->grd->isRowHidden(r) || r == 38) // the controller snapshot is wider than any screen
            continue;
        for (int c = 0; c < 2; ++c) {
            const QString text = p->grd->item(r, c)->text();
            // Each shown text must fit its column with 6 pixels to spare.
            EXPECT_LE(p->grd->fontMetrics().horizontalAdvance(text) + 6, p->grd->columnWidth(c))
                << "row " << r << " '" << text.toStdString() << "'";
        }
    }
    // Centred over the main window, below its menu bar.
    EXPECT_LE(std::abs(p->frameGeometry().center().x() - w().frameGeometry().center().x()), 2);
    // The window's top lies below the main window's menu bar.
    EXPECT_GT(p->y(), w().menuBar()->mapToGlobal(QPoint(0, 0)).y() + w().menuBar()->height() - 1);
}

TEST_F(EditorTest, ThePropertiesWindowFollowsTheCurrentTest)
{
    w().menus.mnProperties->trigger();
    frmTestProperties *p = grid().properties();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->windowTitle(), "C");
    // Clicking test A's row retitles the window and refreshes its values, since row 0 shows column
    // 1, the name.
    click(3, 1);
    EXPECT_EQ(p->windowTitle(), "A");
    EXPECT_EQ(p->grd->item(0, 1)->text(), "A");
}

} // namespace
} // namespace kv::testgrid::test

namespace kv::testgrid::test
{
namespace
{

// The program's own recalculation behind the editor.
TEST_F(GridTest, EditsRecalculateThePowerAndTheCorrection)
{
    loadThree();
    showAll();
    app().cfg.autosave = 0;
    // The real refresh runs once first, so column 3 has a computed value to compare against.
    w().hooks.ActualizaTodo(true);
    const QString before = cell(1, 3);
    click(1, 29);
    QLineEdit *box = w().findChild<QLineEdit *>("txtGrd");
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, "9.5");
    QTest::keyClick(box, Qt::Key_Return);
    chart().setTestsel(0);
    // Column 29's edit reaches the chart as the test's inertia, and the recalculation changes
    // column 3.
    EXPECT_FLOAT_EQ(chart().Test(TD_Inertia).toFloat(), 9.5f);
    EXPECT_NE(cell(1, 3), before);

    // A temperature empties the factor; the recalculation computes it again.
    click(1, 19);
    click(1, 15);
    ASSERT_TRUE(box->isVisible());
    QTest::keyClicks(box, "35");
    QTest::keyClick(box, Qt::Key_Return);
    // A temperature typed in column 15 is stored in column 14 as "35.0". The recalculation then
    // fills column 19 with a value other than "1".
    EXPECT_EQ(cell(1, 14), "35.0");
    EXPECT_FALSE(cell(1, 19).isEmpty());
    EXPECT_NE(cell(1, 19), "1");
}

} // namespace
} // namespace kv::testgrid::test
