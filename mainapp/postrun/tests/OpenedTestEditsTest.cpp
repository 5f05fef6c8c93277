// The Test menu's edits on tests opened from files, in a loaded main window
// driven as the operator drives it: grid clicks, the cut button, the menu
// entries and the answers of the prompts.
#include "mainapp/testgrid/tests/GridFixture.h"

#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/postrun/frmAverage.h"
#include "mainapp/postrun/frmHPranges.h"
#include "mainapp/postrun/frmHisto.h"

#include "PlacedCursor.h"
#include "ShownWindow.h"
#include "WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

using namespace kv::chart;

namespace
{

class OpenedTestsTest : public kv::testgrid::test::GridTest
{
protected:
    OpenedTestsTest()
    {
        folder = QString::fromStdString(home.root()) + "/";
        app().cfg.test_folder = folder;
        app().cfg.autosave = 0;
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked << r.title + "|" + r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = answer;
            if (r.kind == kv::common::Dialogs::Kind::OpenFiles) {
                reply.accepted = true;
                reply.paths = paths;
            } else if (r.kind == kv::common::Dialogs::Kind::Input) {
                // The next typed answer; none left: Cancel.
                const std::optional<QString> typed =
                    inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
                reply.accepted = typed.has_value();
                reply.paths = {typed.value_or(QString())};
            }
            return reply;
        });
    }

    // Runs saved to files and opened with File › Open; the newest is row 1.
    // Each has an engine spike at sample 120.
    // `damage`, when given, changes each run's samples before it is saved.
    void openRuns(const QStringList &names, bool engine = true,
                  const std::function<void()> &damage = {})
    {
        paths.clear();
        for (const QString &name : names) {
            kv::test::AddRecordedTest(chart(), tests(), name, 100, engine, kSamples);
            tests().setTextMatrix(1, 31, QString::number(kSamples));
            chart().setTestsel(0);
            if (engine)
                chart().setDataMatrix(120, chart().FindCh(CH_ENGINE), 9000);
            if (damage)
                damage();
            ASSERT_TRUE(w().hooks.SaveTestFile(0));
            chart().RemoveTest(0);
            tests().removeTestRow(1);
            paths << folder + name + ".kv1";
        }
        w().menus.mnAbrir->trigger();
        ASSERT_EQ(chart().testcount(), names.size());
        showAll();
        asked.clear();
    }

    // Every sample of every channel of a test, with the channel count.
    std::vector<float> samplesOf(int test)
    {
        const std::int16_t remembered = chart().testsel();
        chart().setTestsel(std::int16_t(test));
        std::vector<float> out{float(chart().Test(TD_Channels).toInt())};
        for (std::int16_t c = 0; c < chart().Test(TD_Channels).toInt(); ++c)
            for (int i = 0; i < chart().count(); ++i)
                out.push_back(chart().DataMatrix(i, c));
        chart().setTestsel(remembered);
        return out;
    }
    // Test 0's (grid row 1's) samples of the channel of `code`; the test
    // becomes the selected one.
    std::vector<float> channelOf(int code)
    {
        chart().setTestsel(0);
        const std::int16_t ch = chart().FindCh(std::int16_t(code));
        std::vector<float> out;
        for (int i = 0; ch >= 0 && i < chart().count(); ++i)
            out.push_back(chart().DataMatrix(i, ch));
        return out;
    }
    bool drawn(int test)
    {
        chart().setTestsel(std::int16_t(test));
        return chart().Test(TD_Visible).toInt() != 0;
    }
    bool ticked(int row) { return !grd()->item(row - 1, 0)->icon().isNull(); }
    // The left click of the chart in cut mode at sample `pos` of the
    // current test, the mouse moved there first.
    void cutAt(int pos)
    {
        const int x = kv::test::PlaceCursor(chart(), pos);
        ASSERT_GT(x, 0);
        QTest::mouseClick(&chart(), Qt::LeftButton, {}, QPoint(x, chart().height() / 2));
    }
    QString mark(int row) { return tests().TextMatrix(row, 43); }

    // Each edit from its menu entry changes the test whose row is current
    // and no other; the status bar and the cursor panel show that test.
    void expectEditsChangeOnlyTheTestShown()
    {
        const struct {
            const char *entry;
            int channel; // selected in the channel list
            QList<std::optional<QString>> typed;
        } cases[] = {
            {"mnFiltrar", CH_ENGINE, {}},    {"mnFiltrarAnalog", CH_ENGINE, {"3"}},
            {"mnSlip", CH_ENGINE, {"0"}},    {"mnCalcLambda", CH_ENGINE, {"13", "1", "2"}},
            {"mnRecalcular", CH_ENGINE, {}}, {"mnRemoveCh", CH_ENGINE, {}},
        };
        const int row = tests().Row();
        ASSERT_GE(row, 1);
        ASSERT_EQ(w().estado->text("name"), tests().TextMatrix(row, 1));
        ASSERT_EQ(chart().TestSelCUR() + 1, row);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.entry);
            chart().setSelCh(chart().FindGch(std::int16_t(c.channel)));
            inputs = c.typed;
            std::vector<std::vector<float>> before;
            for (int t = 0; t < chart().testcount(); ++t) {
                before.push_back(samplesOf(t));
                tests().setTextMatrix(t + 1, 43, "");
            }
            w().findChild<QAction *>(c.entry)->trigger();
            for (int t = 0; t < chart().testcount(); ++t) {
                EXPECT_EQ(samplesOf(t) != before[size_t(t)], t == row - 1) << t;
                EXPECT_EQ(mark(t + 1), t == row - 1 ? "*" : "") << t;
            }
            EXPECT_EQ(tests().Row(), row);
            EXPECT_EQ(chart().TestSelCUR() + 1, row);
        }
    }

    QString folder;
    QStringList paths;
    QList<std::optional<QString>> inputs;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

