// The average as the operator makes it: tests opened from files, the Test
// menu's "Make Average", the window's ticks and OK, the cursor over the new
// test; and OK while the simulated bench records.
#include "mainapp/run/tests/BenchRun.h"

#include "mainapp/postrun/Averaging.h"
#include "mainapp/postrun/frmAverage.h"
#include "mainapp/postrun/frmExport.h"

#include "PlacedCursor.h"
#include "RecordedTest.h"
#include "WindowShot.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/tests/ModalAnswer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace
{

using kv::mainwindow::test::ProgramTest;
using namespace kv::chart;

// A plain channel every test file below holds, averaged as stored.
constexpr std::int16_t kTemperature = 0x41;

kv::postrun::frmAverage *averageWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *found = top->findChild<kv::postrun::frmAverage *>(); found && found->isVisible())
            return found;
    return nullptr;
}

// The samples the cursor reads with the mouse moved across the chart.
std::set<int> cursorReadouts(KVView38 &chart, const std::function<void()> &between)
{
    std::set<int> samples;
    const int y = chart.height() / 2;
    for (int x = chart.ox() + 40; x < chart.width() - 20; x += 60) {
        QTest::mouseMove(&chart, QPoint(x, y));
        between();
        samples.insert(chart.curPos());
    }
    return samples;
}

// Ticks the items named in `names`, unticks the others.
void tick(kv::postrun::frmAverage &window, const std::set<QString> &names)
{
    for (int i = 0; i < window.lst->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = window.lst->topLevelItem(i);
        item->setCheckState(0, names.count(item->text(0)) ? Qt::Checked : Qt::Unchecked);
    }
}

class AverageProgramTest : public ProgramTest
{
protected:
    AverageProgramTest()
    {
        folder = QString::fromStdString(home.root()) + "/runs/";
        QDir().mkpath(folder);
        store("main", "path", folder);
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked << r.title + "|" + r.text;
            kv::common::Dialogs::Reply reply;
            reply.accepted = !paths.isEmpty();
            reply.paths = paths;
            return reply;
        });
        w().Form_Load({});
    }
    KVView38 &chart() { return *w().oGraphs; }

    // A run saved to a file and closed again: the roller from `from` to
    // `to` rpm over `samples`, the temperature at `value` throughout.
    QString savedRun(const QString &name, float from, float to, float value, int samples = 3000)
    {
        kv::analysis::AddTest(w().testContext, name);
        const std::int16_t roller = chart().AddCh(CH_ROLLER, samples);
        const std::int16_t temperature = chart().AddCh(kTemperature, samples);
        chart().setCount(samples);
        for (int i = 0; i < samples; ++i) {
            chart().setDataMatrix(i, roller, from + (to - from) * float(i) / float(samples - 1));
            chart().setDataMatrix(i, temperature, value);
        }
        EXPECT_TRUE(w().hooks.SaveTestFile(0));
        chart().RemoveTest(0);
        w().tests.removeTestRow(1);
        return folder + name.toUpper() + ".kv1";
    }
    // The header line `key` of a saved file replaced by one with `value`.
    static void withHeaderLine(const QString &file, const QByteArray &key, const QByteArray &value)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        const qsizetype at = bytes.indexOf("\r\n" + key + "=") + 2;
        ASSERT_GT(at, 1);
        bytes.replace(at, bytes.indexOf("\r\n", at) - at, key + "=" + value);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // File › Open with `files` chosen.
    void open(const QStringList &files)
    {
        paths = files;
        w().menus.mnAbrir->trigger();
        paths.clear();
    }
    kv::postrun::frmAverage *openAverageWindow()
    {
        w().menus.mnAverage->trigger();
        return averageWindow();
    }
    // The new average's temperature at bin `j`.
    float averaged(int j)
    {
        chart().setTestsel(0);
        EXPECT_EQ(chart().Test(TD_Name).toString(), "AVERAGE");
        const std::int16_t k = chart().FindCh(kTemperature);
        EXPECT_GE(k, 0);
        return chart().DataMatrix(j, k);
    }

    // A, B and C opened, A and B ticked in the window, then `meanwhile`
    // and OK: the mean of A (100) and B (200).
    void averageAAndBAfter(const std::function<void()> &meanwhile)
    {
        open({savedRun("a", 500, 2500, 100), savedRun("b", 500, 2500, 200),
              savedRun("c", 500, 2500, 400)});
        kv::postrun::frmAverage *window = openAverageWindow();
        ASSERT_NE(window, nullptr);
        tick(*window, {"A", "B"});
        kv::test::SaveShot(*window, "average-window");
        meanwhile();
        QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
        EXPECT_EQ(averageWindow(), nullptr);
        EXPECT_FLOAT_EQ(averaged(1000), 150.0f);
    }

    QString folder;
    QStringList paths;
};

