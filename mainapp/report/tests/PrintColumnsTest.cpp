// The print column chooser: the titled columns listed with their flags, OK
// storing every flag in the settings, Esc keeping them, Show and Hide All,
// and the chooser opened from the configuration dialog.
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "WindowShot.h"
#include "mainapp/common/App.h"
#include "mainapp/common/MainHelpers.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/report/frmPrintColumns.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

using kv::mainwindow::test::ProgramTest;
using kv::report::frmPrintColumns;

namespace
{

// Each test starts with the main window's Form_Load already run, before any chooser is built from
// its grid.
class PrintColumnsTest : public ProgramTest
{
protected:
    PrintColumnsTest() { w().Form_Load({}); }
    // Returns the first list item whose text equals the column title exactly, or nullptr when the
    // chooser lists no such title.
    QListWidgetItem *entry(frmPrintColumns &c, const QString &title)
    {
        const auto found = c.lst->findItems(title, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
};

TEST_F(PrintColumnsTest, ListsTitledColumnsAndStoresTheChoice)
{
    const kv::analysis::TestGrid &grid = w().tests;
    // Column 3 gets flag 1 and column 4 flag 2; only flag 1 shows as checked, and the chooser
    // opens with column 1 unchecked.
    app().cfg.print_columns.fill(0);
    app().cfg.print_columns[3] = 1;
    app().cfg.print_columns[4] = 2; // printed, but shown unchecked
    // One list entry is expected per column 0..43 whose header in row 0 is not empty.
    int titled = 0;
    for (int col = 0; col < 44; ++col)
        titled += grid.TextMatrix(0, col).isEmpty() ? 0 : 1;
    {
        frmPrintColumns chooser(app(), grid, &w());
        EXPECT_EQ(chooser.lst->count(), titled);
        EXPECT_EQ(entry(chooser, grid.TextMatrix(0, 3))->checkState(), Qt::Checked);
        EXPECT_EQ(entry(chooser, grid.TextMatrix(0, 4))->checkState(), Qt::Unchecked);
        entry(chooser, grid.TextMatrix(0, 1))->setCheckState(Qt::Checked);
        chooser.show();
        kv::test::SaveShot(chooser, "frmPrintColumns");
        QTest::mouseClick(chooser.cmdAceptar, Qt::LeftButton);
    }
    // Stored, and read back at the next start.
    app().cfg.print_columns.fill(7);
    // Every flag was overwritten with 7 first, so each value checked below comes from what
    // LoadPrintColumns reads back.
    kv::common::LoadPrintColumns(app());
    // Expected after OK: columns 1 and 3 checked give 1; column 4 was shown unchecked and stays
    // so, giving 0; column 44 is not listed and reads 0.
    for (int col = 0; col < 45; ++col)
        EXPECT_EQ(app().cfg.print_columns[col], col == 44 ? 0 : (col == 1 || col == 3) ? 1 : 0)
            << "column " << col;
    frmPrintColumns again(app(), grid, &w());
    EXPECT_EQ(entry(again, grid.TextMatrix(0, 1))->checkState(), Qt::Checked);
}

TEST_F(PrintColumnsTest, EscKeepsFlagsAndShowHideAllWaitForOk)
{
    const auto before = app().cfg.print_columns;
    frmPrintColumns chooser(app(), w().tests, &w());
    chooser.show();
    chooser.mnShowAll->trigger();
    for (int i = 0; i < chooser.lst->count(); ++i)
        EXPECT_EQ(chooser.lst->item(i)->checkState(), Qt::Checked);
    // Esc closes without storing, so Show All's checks never reach the settings.
    QTest::keyClick(&chooser, Qt::Key_Escape);
    EXPECT_EQ(app().cfg.print_columns, before);
    // Hide All followed by OK stores 0 for each column 0..43.
    chooser.mnHideAll->trigger();
    chooser.cmdAceptar->click();
    for (int col = 0; col < 44; ++col)
        EXPECT_EQ(app().cfg.print_columns[col], 0);
}

TEST_F(PrintColumnsTest, OpensFromTheConfigurationDialog)
{
    bool opened = false;
    // The handlers nest: the configuration dialog's handler clicks its button, the chooser's
    // records its type and closes it, then queues one more handler that closes the next modal
    // window shown.
    kv::common::test::answerNextModal([&](QWidget *config) {
        kv::common::test::answerNextModal([&](QWidget *chooser) {
            opened = qobject_cast<frmPrintColumns *>(chooser) != nullptr;
            chooser->close();
            kv::common::test::answerNextModal([](QWidget *c) { c->close(); });
        });
        config->findChild<QPushButton *>("cmdPrintColumns")->click();
    });
    w().menus.mnConfiguracion->trigger();
    EXPECT_TRUE(opened);
}

} // namespace
