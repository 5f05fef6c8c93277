// The test grid in the main window, driven with real clicks offscreen.
#include "GridFixture.h"

#include "mainapp/testgrid/GridColumns.h"
#include "mainapp/widgets/tests/TextFit.h"

#include "mainapp/testgrid/frmTestProperties.h"

#include "mainapp/common/Colours.h"
#include "mainapp/common/MainWindowHelpers.h"
#include "mainapp/common/Twips.h"
#include "mainapp/devicelink/DeviceLink.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include <QAction>
#include <QMouseEvent>
#include "mainapp/common/Units.h"
#include <QLabel>
#include <QMenu>

#include <cmath>

namespace kv::testgrid::test
{

using kv::widgets::test::CutColumns;
using kv::widgets::test::SaveShot;
namespace
{

using namespace kv::chart;
using kv::common::toPixels;

// The mouse moved over the chart to `x` pixels from its left edge (the
// first move only arms the cursor).
void moveCursor(KVView38 &chart, int x)
{
    for (int from : {x - 1, x}) {
        const QPointF at(from, chart.height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, chart.mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &move);
    }
}

QColor bgr(std::int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TEST_F(GridTest, LoadedTestsAreRowsNewestFirst)
{
    loadThree();
    ASSERT_EQ(grd()->rowCount(), 3);
    ASSERT_EQ(grd()->columnCount(), 44);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(grd()->item(row - 1, 1)->text(), QString(QChar('D' - row))) << row;
    EXPECT_EQ(grd()->horizontalHeaderItem(1)->text(), app().lang_text(14));
    EXPECT_EQ(grd()->horizontalHeaderItem(39)->text(), "PID Config");
    EXPECT_EQ(grd()->item(0, 10)->background().color(), QColor(0xA0, 0xA0, 0xA0));
    // First start: only the default columns show.
    for (int c = 0; c < 44; ++c) {
        const bool shown = QList<int>{0, 1, 3, 4, 7, 10, 12, 13, 22, 23, 40, 41}.contains(c);
        EXPECT_EQ(grd()->columnWidth(c) > 0, shown) << c;
    }
    EXPECT_EQ(grd()->columnWidth(1), toPixels(2500));
    // After the refresh the chart's selected test is the current row.
    EXPECT_EQ(tests().Row(), chart().testsel() + 1);
    EXPECT_EQ(grd()->currentRow(), chart().testsel());
    EXPECT_EQ(w().estado->text("tests"), "3 " + app().lang_text(123));
}

TEST_F(GridTest, ComputedColumnsFollowTheCurvesAndUnits)
{
    loadThree();
    chart().setMode(2); // rpm: the roller at the power peak, times the ratio
    chart().setTestsel(2);
    chart().setXratio(2);
    app().cfg.hp_engine = 0;
    grid().ActualizaGrid();
    // Test "A" (row 3): power 100 at sample 200 (roller 2000 rpm).
    EXPECT_EQ(cell(3, 3), "100.0 / 4000");
    EXPECT_EQ(cell(3, 11), "2990");
    EXPECT_EQ(cell(3, 12), "7475");
    EXPECT_EQ(cell(3, 18), "1000.0");

    // With the engine figure: the largest loss added in parentheses.
    app().cfg.hp_engine = 1;
    chart().setMode(0);
    grid().ActualizaGrid();
    const QString power = cell(1, 3);
    EXPECT_TRUE(power.startsWith("90.0 (")) << power.toStdString();
    EXPECT_TRUE(power.endsWith(" / ") == false);

    // A test without an engine channel shows "-".
    addTest("D", 80, false);
    grid().ActualizaGrid();
    EXPECT_EQ(cell(1, 12), "-");
}

// A time window's average is the mean of the rows it holds; where it holds
// no row with a value (written over noise) the average reads N/A.
TEST_F(GridTest, TheTimeAverageIsTheMeanOfItsRowsAndNAWhereItHoldsNone)
{
    loadThree();
    chart().setEnableAverageHP(2);
    chart().setAvTimeIni(1);
    chart().setAvTimeEnd(2);
    kv::common::UpdateAverageButton(chart(), w().cmdRanges, grd());
    // "C" (row 1) holds 90 and 36 on every row; "B" (row 2) no value from
    // 0.8 s to 2.2 s.
    for (std::int16_t test : {0, 1}) {
        chart().setTestsel(test);
        const int first = chart().Test(kv::chart::TD_PreCount).toInt();
        const std::int16_t power = chart().FindCh(50), torque = chart().FindCh(51);
        for (int i = 0; i < kSamples; ++i) {
            if (test == 0) {
                chart().setDataMatrix(i, power, 90);
                chart().setDataMatrix(i, torque, 36);
            } else if (i >= first + 40 && i <= first + 110) {
                chart().setDataMatrix(i, power, std::nanf(""));
                chart().setDataMatrix(i, torque, std::nanf(""));
            }
        }
    }
    grid().ActualizaGrid();
    showAll();
    SaveShot(*grd(), QStringLiteral("testgrid-time-average"));
    EXPECT_EQ(cell(1, 5), "90.0 / 1..2");
    EXPECT_EQ(cell(1, 6), "36.0 / 1..2");
    EXPECT_EQ(cell(2, 5), "N/A / 1..2");
    EXPECT_EQ(cell(2, 6), "N/A / 1..2");
}

// A speed window beside every test's speeds holds no measured row: N/A, as
// a time window's; one over measured rows whose power is at or below 0
// averages 0.
TEST_F(GridTest, TheSpeedAverageIsNABesideTheSpeedsAnd0WithoutPowerAbove0)
{
    loadThree();
    // "B" (row 2): power -5 on every row.
    chart().setTestsel(1);
    const std::int16_t power = chart().FindCh(50);
    for (int i = 0; i < kSamples; ++i)
        chart().setDataMatrix(i, power, -5);
    const struct {
        float from, to;
        QString c, b;
    } windows[] = {
        {9000, 9500, "N/A / 9000..9500", "N/A / 9000..9500"},
        {1000, 2000, "", "0.0 / 1000..2000"},
    };
    for (const auto &window : windows) {
        SCOPED_TRACE(window.b.toStdString());
        chart().setEnableAverageHP(1);
        chart().setAvRPMini(window.from);
        chart().setAvRPMend(window.to);
        kv::common::UpdateAverageButton(chart(), w().cmdRanges, grd());
        grid().ActualizaGrid();
        if (!window.c.isEmpty()) {
            EXPECT_EQ(cell(1, 5), window.c);
        }
        EXPECT_EQ(cell(2, 5), window.b);
    }
    showAll();
    SaveShot(*grd(), QStringLiteral("testgrid-speed-average"));
}

TEST_F(GridTest, LongMaximaWidenTheirColumnOnly)
{
    loadThree();
    grd()->setColumnWidth(3, 10);
    grid().ActualizaGrid();
    const int widened = grd()->columnWidth(3);
    EXPECT_GT(widened, 10);
    tests().setTextMatrix(1, 3, "1");
    grid().ActualizaGrid();
    EXPECT_EQ(grd()->columnWidth(3), widened);
    // The settings keep the widths in twips.
    EXPECT_EQ(app().frmMain.grd_colwidth[3], widened * 15);
}

TEST_F(GridTest, EveryTitleAndCellShowsWhole)
{
    loadThree();
    tests().setTextMatrix(1, kCommentCol, QStringLiteral("gear 3|dry []2"));
    // Stored widths too narrow for their texts, as an older screen left them.
    for (int c : {11, 40, 41})
        app().frmMain.grd_colwidth[c] = 150;
    w().hooks.SetGridHeaders();
    grid().ActualizaGrid();
    SaveShot(*grd(), QStringLiteral("testgrid"));
    EXPECT_EQ(CutColumns(*grd()), QStringList());
    EXPECT_EQ(grd()->item(0, kCommentCol)->text(), QStringLiteral("gear 3 dry #2"));
    EXPECT_EQ(cell(1, kCommentCol), QStringLiteral("gear 3|dry []2")) << "stored as it was";
}

TEST_F(GridTest, MaximaTitlesNameTheUnitOfThePosition)
{
    const struct {
        int tab;
        QString power;
    } tabs[] = {{0, "CV at s"}, {1, "CV at " + app().units.speed_label}, {2, "CV at rpm"}};
    for (const auto &t : tabs) {
        w().optX->setCurrentIndex(t.tab);
        EXPECT_EQ(cell(0, 3), t.power) << t.tab;
    }
}

// The grid (and the result pop-up and report that read it), the report's
// rows and the chart's cursor give the power peak one time, counted from
// the start of the run: the pre-trigger second comes before 0.
TEST_F(GridTest, EveryPlaceGivesThePeakTheTimeOfTheChartsAxis)
{
    addTest(QStringLiteral("A"), 100); // power peak at sample 200
    chart().setTestsel(0);
    chart().setTest(TD_PreCount, 50);
    w().show();
    w().optX->setCurrentIndex(1);
    w().optX->setCurrentIndex(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(cell(1, 3).endsWith(" / 3.00")) << cell(1, 3).toStdString();
    EXPECT_FLOAT_EQ(kv::common::SampleXValue(app(), 200), 3.0f);

    // The cursor over 3.00 s of the time axis stands on the peak's sample.
    KVView38 &c = chart();
    const int x = c.ox() + int(std::lround(3.0 * c.escalaX()));
    moveCursor(c, x);
    EXPECT_NEAR(c.curPos(), 200, 1);
    EXPECT_NEAR(c.curValueX(), 3.0, 0.05);
    EXPECT_TRUE(w().estado->text("x_val").endsWith("= 3.0")) << w().estado->text("x_val").toStdString();
}

// A new user's bench is a vehicle dyno: "Graphs vs Speed" shows the road
// speed in the speed unit, not the roller's rpm.
TEST_F(GridTest, AFreshBenchGraphsSpeedInTheSpeedUnit)
{
    addTest(QStringLiteral("A"), 100);
    tests().setTextMatrix(1, 33, QString()); // recorded as the bench is set up
    w().optX->setCurrentIndex(1);
    const QString unit = kv::common::SpeedUnit(app());
    EXPECT_EQ(chart().Xname(), unit);
    chart().setTestsel(0);
    EXPECT_FLOAT_EQ(chart().Xratio(), kv::common::SpeedPerRpm(app(), app().cfg.roller_diameter));
    EXPECT_TRUE(cell(0, 3).endsWith(" at " + unit)) << cell(0, 3).toStdString();
}

TEST_F(GridTest, RollerAndEngineMaximaAreTitledApart)
{
    loadThree();
    const QString roller = grd()->horizontalHeaderItem(11)->text();
    EXPECT_EQ(roller, "Max Roller RPM");
    EXPECT_NE(roller, grd()->horizontalHeaderItem(12)->text());
}

TEST_F(GridTest, TheTestModeShowsItsName)
{
    loadThree();
    const struct {
        const char *stored;
        QString shown;
    } modes[] = {{"0", app().lang_text(386)}, {"2", app().lang_text(388)}, {"9", "9"}};
    for (const auto &m : modes) {
        tests().setTextMatrix(1, kTestModeCol, QString::fromLatin1(m.stored));
        EXPECT_EQ(grd()->item(0, kTestModeCol)->text(), m.shown) << m.stored;
        EXPECT_EQ(cell(1, kTestModeCol), QString::fromLatin1(m.stored)) << "stored as it was";
    }
    EXPECT_EQ(app().lang_text(386), "Inertial");
}

TEST_F(GridTest, TheSpeedAxisNamesTheSpeedTheCurrentTestsDynoMeasures)
{
    loadThree();
    app().cfg.vehicle_dyno = 0; // this bench measures roller rpm
    chart().setTestsel(0);
    const struct {
        const char *dyno;
        const char *axis;
    } kinds[] = {{"Vehicle", "KMH"}, {"Engine", "RPM"}};
    for (const auto &k : kinds) {
        tests().setTextMatrix(1, 33, QString::fromLatin1(k.dyno));
        w().optX->setCurrentIndex(0);
        w().optX->setCurrentIndex(1);
        EXPECT_EQ(chart().Xname(), QString::fromLatin1(k.axis)) << k.dyno;
    }
}

TEST_F(GridTest, RowsAndCurvesTakeTheirTestsColours)
{
    loadThree();
    chart().setTestsel(1);
    const std::int16_t power = chart().FindCh(50);
    chart().setInfo(power, chlinethickness, 2);
    grid().ActualizaColoresEnsayos();
    for (int t = 0; t < 3; ++t) {
        EXPECT_EQ(grd()->item(t, 3)->background().color(),
                  bgr(kv::common::TestChannelColor(app(), t, 2)));
        EXPECT_EQ(grd()->item(t, 4)->background().color(),
                  bgr(kv::common::TestChannelColor(app(), t, 3)));
    }
    // Test 0 and its row are current afterwards.
    EXPECT_EQ(chart().testsel(), 0);
    EXPECT_EQ(tests().Row(), 1);
    chart().setTestsel(1);
    EXPECT_EQ(chart().Info(power, chcolor).toInt(), 0x505050);
    const std::int16_t roller = chart().FindCh(48);
    EXPECT_EQ(chart().Info(roller, chcolor).toInt(),
              kv::common::TestChannelColor(app(), 1, chart().FindGch(48)));
}

TEST_F(GridTest, ClickingARowMakesItsTestCurrent)
{
    loadThree();
    w().show();
    click(2, 1);
    EXPECT_EQ(chart().TestSelCUR(), 1);
    click(3, 1);
    EXPECT_EQ(chart().TestSelCUR(), 2);
    EXPECT_EQ(chart().TestSelCUR2(), 1);
    EXPECT_EQ(chart().testsel(), 2);
    EXPECT_EQ(w().estado->text("name"), "A");
}

TEST_F(GridTest, TheMarkColumnHidesAndShowsATest)
{
    loadThree();
    w().show();
    click(2, 1);
    click(2, 0); // hides "B": the next visible test becomes current
    chart().setTestsel(1);
    EXPECT_EQ(chart().Test(TD_Visible).toInt(), 0);
    EXPECT_TRUE(grd()->item(1, 0)->icon().isNull());
    EXPECT_EQ(chart().TestSelCUR(), 2);

    click(2, 1); // a hidden test's row moves on to the next visible test
    EXPECT_EQ(chart().TestSelCUR(), 2);
    EXPECT_FALSE(w().findChild<QWidget *>("txtGrd")->isVisible());

    click(2, 0);
    chart().setTestsel(1);
    EXPECT_NE(chart().Test(TD_Visible).toInt(), 0);
    EXPECT_FALSE(grd()->item(1, 0)->icon().isNull());
}

TEST_F(GridTest, TheCornerTitleHidesAllThenShowsAll)
{
    loadThree();
    w().show();
    click(3, 1);
    clickHeader(0);
    for (std::int16_t t = 0; t < 3; ++t) {
        chart().setTestsel(t);
        EXPECT_EQ(chart().Test(TD_Visible).toInt(), 0);
        EXPECT_TRUE(grd()->item(t, 0)->icon().isNull());
    }
    EXPECT_EQ(chart().TestSelCUR(), 0);
    clickHeader(0);
    EXPECT_EQ(chart().testsel(), 0);
    EXPECT_EQ(chart().TestSelCUR(), 0);
    for (std::int16_t t = 0; t < 3; ++t) {
        chart().setTestsel(t);
        EXPECT_NE(chart().Test(TD_Visible).toInt(), 0);
        EXPECT_FALSE(grd()->item(t, 0)->icon().isNull());
    }
}

TEST_F(GridTest, ColumnChooserListsTitledColumns)
{
    loadThree();
    w().show();
    clickHeader(5, Qt::RightButton);
    QMenu *menu = w().menus.mnColumns;
    for (int c : {2, 14, 17, 30, 38, 42})
        EXPECT_EQ(menu->findChild<QAction *>(QStringLiteral("mnColumn%1").arg(c)), nullptr) << c;
    QAction *date = menu->findChild<QAction *>("mnColumn23");
    ASSERT_NE(date, nullptr);
    EXPECT_TRUE(date->isChecked());
    menu->close();
    date->trigger();
    EXPECT_EQ(grd()->columnWidth(23), 0);
    date->trigger();
    EXPECT_EQ(grd()->columnWidth(23), toPixels(600));
    EXPECT_EQ(app().frmMain.grd_colwidth[23], 600);
}

TEST_F(GridTest, SnapshotColumnShowsThePidFieldsAsToolTip)
{
    loadThree();
    EXPECT_EQ(grid().ToolTipOf(2, 39), "Ver=3.8.28.5  KP=12  TI=0.5  Ratio=2.5  ");
    EXPECT_EQ(grid().ToolTipOf(2, 38), "");
    EXPECT_EQ(grid().ToolTipOf(0, 39), "");
}

TEST_F(GridTest, MiddleClickNamesTheSecondTestOnlyWhenAsked)
{
    loadThree();
    w().show();
    w().estado->setText("test2", "");
    click(2, 1, Qt::MiddleButton);
    EXPECT_EQ(w().estado->text("test2"), "");
    app().cfg.secondary_test = 1;
    grid().UpdatePanels();
    EXPECT_EQ(chart().SecondaryTest(), 1);
    EXPECT_FALSE(w().estado->panel("test2")->isHidden());
    click(2, 1, Qt::MiddleButton);
    EXPECT_EQ(w().estado->text("test2"), "B");
}

TEST_F(GridTest, RemoveAsksForTheCurrentTestOnly)
{
    loadThree();
    w().show();
    QList<int> asked;
    bool save = false;
    w().hooks.AskSaveTests = [&](int start) {
        asked << start;
        return save;
    };
    click(2, 1);
    w().menus.mnQuitar->trigger();
    EXPECT_EQ(asked, QList<int>{2});
    EXPECT_EQ(chart().testcount(), 3); // cancelled

    save = true;
    w().menus.mnQuitar->trigger();
    ASSERT_EQ(chart().testcount(), 2);
    EXPECT_EQ(grd()->rowCount(), 2);
    EXPECT_EQ(cell(1, 1), "C");
    EXPECT_EQ(cell(2, 1), "A");
    EXPECT_EQ(tests().Row(), 1);
    EXPECT_EQ(grd()->item(1, 3)->background().color(),
              bgr(kv::common::TestChannelColor(app(), 1, 2)));
}

// The cursor's read-outs belong to the test under it: a removed test takes
// them along.
TEST_F(GridTest, RemoveTestClearsTheCursorReadOuts)
{
    loadThree();
    w().show();
    QCoreApplication::processEvents();
    w().hooks.AskSaveTests = [](int) { return true; };
    for (int left = 3; left > 0; --left) {
        moveCursor(chart(), chart().width() / 2);
        ASSERT_FALSE(w().estado->text("x_val").isEmpty()) << left;
        ASSERT_FALSE(w().estado->text("channel").isEmpty()) << left;
        w().menus.mnQuitar->trigger();
        EXPECT_EQ(chart().testcount(), left - 1);
        EXPECT_EQ(w().estado->text("x_val"), QString()) << left;
        EXPECT_EQ(w().estado->text("channel"), QString()) << left;
    }
    EXPECT_EQ(w().estado->text("name"), QString());
}

TEST_F(GridTest, RemoveAllEmptiesTheGridAndResetsTheZoom)
{
    loadThree();
    chart().setZoom(4);
    chart().setScroll(10);
    w().toolButtons.value("nuevo")->trigger();
    EXPECT_EQ(chart().testcount(), 0);
    EXPECT_EQ(grd()->rowCount(), 0);
    EXPECT_EQ(tests().Rows(), 1);
    EXPECT_FLOAT_EQ(chart().zoom(), 1);
    EXPECT_FLOAT_EQ(chart().scroll(), 0);
    EXPECT_EQ(w().estado->text("tests"), "0 " + app().lang_text(123));
    // Each unsaved test was offered for saving first (the answer here: no).
    EXPECT_EQ(asked.size(), 3);
}

TEST_F(GridTest, RemoveOfTheLastTestIsRemoveAll)
{
    addTest("A", 100);
    QList<int> asked;
    w().hooks.AskSaveTests = [&](int start) {
        asked << start;
        return true;
    };
    w().menus.mnQuitar->trigger();
    EXPECT_EQ(asked, QList<int>{0});
    EXPECT_EQ(chart().testcount(), 0);
    EXPECT_EQ(tests().Rows(), 1);
}

TEST_F(GridTest, NoTestIsRemovedOrDeletedWhileOneRecords)
{
    loadThree();
    w().show();
    int deletes = 0;
    w().menus.mnBorrar->setEnabled(true);
    QObject::connect(w().menus.mnBorrar, &QAction::triggered, [&] { ++deletes; });
    program.link.state.run.test_running = true;
    w().menus.mnQuitar->trigger();
    w().menus.mnNuevo->trigger();
    grd()->setFocus();
    QTest::keyClick(grd(), Qt::Key_Delete);
    EXPECT_EQ(chart().testcount(), 3);
    EXPECT_EQ(tests().Rows(), 4);
    EXPECT_EQ(deletes, 0);

    program.link.state.run.test_running = false;
    grd()->setFocus();
    QTest::keyClick(grd(), Qt::Key_Delete);
    EXPECT_EQ(deletes, 1);
}

TEST_F(GridTest, ClicksDuringARunNeverMoveTheRecordingTarget)
{
    loadThree();
    w().show();
    kv::devicelink::DeviceLink &link = program.link;
    link.state.run.test_running = true;
    link.state.run.running_test = chart().model().loadedTest(0);
    link.state.rows.frame_pos = 60;
    link.state.identity.device_channels = "$01"; // a controller sending the engine speed
    click(3, 1);
    ASSERT_EQ(chart().testsel(), 2);
    link.ProcessSample(49, 0x10, 0x00);
    EXPECT_EQ(chart().testsel(), 2); // the screen keeps its test
    link.state.run.test_running = false;
    // The engine sample went into the running test, not into test "A".
    chart().setTestsel(0);
    EXPECT_FLOAT_EQ(chart().DataMatrix(60, chart().FindCh(49)), link.state.live.ch_value[49]);
    chart().setTestsel(2);
    EXPECT_FLOAT_EQ(chart().DataMatrix(60, chart().FindCh(49)), 1500);
}

TEST_F(GridTest, RightClickOpensTheTestMenuWithoutItsRunEntries)
{
    loadThree();
    w().show();
    click(2, 1, Qt::RightButton);
    EXPECT_EQ(tests().Row(), 2);
    EXPECT_EQ(chart().testsel(), 1);
    EXPECT_EQ(chart().TestSelCUR(), 1);
    EXPECT_TRUE(w().menus.mnensayo->isVisible());
    EXPECT_FALSE(w().menus.mnRun->isVisible());
    EXPECT_FALSE(w().menus.mnRatio->isVisible());
    w().menus.mnensayo->close();
    EXPECT_TRUE(w().menus.mnRun->isVisible());
    EXPECT_TRUE(w().menus.mnRatio->isVisible());
}

} // namespace
} // namespace kv::testgrid::test

namespace kv::testgrid::test
{
namespace
{

// The grid and the properties window as the operator sees them.
TEST_F(GridTest, RenderedGridShowsTheTestsColours)
{
    loadThree();
    w().show();
    click(2, 1);
    grid().ShowProperties();
    grd()->scrollTo(grd()->model()->index(0, 3)); // the wider grid may scroll
    const QImage shot = w().grab().toImage();
    const QImage props = grid().properties()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_FALSE(props.isNull());
    if (const QByteArray keep = qgetenv("KV_KEEP_SCREENSHOT"); !keep.isEmpty()) {
        shot.save(QString::fromLocal8Bit(keep) + "/grid.png");
        props.save(QString::fromLocal8Bit(keep) + "/properties.png");
    }
    const QRect power = grd()->visualRect(grd()->model()->index(0, 3));
    const QPoint inCell = grd()->viewport()->mapTo(&w(), power.topLeft() + QPoint(2, 2));
    EXPECT_EQ(QColor(shot.pixel(inCell)), bgr(kv::common::TestChannelColor(app(), 0, 2)));
}

} // namespace
} // namespace kv::testgrid::test