// After a cut, the operator picks a test; every edit of the Test menu then
// changes the test that the grid row, the status bar and the cursor panel
// show, and no other.
TEST_F(OpenedTestsTest, AfterACutEveryEditChangesTheTestTheOperatorSees)
{
    const struct {
        const char *pick;
        int row, col, clicks; // the cell clicked after the cut
        const char *runs;     // the names' first letter
    } picks[] = {
        {"a hidden test's row", 3, 1, 1, "R"},
        {"a hidden test's View cell", 3, 0, 1, "V"},
        {"a hidden test's View cell twice", 3, 0, 2, "W"},
    };
    for (const auto &p : picks) {
        SCOPED_TRACE(p.pick);
        const QString run = QString::fromLatin1(p.runs);
        openRuns({run + "1", run + "2", run + "3"});
        click(2, 1);
        w().toolButtons.value("cortar")->trigger();
        cutAt(200);
        ASSERT_EQ(mark(2), "*");
        for (int i = 0; i < p.clicks; ++i)
            click(p.row, p.col);
        expectEditsChangeOnlyTheTestShown();
        w().hooks.SelectTest(0);
        answer = QMessageBox::No;
        w().toolButtons.value("nuevo")->trigger();
        answer = QMessageBox::Yes;
    }
}

// The cut mode hides the other tests and takes their ticks away; a click
// on a hidden test's View cell shows it again, ticked.
TEST_F(OpenedTestsTest, TheViewColumnShowsWhatIsDrawn)
{
    openRuns({"A", "B", "C"});
    click(2, 1);
    w().toolButtons.value("cortar")->trigger();
    kv::test::SaveShot(w(), QStringLiteral("cut-mode-view-column"));
    for (int row = 1; row <= 3; ++row) {
        EXPECT_EQ(ticked(row), drawn(row - 1)) << row;
        EXPECT_EQ(ticked(row), row == 2) << row;
    }
    click(3, 0);
    EXPECT_TRUE(drawn(2));
    EXPECT_TRUE(ticked(3));
    EXPECT_EQ(chart().TestSelCUR(), 2);

    // A hidden test's row passes the selection on; the row follows it.
    click(1, 1);
    EXPECT_EQ(chart().TestSelCUR(), 1);
    EXPECT_EQ(tests().Row(), 2);
    EXPECT_EQ(w().estado->text("name"), "B");
}