// Two runs with ratios of 3.01 and 3.04 averaged from the Test menu: the
// average's roller speeds, its Max Roller RPM and its speed stay within
// the runs'.
TEST_F(AverageProgramTest, AnAverageOfRunsWithDifferentRatiosStaysWithinTheirSpeeds)
{
    const QString a = savedRun("a", 500, 2500, 100), b = savedRun("b", 500, 2500, 200);
    withHeaderLine(a, "ratio2", "3.01");
    withHeaderLine(b, "ratio2", "3.04");
    open({a, b});
    ASSERT_EQ(chart().testcount(), 2);
    const kv::analysis::TestGrid &grid = w().tests;
    double speed = 0, rpm = 0;
    for (int row : {1, 2}) {
        speed = std::max(speed, kv::common::readNumber(grid.TextMatrix(row, 10)));
        rpm = std::max(rpm, kv::common::readNumber(grid.TextMatrix(row, 11)));
    }
    ASSERT_DOUBLE_EQ(rpm, 2500);
    kv::postrun::frmAverage *window = openAverageWindow();
    ASSERT_NE(window, nullptr);
    tick(*window, {"A", "B"});
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(chart().testcount(), 3);
    ASSERT_EQ(grid.TextMatrix(1, 1), "AVERAGE");
    w().resize(1400, 900);
    kv::test::SaveShot(w(), "average-of-two-ratios");
    EXPECT_LE(kv::common::readNumber(grid.TextMatrix(1, 11)), rpm) << "Max Roller RPM";
    EXPECT_LE(kv::common::readNumber(grid.TextMatrix(1, 10)), speed) << "its speed";
    chart().setTestsel(0);
    const std::int16_t roller = chart().FindCh(CH_ROLLER);
    ASSERT_GE(roller, 0);
    for (int j = chart().Test(TD_PreCount).toInt(); j < chart().count(); ++j)
        ASSERT_LE(chart().DataMatrix(j, roller), rpm) << "sample " << j;
}

// Tests opened or removed while the window is open shift the chart's
// indexes; OK still averages the ticked tests.
TEST_F(AverageProgramTest, OkAveragesTheTickedTestsAfterAnotherIsOpened)
{
    const QString d = savedRun("d", 500, 2500, 800);
    averageAAndBAfter([&] { open({d}); });
}

TEST_F(AverageProgramTest, OkAveragesTheTickedTestsAfterAnotherIsRemoved)
{
    averageAAndBAfter([&] {
        chart().setTestSelCUR(0); // C, the newest
        w().menus.mnQuitar->trigger();
        ASSERT_EQ(chart().testcount(), 2);
    });
}

TEST_F(AverageProgramTest, ARemovedTickedTestIsNoSilentAverage)
{
    open({savedRun("a", 500, 2500, 100), savedRun("b", 500, 2500, 200),
          savedRun("c", 500, 2500, 400)});
    kv::postrun::frmAverage *window = openAverageWindow();
    ASSERT_NE(window, nullptr);
    tick(*window, {"A", "C"});
    chart().setTestSelCUR(0); // C
    w().menus.mnQuitar->trigger();
    asked.clear();
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(chart().testcount(), 2) << "nothing averaged";
    EXPECT_EQ(asked.size(), 1);
    ASSERT_EQ(averageWindow(), window);
    ASSERT_EQ(window->lst->topLevelItemCount(), 2);
    EXPECT_EQ(window->lst->topLevelItem(0)->text(0), "B");
    EXPECT_EQ(window->lst->topLevelItem(1)->text(0), "A");

    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    EXPECT_FLOAT_EQ(averaged(1000), 100.0f) << "A, still ticked";
}

// A test that starts higher adds nothing below its start: each bin is the
// mean of the tests with a sample in it.
TEST_F(AverageProgramTest, BelowATestsStartTheOthersAloneMakeTheMean)
{
    open({savedRun("a", 500, 2500, 100), savedRun("b", 500, 2500, 130),
          savedRun("late", 1500, 2500, 160)});
    kv::postrun::frmAverage *window = openAverageWindow();
    ASSERT_NE(window, nullptr);
    tick(*window, {"A", "B", "LATE"});
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    // One bin per rpm from 500 on.
    EXPECT_FLOAT_EQ(averaged(500), 115.0f) << "1000 rpm: A and B";
    EXPECT_FLOAT_EQ(averaged(1500), 130.0f) << "2000 rpm: all three";
}

