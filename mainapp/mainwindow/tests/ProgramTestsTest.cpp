// New tests and their recalculation inside the whole program.
#include "ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/mainwindow/StatusPanels.h"


#include <QAction>
#include <QTableWidget>
#include <QTest>

using kv::mainwindow::test::ProgramTest;
using namespace kv::chart;

TEST_F(ProgramTest, NewTestsAreCountedInTheStatusBar)
{
    w().Form_Load({});
    int repaints = 0;
    w().hooks.ActualizaColoresEnsayos = [&] { ++repaints; };
    program.link.state.identity.fw_version_text = "fw 9";
    program.link.state.rows.sample_pos = 77;
    kv::analysis::AddTest(w().testContext, "run1");
    kv::analysis::AddTest(w().testContext, "/tests/run2.kv1");
    EXPECT_EQ(w().estado->text("tests"), "2 " + app().lang_text(123));
    EXPECT_EQ(repaints, 2);
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "RUN2");
    EXPECT_EQ(w().tests.TextMatrix(1, 37), "fw 9");
    EXPECT_EQ(program.link.state.rows.sample_pos, 0);
    EXPECT_EQ(w().oGraphs->testcount(), 2);
}

TEST_F(ProgramTest, RecalculationServesTheWindowAndTheChannelWindows)
{
    store("main", "unit_hp", "1");
    w().Form_Load({});
    // The start-up's refresh captions the maximum power and torque columns;
    // the time tab places the maxima in seconds.
    EXPECT_EQ(w().tests.TextMatrix(0, 3), "KW at s");
    EXPECT_EQ(w().tests.TextMatrix(0, 4), "N*M at s");

    int gridRefreshes = 0;
    w().hooks.ActualizaGrid = [&] { ++gridRefreshes; };
    kv::analysis::AddTest(w().testContext, "run");
    KVView38 &chart = *w().oGraphs;
    const std::int16_t roller = chart.AddCh(CH_ROLLER, 0);
    for (int i = 0; i < 100; ++i)
        chart.setDataMatrix(i, roller, 1000.0f + 10.0f * float(i));
    w().hooks.ActualizaTodo(true);
    ASSERT_GE(chart.FindCh(CH_POWER), 0);
    EXPECT_GT(chart.DataMatrix(50, chart.FindCh(CH_POWER)), 0.0f);
    EXPECT_EQ(chart.Info(chart.FindCh(CH_POWER), chunit).toString(), "KW");
    EXPECT_EQ(gridRefreshes, 1);

    program.channels.hooks.ActualizaTodo(false);
    EXPECT_EQ(gridRefreshes, 2);
}

// A removed test's name leaves the status bar: the remaining current test's
// name, or none, shows instead.
TEST_F(ProgramTest, RemovedTestsLeaveNoNameInTheStatusBar)
{
    store("frmMain", "bar", "3000"); // a grid tall enough for a few rows
    w().Form_Load({});
    w().resize(1200, 800);
    w().show();
    answer = QMessageBox::No; // not saved
    const auto clickRow = [&](int row) {
        // Grid row 0 is the widget's header.
        const QModelIndex index = w().grd->model()->index(row - 1, 1);
        w().grd->scrollTo(index);
        const QRect cell = w().grd->visualRect(index);
        QTest::mouseClick(w().grd->viewport(), Qt::LeftButton, {}, cell.center());
    };
    kv::analysis::AddTest(w().testContext, "RUN7");
    kv::analysis::AddTest(w().testContext, "RUN8");
    clickRow(2);
    ASSERT_EQ(w().estado->text("name"), "RUN7");
    w().menus.mnQuitar->trigger();
    EXPECT_EQ(w().estado->text("name"), "RUN8");
    w().menus.mnQuitar->trigger(); // the last one: as Remove all
    EXPECT_EQ(w().oGraphs->testcount(), 0);
    EXPECT_EQ(w().estado->text("name"), "");

    kv::analysis::AddTest(w().testContext, "RUN9");
    kv::analysis::AddTest(w().testContext, "RUN10");
    clickRow(2);
    ASSERT_EQ(w().estado->text("name"), "RUN9");
    w().menus.mnNuevo->trigger();
    EXPECT_EQ(w().estado->text("name"), "");
}