// Recalculate RPM with AutoScale on raises the engine scale to the values
// and keeps every value roller x ratio.
TEST_F(OpenedTestsTest, RecalculatingTheEngineSpeedClipsNothing)
{
    openRuns({"A"});
    chart().setAutoScale(1);
    const auto engineRow = std::int16_t(app().channels.ch_idx_engine);
    chart().setScaleInfo(engineRow, 1000);
    w().menus.mnRecalcular->trigger();
    chart().setTestsel(0);
    const std::int16_t engine = chart().FindCh(CH_ENGINE);
    for (int i = 0; i < kSamples; ++i)
        ASSERT_FLOAT_EQ(chart().DataMatrix(i, engine), float(i * 10) * 2.5f) << i;
    EXPECT_GE(chart().ScaleInfo(engineRow), float(kSamples - 1) * 10 * 2.5f);
}

// Slip needs the engine speed: without it the test stays as it was.
TEST_F(OpenedTestsTest, SlipWithoutTheEngineChannelLeavesTheTestAsItWas)
{
    openRuns({"A"}, false);
    const std::vector<float> before = samplesOf(0);
    inputs = {"0"};
    w().menus.mnSlip->trigger();
    EXPECT_EQ(samplesOf(0), before);
    EXPECT_EQ(chart().FindCh(122), -1);
    EXPECT_EQ(mark(1), "");
}