// Header counts beyond anything a bench has: each test shows the most its
// 16-bit count holds, and so does their average.
TEST_F(AverageProgramTest, AHugeTeethCountAveragesToACountTheRowHolds)
{
    const QString a = savedRun("a", 500, 2500, 100), b = savedRun("b", 500, 2500, 200);
    for (const QString &file : {a, b}) {
        withHeaderLine(file, "teeth", "1e30");
        withHeaderLine(file, "prescaler", "-1e300");
    }
    open({a, b});
    ASSERT_EQ(chart().testcount(), 2);
    EXPECT_EQ(w().tests.TextMatrix(1, 27), " 32767");
    EXPECT_EQ(w().tests.TextMatrix(1, 28), "-32768");
    kv::postrun::frmAverage *window = openAverageWindow();
    ASSERT_NE(window, nullptr);
    tick(*window, {"A", "B"});
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    EXPECT_FLOAT_EQ(averaged(1000), 150.0f);
    EXPECT_EQ(w().tests.TextMatrix(1, 27), "32767");
}

// A length no channel of the file can hold opens as the length its samples
// give, with the run time they give; one within it is taken as written.
TEST_F(AverageProgramTest, AHeaderLengthBeyondAnyCountOpensWithTheSamplesLength)
{
    const struct {
        const char *length;
        int shown;
    } cases[] = {{"-1e30", 3000}, {"1e30", 3000}, {"-1", 3000}, {"2000", 2000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        const QString a = savedRun(QStringLiteral("a%1").arg(&c - cases), 500, 2500, 100);
        withHeaderLine(a, "channels", "0A"); // the channel lines' codes
        withHeaderLine(a, "lenght", c.length);
        open({a});
        ASSERT_EQ(chart().testcount(), 1);
        EXPECT_EQ(w().tests.TextMatrix(1, 31), QString::number(c.shown));
        EXPECT_EQ(w().tests.TextMatrix(1, 32),
                  kv::common::FormatNum((c.shown - 50.0) / app().cfg.sample_rate, 1));
        chart().setTestsel(0);
        EXPECT_EQ(chart().count(), 3000);
        chart().RemoveTest(0);
        w().tests.removeTestRow(1);
    }
}

// The cursor over a new average reads the sample under the mouse, in every
// X mode.
TEST_F(AverageProgramTest, TheCursorReadsTheAverageUnderTheMouse)
{
    open({savedRun("a", 500, 2500, 100), savedRun("b", 500, 2500, 100)});
    w().resize(1100, 700);
    w().show();
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        w().optX->setCurrentIndex(tab);
        kv::postrun::frmAverage *window = openAverageWindow();
        ASSERT_NE(window, nullptr);
        tick(*window, {"A", "B"});
        QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
        ASSERT_EQ(chart().TestSelCUR(), 0);
        EXPECT_GT(cursorReadouts(chart(), [] { QApplication::processEvents(); }).size(), 8u);
    }
    kv::test::SaveShot(w(), "average-cursor");
}

