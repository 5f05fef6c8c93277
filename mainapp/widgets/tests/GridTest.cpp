// The grid cell editor driven with real keys and clicks on the offscreen
// platform.
#include "mainapp/widgets/GRID.h"

#include "mainapp/common/Settings.h"
#include "mainapp/common/SettingsStore.h"

#include "TempHome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kv::grid::test
{
namespace
{

// One recorded host call. Validation entries use row -1 because ValidarCelda receives no row.
struct Edit {
    int row, col;
    QString text;
    bool operator==(const Edit &o) const { return row == o.row && col == o.col && text == o.text; }
};

// A host window: 4 rows of 5 columns, column 0 fixed; it opens the text
// box on every cell it is asked to edit.
class Host : public QWidget, public GridEvents
{
public:
    explicit Host(kv::common::SettingsStore &store)
    {
        // The window's name is the settings section of the widths and the grid's name prefixes the
        // keys, as "frmHost" and "grd_colwidth3" in the tests show.
        setObjectName("frmHost");
        grd->setObjectName("grd");
        grd->setRowCount(4);
        grd->setColumnCount(5);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 5; ++c)
                grd->setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(grd);
        cmb->addItems({"50", "300", "600"});
        cmb->hide();
        // With fixedCols 1, column 0 is never edited. `cargando` is bound by reference, so the
        // tests can switch it on and off.
        grid.inicializar(this, cargando, grd, txt, *this, store, 1);
        resize(600, 300);
    }
    void EditarCelda(GRID &g, int row, int col, const QString &valor) override
    {
        // The call is recorded before the editor opens, so edits.back() is always the latest cell
        // the editor was sent to.
        edits.push_back({row, col, valor});
        if (useCombo)
            g.EditarCombo(cmb);
        else
            g.EditarCelda();
    }
    void ValidarCelda(GRID &, int col, QString &valor, bool &cancel) override
    {
        validated.push_back({-1, col, valor});
        // Rewriting the value shows that the host's changed text, not the typed text, reaches the
        // cell: "1,5" becomes "1.5".
        valor.replace(',', '.');
        cancel = refuse;
    }
    void OcultarCajas(GRID &) override
    {
        ++hides;
        cmb->hide();
    }
    // Puts the editor on a cell as a click does.
    void open(int row, int col)
    {
        // Making the cell current can already call the host's EditarCelda, so edits is cleared
        // afterwards and only later moves are counted.
        grd->setCurrentCell(row, col);
        edits.clear();
        grid.EditarCelda();
    }
    QString cell(int row, int col) const { return grd->item(row, col)->text(); }

    bool cargando = false;
    bool refuse = false;
    bool useCombo = false;
    int hides = 0;
    QTableWidget *grd = new QTableWidget(this);
    QLineEdit *txt = new QLineEdit(this);
    QComboBox *cmb = new QComboBox(this);
    GRID grid;
    std::vector<Edit> edits, validated;
};

class GridTest : public kv::test::TempHomeTest
{
protected:
    void type(const QString &text) { QTest::keyClicks(host.txt, text); }
    void key(Qt::Key k) { QTest::keyClick(host.txt, k); }

    kv::common::SettingsStore store;
    Host host{store};
};

TEST_F(GridTest, TabSkipsHiddenAndReadOnlyCellsAndStaysAtTheEnd)
{
    // Column 2 is hidden by width 0 and cell (0,3) is read-only by its grey colour, so Tab from
    // (0,1) skips both and lands on (0,4).
    host.grd->setColumnWidth(2, 0);
    host.grd->item(0, 3)->setForeground(QColor(0x80, 0x80, 0x80));
    host.grd->setRowHidden(1, true);
    host.open(0, 1);
    EXPECT_EQ(host.txt->text(), "r0c1");
    key(Qt::Key_Tab);
    EXPECT_EQ(host.edits.back(), (Edit{0, 4, "r0c4"}));
    // Row 1 is hidden, and column 0 is fixed.
    key(Qt::Key_Tab); // next shown row, first editable column
    EXPECT_EQ(host.edits.back(), (Edit{2, 1, "r2c1"}));
    host.open(3, 4);
    // At the last cell, Tab raises the same cell again, which is the only recorded edit.
    key(Qt::Key_Tab);
    EXPECT_EQ(host.edits, (std::vector<Edit>{{3, 4, "r3c4"}}));
    EXPECT_TRUE(host.validated.empty()); // nothing typed, nothing validated
    EXPECT_TRUE(host.grid.activo());
}

TEST_F(GridTest, ChangedTextIsValidatedAndWrittenIntoTheCellWhereTheEditStarted)
{
    host.open(1, 2);
    type("1,5");
    {
        // The host moves the current cell itself while loading.
        host.cargando = true;
        // The current cell is moved while loading; the editor ignores this, and Tab still commits
        // into (1,2).
        host.grd->setCurrentCell(3, 3);
        host.cargando = false;
    }
    key(Qt::Key_Tab);
    ASSERT_EQ(host.validated.size(), 1u);
    EXPECT_EQ(host.validated[0], (Edit{-1, 2, "1,5"}));
    EXPECT_EQ(host.cell(1, 2), "1.5"); // as the host left it
    EXPECT_EQ(host.cell(3, 3), "r3c3");
}

TEST_F(GridTest, EscapeDropsTheEditAndCancelKeepsTheCellButStillMoves)
{
    host.open(0, 1);
    type("lost");
    // Escape discards without validating and hides the editor.
    key(Qt::Key_Escape);
    EXPECT_TRUE(host.validated.empty());
    EXPECT_EQ(host.cell(0, 1), "r0c1");
    EXPECT_FALSE(host.txt->isVisible());

    host.refuse = true;
    host.open(0, 1);
    type("refused");
    // The host refuses the text: it is validated once and the cell keeps its old text, yet Down
    // still moves the editor to (1,1).
    key(Qt::Key_Down);
    EXPECT_EQ(host.validated.size(), 1u);
    EXPECT_EQ(host.cell(0, 1), "r0c1");
    EXPECT_EQ(host.edits.back(), (Edit{1, 1, "r1c1"}));
    EXPECT_FALSE(host.grid.activo()); // Enter does nothing after an arrow move
}

TEST_F(GridTest, ArrowsMoveOverShownCellsAndStopAtTheEdges)
{
    host.grd->setRowHidden(1, true);
    host.open(0, 1);
    key(Qt::Key_Down);
    EXPECT_EQ(host.edits.back(), (Edit{2, 1, "r2c1"}));
    key(Qt::Key_Up);
    EXPECT_EQ(host.edits.back(), (Edit{0, 1, "r0c1"}));
    key(Qt::Key_Up);
    // Up on the first row does not stop; it raises the same cell again.
    EXPECT_EQ(host.edits.back(), (Edit{0, 1, "r0c1"})); // first row: same cell again
    const std::size_t moves = host.edits.size();
    key(Qt::Key_Left); // the text is selected: the key only drops the selection
    EXPECT_EQ(host.edits.size(), moves);
    host.txt->setCursorPosition(0);
    key(Qt::Key_Left); // column 1 is the first editable column
    EXPECT_EQ(host.edits.back(), (Edit{0, 1, "r0c1"}));
    host.open(3, 3);
    host.txt->setCursorPosition(1);
    key(Qt::Key_Right); // inside the text: the caret moves
    EXPECT_TRUE(host.edits.empty());
    host.txt->end(false);
    key(Qt::Key_Right); // at the end: like Tab
    EXPECT_EQ(host.edits.back(), (Edit{3, 4, "r3c4"}));
    key(Qt::Key_Down);
    EXPECT_EQ(host.edits.back(), (Edit{3, 4, "r3c4"}));
}

TEST_F(GridTest, EnterMovesOnlyAfterAClickOrTab)
{
    host.show();
    const QRect cell = host.grd->visualRect(host.grd->model()->index(0, 1));
    QTest::mouseClick(host.grd->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_FALSE(host.edits.empty());
    EXPECT_EQ(host.edits.back(), (Edit{0, 1, "r0c1"}));
    EXPECT_TRUE(host.grid.activo());
    // After a click, Return behaves like Tab.
    key(Qt::Key_Return);
    EXPECT_EQ(host.edits.back(), (Edit{0, 2, "r0c2"}));
    key(Qt::Key_Up);
    const std::size_t before = host.edits.size();
    // Up clears the state set by the click, so this Return moves nothing.
    key(Qt::Key_Return);
    EXPECT_EQ(host.edits.size(), before);
}

TEST_F(GridTest, ClickOnAFixedColumnRaisesOnlyTheCellChange)
{
    host.show();
    host.edits.clear();
    const QRect fixed = host.grd->visualRect(host.grd->model()->index(2, 0));
    // A click on the fixed column still gives exactly one host call, for (2,0).
    QTest::mouseClick(host.grd->viewport(), Qt::LeftButton, {}, fixed.center());
    EXPECT_EQ(host.edits, (std::vector<Edit>{{2, 0, "r2c0"}}));
}

TEST_F(GridTest, ComboSelectsTheEntryThatMatchesExactly)
{
    host.useCombo = true;
    host.grd->item(0, 1)->setText("300");
    host.grd->item(1, 1)->setText("30");
    host.grd->setCurrentCell(0, 1);
    host.grid.EditarCombo(host.cmb);
    EXPECT_EQ(host.cmb->currentText(), "300");
    host.grd->setCurrentCell(1, 1);
    // "30" is a prefix of "300" but not an exact match, so no entry is selected.
    host.grid.EditarCombo(host.cmb);
    EXPECT_EQ(host.cmb->currentIndex(), -1);
    EXPECT_FALSE(host.cargando);
}

TEST_F(GridTest, ColumnWidthsAreStoredOnHideAndLoadedOnRequest)
{
    host.show();
    host.grd->setColumnWidth(3, 80);
    host.hide();
    // Hiding the window stores the widths; 80 pixels is stored as "1200".
    EXPECT_EQ(store.read(kv::common::kAppSettings, "frmHost", "grd_colwidth3"), "1200");
    host.grd->setColumnWidth(3, 20);
    host.grid.CargarColWidths();
    EXPECT_EQ(host.grd->columnWidth(3), 80);
}

// A stored width that is no whole number of pixels shows at the nearest
// pixel and, left as it shows, is stored again as it was read.
TEST_F(GridTest, AWidthLeftAsItShowsIsStoredAsItWasRead)
{
    const struct {
        const char *stored;
        int pixels;
    } cases[] = {{"2500", 167}, {"1700", 113}, {" 1000", 67}, {"0", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        store.write(kv::common::kAppSettings, "frmHost", "grd_colwidth2", c.stored);
        host.grid.CargarColWidths();
        EXPECT_EQ(host.grd->columnWidth(2), c.pixels);
        host.show();
        host.hide();
        // The width was not touched, so saving writes back the exact text that was read, leading
        // space included.
        EXPECT_EQ(store.read(kv::common::kAppSettings, "frmHost", "grd_colwidth2"), c.stored);
    }
}

} // namespace
} // namespace kv::grid::test