// Cancel in any prompt of Slip and Lambda correction leaves the test as it
// was: no channel, no mark, nothing for a later save to write.
TEST_F(OpenedTestsTest, CancelInTheSlipAndLambdaPromptsChangesNothing)
{
    openRuns({"A"});
    const std::vector<float> before = samplesOf(0);
    const struct {
        const char *entry;
        int code;
        QList<std::optional<QString>> typed; // then Cancel
    } cases[] = {
        {"mnSlip", 122, {}},
        {"mnCalcLambda", 121, {}},
        {"mnCalcLambda", 121, {"13"}},
        {"mnCalcLambda", 121, {"13", "1"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 after %2 answers").arg(c.entry).arg(c.typed.size()).toStdString());
        inputs = c.typed;
        w().findChild<QAction *>(c.entry)->trigger();
        EXPECT_TRUE(inputs.isEmpty());
        EXPECT_EQ(samplesOf(0), before);
        EXPECT_EQ(chart().FindCh(std::int16_t(c.code)), -1);
        EXPECT_EQ(mark(1), "");
    }
}

// The HP average of reopened tests, of a cut test and of an average test
// is the power over the chosen engine-speed range, drawn or not.
TEST_F(OpenedTestsTest, PowerRangesAverageTheTestsOwnSamples)
{
    openRuns({"A", "B"});
    w().menus.mnAverage->trigger();
    kv::postrun::frmAverage *average = kv::test::ShownWindow<kv::postrun::frmAverage>();
    ASSERT_NE(average, nullptr);
    average->cmdAceptar->click();
    ASSERT_EQ(chart().testcount(), 3);
    click(2, 1);
    w().toolButtons.value("cortar")->trigger();
    cutAt(250);
    QTest::mouseClick(w().cmdRanges, Qt::LeftButton);
    kv::postrun::frmHPranges *ranges = kv::test::ShownWindow<kv::postrun::frmHPranges>();
    ASSERT_NE(ranges, nullptr);
    // Engine speeds 4000 to 5000 rpm: samples 160 to 200 of the runs,
    // evenly apart. The average of two equal runs averages as they do.
    ranges->txtCampo[0]->setText("4000");
    ranges->txtCampo[1]->setText("5000");
    ranges->optRange[1]->click();
    chart().setTestsel(2);
    const std::int16_t power = chart().FindCh(CH_POWER);
    double sum = 0;
    for (int i = 160; i <= 200; ++i)
        sum += chart().DataMatrix(i, power);
    const double expected = sum / 41;
    ASSERT_GT(expected, 0);
    for (int test = 0; test < 3; ++test) {
        chart().setTestsel(std::int16_t(test));
        const float tolerance = test == 0 ? 0.01f : 1e-4f;
        EXPECT_NEAR(chart().Test(TD_AverageHP).toFloat(), expected, expected * tolerance) << test;
        const double shown = kv::common::readSingle(tests().TextMatrix(test + 1, 5));
        const double factor = chart().Info(chart().FindCh(CH_POWER), chfactor).toDouble();
        EXPECT_NEAR(shown, expected * factor, expected * factor * tolerance + 0.1)
            << tests().TextMatrix(test + 1, 5).toStdString();
    }
}

// The HP average the grid shows follows its test: a narrower range and a
// cut that drops samples of the range change it at once.
TEST_F(OpenedTestsTest, TheHpAverageFollowsItsRangeAndSamples)
{
    openRuns({"A"});
    click(1, 1);
    QTest::mouseClick(w().cmdRanges, Qt::LeftButton);
    kv::postrun::frmHPranges *ranges = kv::test::ShownWindow<kv::postrun::frmHPranges>();
    ASSERT_NE(ranges, nullptr);
    // The power averaged over samples `from` to `to` of those the test
    // holds (engine speed 25 rpm a sample), against the test's average.
    const auto expectAverage = [this](int from, int to) {
        chart().setTestsel(0);
        const std::int16_t power = chart().FindCh(CH_POWER);
        // Power ends where the smoothing reaches.
        to = std::min(to, chart().Info(power, chpos).toInt() - 1);
        double sum = 0;
        for (int i = from; i <= to; ++i)
            sum += chart().DataMatrix(i, power);
        const double expected = sum / (to - from + 1);
        EXPECT_NEAR(chart().Test(TD_AverageHP).toDouble(), expected, expected * 1e-5)
            << from << ".." << to;
    };

    ranges->txtCampo[0]->setText("4000");
    ranges->txtCampo[1]->setText("5000");
    ranges->optRange[1]->click();
    expectAverage(160, 200);
    ranges->txtCampo[1]->setText("4500");
    ranges->cmdAceptar->click();
    expectAverage(160, 180);
    w().toolButtons.value("cortar")->trigger();
    cutAt(170);
    ASSERT_LT(chart().count(), 180);
    expectAverage(160, 180);
}

} // namespace

// Filter Analog Channel on a channel the test keeps as recorded: "Filtering
// done", and File › Save then File › Open find the filtered samples. On a
// channel the test computes again from its other samples whenever it is
// opened (power, torque, a calculated channel), a filter would not last: it
// is refused with the reason and the test stays as it was.
TEST_F(OpenedTestsTest, AFilterIsDoneOnlyWhereItLastsThroughSaveAndOpen)
{
    const struct {
        const char *run;
        int code;
        bool filtered;
    } cases[] = {
        {"E", CH_ENGINE, true},
        {"P", CH_POWER, false},
        {"T", CH_TORQUE, false},
        {"C", 0x74, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.run);
        const QString run = QString::fromLatin1(c.run);
        openRuns({run});
        if (c.code == 0x74) {
            // "Corrected power", calculated from the power, added by the operator.
            w().menus.mnAddCalcChannel->trigger();
            auto *editor = kv::test::ShownWindow<kv::channels::frmAddChannel>();
            ASSERT_NE(editor, nullptr);
            QTest::mouseClick(editor->cmdNew, Qt::LeftButton);
            ASSERT_EQ(editor->cmbChannel->currentText(), "74-Corrected power");
            QTest::mouseClick(editor->cmdAceptar, Qt::LeftButton);
            editor->close();
            ASSERT_EQ(mark(1), "*");
            w().menus.mnGuardar->trigger();
            ASSERT_EQ(mark(1), "");
        }
        tests().setTextMatrix(1, 43, "");
        const std::vector<float> before = channelOf(c.code);
        ASSERT_FALSE(before.empty());
        chart().setSelCh(chart().FindGch(std::int16_t(c.code)));
        inputs = {"15"};
        asked.clear();
        w().menus.mnFiltrarAnalog->trigger();
        const std::vector<float> shown = channelOf(c.code);
        EXPECT_EQ(shown != before, c.filtered);
        EXPECT_EQ(mark(1), c.filtered ? "*" : "");
        ASSERT_EQ(asked.size(), c.filtered ? 2 : 1) << asked.join('\n').toStdString();
        if (c.filtered) {
            EXPECT_TRUE(asked[1].endsWith("|Filtering done")) << asked[1].toStdString();
        } else {
            EXPECT_TRUE(asked[0].contains("is computed again") &&
                        asked[0].contains("Nothing was filtered"))
                << asked[0].toStdString();
            EXPECT_EQ(inputs.size(), 1) << "no size is asked for";
            inputs.clear();
        }

        // Saved and opened again, the test reads as the operator saw it.
        w().menus.mnGuardar->trigger();
        paths = {folder + run + ".kv1"};
        w().menus.mnAbrir->trigger();
        EXPECT_EQ(tests().TextMatrix(1, 1), run);
        EXPECT_EQ(channelOf(c.code), shown);
        answer = QMessageBox::No;
        w().toolButtons.value("nuevo")->trigger();
        answer = QMessageBox::Yes;
        ASSERT_EQ(chart().testcount(), 0);
    }
}

// Add / Modify Channel changes its own test, and after each of its actions
// the data calls address the current test again, which the chart draws,
// the status bar and the cursor panel name.
TEST_F(OpenedTestsTest, AddModifyChannelGivesTheChartBackToTheCurrentTest)
{
    openRuns({"A", "B"}); // row 1: B (test 0), row 2: A (test 1)
    click(2, 1);
    ASSERT_EQ(chart().TestSelCUR(), 1);
    w().menus.mnAddCalcChannel->trigger();
    auto *editor = kv::test::ShownWindow<kv::channels::frmAddChannel>();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->txtTest->text(), "A");
    editor->ask = [](const QString &) { return true; };
    click(1, 1);
    ASSERT_EQ(chart().TestSelCUR(), 0);
    const auto channelsOf = [this](int test) {
        const std::int16_t remembered = chart().testsel();
        chart().setTestsel(std::int16_t(test));
        const int n = chart().Test(TD_Channels).toInt();
        chart().setTestsel(remembered);
        return n;
    };
    const int a = channelsOf(1), b = channelsOf(0);
    const struct {
        const char *action;
        std::function<void()> press;
        int added; // to A
    } actions[] = {
        {"+ and Apply",
         [&] {
             QTest::mouseClick(editor->cmdNew, Qt::LeftButton);
             QTest::mouseClick(editor->cmdAceptar, Qt::LeftButton);
         },
         1},
        {"a channel chosen", [&] { emit editor->cmbChannel->activated(0); }, 1},
        {"-",
         [&] {
             editor->cmbChannel->setCurrentIndex(editor->cmbChannel->count() - 1);
             QTest::mouseClick(editor->cmdRemove, Qt::LeftButton);
         },
         0},
    };
    for (const auto &act : actions) {
        SCOPED_TRACE(act.action);
        act.press();
        EXPECT_EQ(channelsOf(1), a + act.added);
        EXPECT_EQ(channelsOf(0), b);
        EXPECT_EQ(chart().testsel(), 0);
        EXPECT_EQ(chart().TestSelCUR(), 0);
        EXPECT_EQ(w().estado->text("name"), "B");
    }
    editor->close();
}