// The text of `file`.
QString textOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Two recorded runs written over noise from rows 100 to 160 and 130 to 190,
// averaged: where neither measured, the average has no power or torque. No
// bin reads 0, the cursor reads N/A, the exports leave the cells empty, the
// maximum comes from the bins that hold one; the power export begins at the
// average's first bin.
TEST_F(AverageProgramTest, WhereNeitherTestMeasuredTheAverageHasNoFigure)
{
    const struct {
        const char *name;
        float power;
        int first, last;
    } runs[] = {{"A", 50, 100, 160}, {"B", 60, 130, 190}};
    for (const auto &r : runs) {
        kv::test::AddRecordedTest(chart(), w().tests, r.name, r.power);
        for (const std::int16_t code : {CH_POWER, CH_TORQUE})
            for (int i = r.first; i <= r.last; ++i)
                chart().setDataMatrix(i, chart().FindCh(code), std::nanf(""));
    }
    w().resize(1100, 700);
    w().show();
    kv::postrun::frmAverage *window = openAverageWindow();
    ASSERT_NE(window, nullptr);
    tick(*window, {"A", "B"});
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(w().tests.TextMatrix(1, 1), "AVERAGE");
    chart().setTestsel(0);
    ASSERT_EQ(chart().Test(TD_PreCount).toInt(), 0);
    const std::int16_t roller = chart().FindCh(CH_ROLLER), engine = chart().FindCh(CH_ENGINE);
    // Rows 130 to 160 of both: roller speeds 1300 to 1600.
    int middle = -1, empty = 0;
    for (int j = 0; j < chart().count(); ++j) {
        const float speed = chart().DataMatrix(j, roller);
        ASSERT_GT(chart().DataMatrix(j, engine), 0) << j;
        for (const std::int16_t code : {CH_POWER, CH_TORQUE}) {
            const float x = chart().DataMatrix(j, chart().FindCh(code));
            ASSERT_NE(x, 0.0f) << code << " at " << speed;
            if (speed > 1320 && speed < 1590)
                ASSERT_TRUE(std::isnan(x)) << code << " at " << speed << ": " << x;
            empty += std::isnan(x) ? 1 : 0;
        }
        if (middle < 0 && speed >= 1450)
            middle = j;
    }
    ASSERT_GT(middle, 0);
    EXPECT_GT(empty, 40);
    // Power up to 55 where both measured (their peaks at row 200).
    const std::int16_t power = chart().FindCh(CH_POWER);
    EXPECT_NEAR(chart().Info(power, chmax).toFloat(), 55, 0.5);
    EXPECT_GT(chart().DataMatrix(chart().Info(power, chmaxAT).toInt(), roller), 1900);

    chart().setSelKey(CH_POWER);
    ASSERT_GT(kv::test::PlaceCursor(chart(), middle), 0);
    QApplication::processEvents();
    kv::test::SaveShot(w(), "average-without-figure");
    EXPECT_TRUE(w().estado->text("channel").endsWith("= N/A"))
        << w().estado->text("channel").toStdString();
    EXPECT_FALSE(chart().CursorValue(CH_TORQUE).has_value());

    paths = QStringList{folder + "raw.csv"};
    kv::common::test::answerNextModal(
        [](QWidget *modal) { qobject_cast<kv::postrun::frmExport *>(modal)->cmdAceptar->click(); });
    w().menus.mnGuardarDatos->trigger();
    const QStringList raw = textOf(paths.first()).split("\r\n");
    const qsizetype titles = raw.indexOf(QRegularExpression("^[^ ].*;.*;.*;.*;.*;$"));
    ASSERT_GE(titles, 0);
    ASSERT_GT(raw.size(), titles + 1 + middle);
    const QStringList cells = raw[titles + 1 + middle].split(';');
    const QStringList names = raw[titles].split(';');
    for (const char *name : {"Power", "Torque"}) {
        const qsizetype at = names.indexOf(QRegularExpression(QStringLiteral("^%1").arg(name)));
        ASSERT_GE(at, 0) << raw[titles].toStdString();
        EXPECT_EQ(cells.value(at), "") << name << ": " << raw[titles + 1 + middle].toStdString();
    }

    paths = QStringList{folder + "power.csv"};
    w().menus.mnGuardarPotencia->trigger();
    paths.clear();
    const QStringList rows =
        textOf(folder + "power.csv").split("\r\n").filter(QRegularExpression("^ [.,0-9]+ ;"));
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows.first().startsWith(" 0 ;")) << "the first bin: " << rows.first().toStdString();
}

