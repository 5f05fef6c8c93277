/*
 * Tests of the configuration dialog's buttons and choices, each run through the ConfigTest
 * fixture. A test opens the dialog with open(), calls a control's handler directly, then checks
 * the grid cells, the stored values, the chart and the app's settings. Any answer a handler will
 * ask for is queued before the call with yes(), no(), colour() or an empty reply, and asked
 * records each message shown, so its size counts the questions.
 */
#include "ConfigFixture.h"

#include "mainapp/common/Colours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

namespace kv::config::test
{
namespace
{

// Packs a QColor with kv::common::RGB so that grid backgrounds compare with the stored and chart
// colour integers; for example, QColor(0, 0, 255) gives 0xFF0000 in the background test below.
std::int32_t bgr(const QColor &c)
{
    return kv::common::RGB(c.red(), c.green(), c.blue());
}

class ActionsTest : public ConfigTest
{
protected:
    // Runs before any test opens the dialog, so the colour grid starts from the colour table
    // loaded into app.
    ActionsTest() { kv::common::LoadColors(app); }
    // Reads a colour-grid cell's background as a packed integer; the item at (row, col) must exist
    // on the colour page.
    std::int32_t cell(frmConfiguration &dlg, int row, int col)
    {
        return bgr(dlg.grd->item(row, col)->background().color());
    }
    // Looks up the fixture's grid by row and column; with tests loaded by addTests, rows 1 and 2
    // hold the first two tests.
    QString cellText(int row, int col) { return grid[{row, col}]; }
    // Each test is added from the same pair, 48 and 49; the recolouring test then finds channel 49
    // in each one.
    void addTests(int n)
    {
        for (int i = 0; i < n; ++i)
            addTest({48, 49});
    }
};

// The colour page has one row per channel. Darken then Lighten need not give back the original, so
// the expected value is Lighten(Darken(before)), and row 0 must stay as it was.
TEST_F(ActionsTest, DarkerAndLighterChangeOnlyTheCurrentRow)
{
    auto dlg = open();
    dlg->pestana->setCurrentIndex(3);
    ASSERT_EQ(dlg->grd->rowCount(), app.channels.ch_count);
    const std::int32_t other = cell(*dlg, 0, 1);
    const std::int32_t before = cell(*dlg, 2, 4);
    dlg->grd->setCurrentCell(2, 4);
    dlg->cmdDark_Click();
    EXPECT_EQ(cell(*dlg, 2, 4), kv::common::DarkenColor(before));
    dlg->cmdLight_Click();
    EXPECT_EQ(cell(*dlg, 2, 4), kv::common::LightenColor(kv::common::DarkenColor(before)));
    EXPECT_EQ(cell(*dlg, 0, 1), other);
    EXPECT_TRUE(dlg->colours_changed);
    dlg->cmdAceptar_Click();
    // Column 4 of row 2 is stored as color0302 and read back as app.colours.at(3, 2): the slot is
    // the column minus 1, and both numbers take two digits.
    const std::int32_t saved = kv::common::LightenColor(kv::common::DarkenColor(before));
    EXPECT_EQ(stored("color32", "color0302"), QString::number(saved));
    EXPECT_EQ(app.colours.at(3, 2), saved);
    EXPECT_EQ(chart.gch(2, kv::chart::chcolor).toInt(), cell(*dlg, 2, 1)); // slot 0: the live row
}

// Only two tests are loaded, so only slots 1 and 2 recolour them: test 0 gets red 10 and test 1
// gets red 20. Slot 7 (column 8, red 80) is still stored as color0701 = 80.
TEST_F(ActionsTest, OkRecoloursOnlyTheLoadedTests)
{
    addTests(2);
    auto dlg = open();
    dlg->pestana->setCurrentIndex(3);
    for (int slot = 1; slot <= 8; ++slot)
        dlg->grd->item(1, slot)->setBackground(QColor(slot * 10, 0, 0));
    // Set here because backgrounds were written straight into the grid cells rather than through
    // the colour dialog.
    dlg->colours_changed = true;
    dlg->cmdAceptar_Click();
    for (std::int16_t t = 0; t < 2; ++t) {
        chart.setTestsel(t);
        EXPECT_EQ(chart.Info(chart.FindCh(49), kv::chart::chcolor).toInt(), (t + 1) * 10);
    }
    EXPECT_EQ(stored("color32", "color0701"), "80");
}

TEST_F(ActionsTest, ColourDialogCancelAndRestore)
{
    auto dlg = open();
    dlg->pestana->setCurrentIndex(3);
    const std::int32_t before = cell(*dlg, 1, 2);
    // An empty reply cancels the colour chooser, so the cell and the changed flag stay untouched.
    replies.push_back({});
    dlg->grdColours_DoubleClick(1, 2);
    EXPECT_EQ(cell(*dlg, 1, 2), before);
    EXPECT_FALSE(dlg->colours_changed);
    colour(QColor(1, 2, 3));
    dlg->grdColours_DoubleClick(1, 2);
    EXPECT_EQ(cell(*dlg, 1, 2), kv::common::RGB(1, 2, 3));
    colour(QColor(0, 0, 255));
    dlg->lblBackColor_Click();
    EXPECT_EQ(stored("color32", "background"), QString::number(0xFF0000));
    EXPECT_EQ(chart.BackColor(), 0xFF0000);
    // Restore removes the stored colour keys and resets the chart background to 0, and the later
    // reject does not bring them back.
    storeValue("color32", "color0000", "5");
    dlg->cmdRestore_Click();
    dlg->reject();
    EXPECT_EQ(stored("color32", "color0000"), "<none>");
    EXPECT_EQ(stored("color32", "background"), "<none>");
    EXPECT_EQ(chart.BackColor(), 0);
}

// Correction index 7 takes the fixed factor: both loaded rows get 2.5 in column 19, FIXED in
// column 20 and the mark * in column 43. Index 4 empties the factor and makes the field read-only.
// Answering no leaves the rows as they were.
TEST_F(ActionsTest, CorrectionIsPushedIntoTheLoadedTests)
{
    auto dlg = open();
    dlg->cmbCorrection->setCurrentIndex(7);
    dlg->cmbCorrection_Click();
    EXPECT_TRUE(asked.empty()); // no test loaded
    EXPECT_FALSE(dlg->txtFixed->isReadOnly());
    addTests(2);
    dlg->txtFixed->setText("2.5");
    yes();
    dlg->cmbCorrection_Click();
    for (int row : {1, 2}) {
        EXPECT_EQ(cellText(row, 19), "2.5");
        EXPECT_EQ(cellText(row, 20), "FIXED");
        EXPECT_EQ(cellText(row, 43), "*");
    }
    dlg->cmbCorrection->setCurrentIndex(4);
    yes();
    dlg->cmbCorrection_Click();
    EXPECT_EQ(cellText(1, 19), "");
    EXPECT_EQ(cellText(1, 20), "DIN 70020");
    EXPECT_TRUE(dlg->txtFixed->isReadOnly());
    no();
    dlg->cmbCorrection->setCurrentIndex(1);
    dlg->cmbCorrection_Click();
    EXPECT_EQ(cellText(1, 20), "DIN 70020");
}

// The first click toggles the box away from was and the second toggles it back, so the loaded row
// records was as Y or N.
TEST_F(ActionsTest, DisplacementAsksEvenWithoutTests)
{
    auto dlg = open();
    const bool was = dlg->chkCilindrada->isChecked();
    no();
    dlg->chkCilindrada->click();
    EXPECT_EQ(asked.size(), 1u);
    addTests(1);
    yes();
    dlg->chkCilindrada->click();
    EXPECT_EQ(cellText(1, 9), was ? "Y" : "N");
    EXPECT_EQ(cellText(1, 43), "*");
}

// The button regroups channels 2 and 3 and selects HP unit 2 in the combo at once, but unit_hp
// changes only on Ok, so reject keeps 0.
TEST_F(ActionsTest, FiveTwoFiveTwoActsAtOnceButTheUnitWaitsForOk)
{
    app.cfg.unit_hp = 0;
    auto dlg = open();
    dlg->cmd5252_Click();
    EXPECT_EQ(dlg->cmbHP->currentIndex(), 2);
    EXPECT_EQ(chart.gch(2, kv::chart::chgroup).toInt(), 1);
    EXPECT_EQ(chart.gch(3, kv::chart::chgroup).toInt(), 1);
    dlg->reject();
    EXPECT_EQ(app.cfg.unit_hp, 0);
}

// One recalculation, passed true, and a closing message follow the filter values pushed to the
// chart.
TEST_F(ActionsTest, FilterUpdateRecalculatesTheTests)
{
    addTests(1);
    auto dlg = open();
    dlg->txtFiltroA->setText("7");
    dlg->chkLowPass2->setChecked(true);
    dlg->cmdUpdateFilter_Click();
    EXPECT_EQ(chart.FilterA(), 7);
    EXPECT_EQ(chart.LowPass2(), 1);
    EXPECT_EQ(refreshes, std::vector<bool>{true});
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().text, "Filters have been updated in the loaded tests");
}

// Picking a language empties the font setting and the font selection; choosing a font afterwards
// stores its name. A fresh dialog's print-columns button calls its hook exactly once.
TEST_F(ActionsTest, ALanguageChangeClearsTheFont)
{
    auto dlg = open();
    if (dlg->cmbIdioma->count() == 0)
        GTEST_SKIP() << "no language file installed";
    app.cfg.ui_font = "Some Font";
    dlg->cmbIdioma->setCurrentIndex(0);
    dlg->cmbIdioma_Click();
    EXPECT_EQ(app.cfg.language, dlg->cmbIdioma->itemText(0));
    EXPECT_EQ(app.cfg.ui_font, "");
    EXPECT_EQ(dlg->cmbFont->currentIndex(), -1);
    if (dlg->cmbFont->count() > 0) {
        dlg->cmbFont->setCurrentIndex(0);
        dlg->cmbFont_Click();
        EXPECT_EQ(app.cfg.ui_font, dlg->cmbFont->itemText(0));
    }
    int printColumns = 0;
    hooks.ShowPrintColumns = [&](QWidget *) { ++printColumns; };
    open()->cmdPrintColumns->click();
    EXPECT_EQ(printColumns, 1);
}

} // namespace
} // namespace kv::config::test