// The histogram window follows the current test: a click on another test's
// row shows that test's histogram, as the window opened on it shows it.
TEST_F(OpenedTestsTest, TheHistogramFollowsTheCurrentTest)
{
    addTest("A", 100);
    addTest("B", 100); // row 1: B (test 0), row 2: A (test 1)
    chart().setTestsel(0);
    const std::int16_t engine = chart().FindCh(CH_ENGINE);
    for (int i = 0; i < chart().count(); ++i)
        chart().setDataMatrix(i, engine, float(i * 40)); // another ratio
    w().hooks.ActualizaTodo(true);
    showAll();
    const auto histogram = [] {
        auto *histo = kv::test::ShownWindow<kv::postrun::frmHisto>();
        return histo ? histo->pic->pixmap().toImage() : QImage();
    };
    const auto openHistogram = [&] {
        w().menus.mnHistograma->trigger();
        return histogram();
    };
    const auto closeHistogram = [] {
        if (auto *histo = kv::test::ShownWindow<kv::postrun::frmHisto>())
            histo->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    click(2, 1);
    const QImage a = openHistogram();
    closeHistogram();
    click(1, 1);
    const QImage b = openHistogram();
    ASSERT_FALSE(a.isNull());
    ASSERT_NE(a, b);
    click(2, 1);
    EXPECT_EQ(histogram(), a);
    click(1, 1);
    EXPECT_EQ(histogram(), b);
    if (auto *histo = kv::test::ShownWindow<kv::postrun::frmHisto>())
        kv::test::SaveShot(*histo, QStringLiteral("histogram-follows"));
    closeHistogram();
}

// Runs with samples that are not numbers in every channel (the first row,
// the fastest row, either side of a block edge): Filter Analog Channel
// leaves them in place and spreads none; the grid shows the maxima of the
// finite samples, the same after File › Save and File › Open; the average
// of two such runs is made of their numbers.
TEST_F(OpenedTestsTest, SamplesThatAreNotNumbersSpreadNowhere)
{
    const int damaged[] = {0, 255, 256, kSamples - 1};
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(), std::nanf(""),
                         -std::numeric_limits<float>::infinity()};
    openRuns({"A", "B"}, true, [&] {
        for (std::int16_t c = 0; c < chart().Test(TD_Channels).toInt(); ++c)
            for (size_t k = 0; k < std::size(damaged); ++k)
                chart().setDataMatrix(damaged[k], c, bad[k]);
    });
    // The largest finite sample.
    const auto largest = [](const std::vector<float> &v) {
        float max = 0;
        for (const float x : v)
            if (std::isfinite(x))
                max = std::max(max, x);
        return max;
    };
    const auto same = [](const std::vector<float> &a, const std::vector<float> &b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](float x, float y) {
            return x == y || (std::isnan(x) && std::isnan(y));
        });
    };
    click(1, 1);
    chart().setSelCh(chart().FindGch(CH_ENGINE));
    inputs = {"15"};
    w().menus.mnFiltrarAnalog->trigger();
    ASSERT_EQ(mark(1), "*");
    const std::vector<float> engine = channelOf(CH_ENGINE);
    for (int i = 0; i < int(engine.size()); ++i)
        EXPECT_EQ(std::isfinite(engine[size_t(i)]),
                  std::find(std::begin(damaged), std::end(damaged), i) == std::end(damaged))
            << i;
    const QString engineMax = kv::common::plainInt(kv::common::toLong(largest(engine)));
    const QString rollerMax = kv::common::plainSingle(largest(channelOf(CH_ROLLER)));
    EXPECT_EQ(tests().TextMatrix(1, 12), engineMax);
    EXPECT_EQ(tests().TextMatrix(1, 11), rollerMax);

    w().menus.mnGuardar->trigger();
    paths = {tests().TextMatrix(1, 34)};
    w().menus.mnAbrir->trigger();
    ASSERT_EQ(chart().testcount(), 3);
    EXPECT_TRUE(same(channelOf(CH_ENGINE), engine));
    EXPECT_EQ(tests().TextMatrix(1, 12), engineMax);
    EXPECT_EQ(tests().TextMatrix(1, 11), rollerMax);

    // The two runs as opened, averaged.
    chart().RemoveTest(0);
    tests().removeTestRow(1);
    kv::analysis::MakeCurrentTest(chart(), 0);
    const float roller = largest(channelOf(CH_ROLLER));
    w().menus.mnAverage->trigger();
    kv::postrun::frmAverage *average = kv::test::ShownWindow<kv::postrun::frmAverage>();
    ASSERT_NE(average, nullptr);
    average->cmdAceptar->click();
    ASSERT_EQ(chart().testcount(), 3);
    const std::vector<float> averaged = channelOf(CH_ENGINE);
    ASSERT_FALSE(averaged.empty());
    EXPECT_TRUE(std::all_of(averaged.begin(), averaged.end(),
                            [](float x) { return std::isfinite(x); }));
    EXPECT_GT(largest(averaged), 0.9f * largest(engine));
    EXPECT_LE(largest(channelOf(CH_ROLLER)), roller);
}