// Two runs of different speeds, each with a channel of 10 samples a second
// whose sample k holds its own time, (k - 10) / 10 s: each bin of their
// average is the mean of what that channel held at the time of the rows
// that make the bin, as a rebuild from each row's time gives it.
TEST_F(AverageProgramTest, AChannelOfItsOwnRateIsAveragedAtEachRowsTime)
{
    constexpr std::int16_t kOwn = 74;
    constexpr int kRows = 300;
    std::vector<kv::postrun::AverageTest> rebuilt;
    for (const auto &[name, step] : {std::pair{"A", 10.0f}, {"B", 7.0f}}) {
        kv::test::AddRecordedTest(chart(), w().tests, name, 50);
        chart().setTest(TD_PreCount, 50);
        const std::int16_t roller = chart().FindCh(CH_ROLLER);
        const std::int16_t own = chart().AddCh(kOwn, kRows / 5);
        chart().setInfo(own, chfreq, 10);
        for (int k = 0; k < kRows / 5; ++k)
            chart().setDataMatrix(k, own, float(k - 10) / 10);
        kv::postrun::AverageTest t;
        t.row = w().tests.rowCells(1);
        t.preCount = 50;
        t.count = kRows;
        for (int r = 0; r < kRows; ++r) {
            chart().setDataMatrix(r, roller, step * float(r));
            t.roller.push_back(step * float(r));
            // The row's time, (r - 50) / 50 s, down to the tenth it falls in.
            t.channels[kOwn].push_back(std::floor(float(r - 50) / 5) / 10);
        }
        rebuilt.push_back(std::move(t));
    }
    kv::postrun::frmAverage *window = openAverageWindow();
    ASSERT_NE(window, nullptr);
    tick(*window, {"A", "B"});
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(w().tests.TextMatrix(1, 1), "AVERAGE");

    const std::optional<kv::postrun::AverageAxis> axis = kv::postrun::averageAxis(rebuilt, nullptr);
    ASSERT_TRUE(axis);
    const std::vector<float> expected = kv::postrun::averageChannel(rebuilt, *axis, kOwn, 0);
    chart().setTestsel(0);
    ASSERT_EQ(chart().count(), axis->N);
    const std::int16_t own = chart().FindCh(kOwn);
    ASSERT_GE(own, 0);
    int later = 0;
    for (int j = 0; j < axis->N; ++j) {
        ASSERT_NEAR(chart().DataMatrix(j, own), expected[size_t(j)], 1e-5) << "bin " << j;
        later += expected[size_t(j)] > 2 ? 1 : 0;
    }
    EXPECT_GT(later, 100) << "bins from the runs' third second on";
}

class AverageWhileRecording : public kv::run::test::BenchRun
{
protected:
    AverageWhileRecording() { beginAutoStop(); }

    // RUN1 and RUN2, each with its temperature, ticked in the window; the
    // bench armed, then recording for 200 ms.
    kv::postrun::frmAverage *recordingWithWindowOpen()
    {
        addMarkedTest("RUN1", 100);
        addMarkedTest("RUN2", 200);
        w().resize(1100, 700);
        w().show();
        arm();
        w().menus.mnAverage->trigger();
        kv::postrun::frmAverage *window = averageWindow();
        if (window)
            tick(*window, {"RUN1", "RUN2"});
        press();
        EXPECT_TRUE(program.link.state.run.test_running);
        run(200);
        return window;
    }
    void endTheRun()
    {
        sim->sim().startInertialRun(8500);
        ASSERT_TRUE(run(20000, [&] { return !program.link.state.run.test_running; }));
    }
    KVView38 &chart() { return *app().chart; }

private:
    void addMarkedTest(const QString &name, float value)
    {
        kv::test::AddRecordedTest(chart(), w().tests, name, 100);
        const std::int16_t k = chart().AddCh(kTemperature, 300);
        for (int i = 0; i < 300; ++i)
            chart().setDataMatrix(i, k, value);
    }
};

// OK while the bench records creates nothing and leaves the recording's
// place alone; after the run the window still averages its ticked tests,
// though the recorded one came before them.
TEST_F(AverageWhileRecording, OkWaitsForTheEndOfTheRun)
{
    kv::postrun::frmAverage *window = recordingWithWindowOpen();
    ASSERT_NE(window, nullptr);
    const std::int32_t recorded = program.link.state.rows.sample_pos;
    ASSERT_GT(recorded, 50);
    asked.clear();
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(chart().testcount(), 3) << "no average while the run records";
    EXPECT_GE(program.link.state.rows.sample_pos, recorded) << "the recording keeps its place";
    EXPECT_EQ(asked.size(), 1) << "the operator is told";
    ASSERT_EQ(averageWindow(), window);

    endTheRun();
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(chart().testcount(), 4);
    chart().setTestsel(0);
    ASSERT_EQ(chart().Test(TD_Name).toString(), "AVERAGE");
    EXPECT_FLOAT_EQ(chart().DataMatrix(100, chart().FindCh(kTemperature)), 150.0f);
}

// The chart holds its cursor while a test records: an average is made only
// when its cursor readout can follow the mouse.
TEST_F(AverageWhileRecording, AFreshAveragesCursorFollowsTheMouse)
{
    kv::postrun::frmAverage *window = recordingWithWindowOpen();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    // Refused while the run records: OK again once it has ended.
    if (chart().testcount() == 3) {
        endTheRun();
        QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    }
    chart().setTestsel(0);
    ASSERT_EQ(chart().Test(TD_Name).toString(), "AVERAGE");
    ASSERT_EQ(chart().TestSelCUR(), 0);
    EXPECT_GT(cursorReadouts(chart(), [this] { run(20); }).size(), 8u);
}

} // namespace
