// Test files through the program's own commands: the command line, the open
// dialog from the menu and the toolbar, drops on the window, Save as, the
// save after a run and the question at the end.
#include "ProgramFixture.h"

#include "WindowShot.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestCreation.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <vector>

using kv::mainwindow::test::ProgramTest;
using namespace kv::chart;

namespace
{

// Gives each test its own runs folder under the test home, stored as main/path. Every dialog
// request is recorded in order. Each reply returns the `answer` button and `paths`, and counts as
// accepted only when `paths` is not empty, so a test sets `paths` before the command that asks for
// a file.
class ProgramFilesTest : public ProgramTest
{
protected:
    ProgramFilesTest()
    {
        folder = QString::fromStdString(home.root()) + "/runs/";
        QDir().mkpath(folder);
        store("main", "path", folder);
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            requests << r;
            kv::common::Dialogs::Reply reply;
            reply.button = answer;
            reply.accepted = !paths.isEmpty();
            reply.paths = paths;
            return reply;
        });
    }
    // A recorded test of `samples` samples on the roller (10 rpm more each
    // sample unless `speed` says), changed by `more` when given, saved
    // through the program's hook, then removed from the chart and the grid.
    QString savedRun(
        const QString &name, int samples = 100,
        const std::function<float(int)> &speed = [](int i) { return float(i * 10); },
        const std::function<void(KVView38 &)> &more = {})
    {
        kv::analysis::AddTest(w().testContext, name);
        KVView38 &chart = *w().oGraphs;
        // With the default speed, sample i holds i * 10, so sample 99 reads 990.
        const std::int16_t roller = chart.AddCh(CH_ROLLER, samples);
        chart.setCount(samples);
        for (int i = 0; i < samples; ++i)
            chart.setDataMatrix(i, roller, speed(i));
        if (more)
            more(chart);
        EXPECT_TRUE(w().hooks.SaveTestFile(0));
        // Removing test 0 and grid row 1 (row 0 is the header) leaves the chart and the grid empty
        // for the next call, and the requests made by the save are cleared.
        chart.RemoveTest(0);
        w().tests.removeTestRow(1);
        requests.clear();
        // The path is rebuilt with the name upper-cased, so "a" gives folder + "A.kv1".
        return folder + name.toUpper() + ".kv1";
    }
    void drop(const QStringList &files, bool expectAccepted)
    {
        // The drop is sent only when the drag-enter was accepted, as in a real drag; after a
        // refused enter the helper returns without dropping.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(&w(), &enter);
        EXPECT_EQ(enter.isAccepted(), expectAccepted);
        if (!expectAccepted)
            return;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(&w(), &dropped);
    }
    // Selects `test` in the chart and reads the roller at `pos`; the chart's selection stays on
    // `test` afterwards.
    float rollerAt(int test, int pos)
    {
        KVView38 &chart = *w().oGraphs;
        chart.setTestsel(static_cast<std::int16_t>(test));
        return chart.DataMatrix(pos, chart.FindCh(CH_ROLLER));
    }

    // Ends with '/', so file names are appended directly.
    QString folder;
    // Every dialog request since the last clear, in the order made.
    QList<kv::common::Dialogs::Request> requests;
    // The files the next dialog returns; an empty list makes the reply not accepted.
    QStringList paths;
};

TEST_F(ProgramFilesTest, TheCommandLineOpensItsFilesAndTheFolderShowsInTheCaption)
{
    {
        // A separate program in its own scope saves CMD1.kv1 and is destroyed before the fixture's
        // window loads, so the file arrives only through the command line. Sample 7 of its first
        // channel, the roller, holds 70.
        kv::mainwindow::Program first;
        first.app.store.write(kv::common::kAppSettings, "main", "path", folder);
        first.dialogs.setHandler([](const kv::common::Dialogs::Request &) {
            return kv::common::Dialogs::Reply{};
        });
        first.window->Form_Load({});
        kv::analysis::AddTest(first.window->testContext, "cmd1");
        first.window->oGraphs->AddCh(CH_ROLLER, 50);
        first.window->oGraphs->setDataMatrix(7, 0, 70.0f);
        ASSERT_TRUE(first.window->hooks.SaveTestFile(0));
    }
    // Opening from the command line puts the name in grid row 1 and leaves column 43 empty; other
    // tests set "*" there for a modified test and show "n" for one never saved. The file's folder
    // becomes the test folder and ends the caption after two spaces.
    w().Form_Load({folder + "CMD1.kv1"});
    ASSERT_EQ(w().oGraphs->testcount(), 1);
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "CMD1");
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "");
    EXPECT_FLOAT_EQ(rollerAt(0, 7), 70.0f);
    EXPECT_EQ(app().cfg.test_folder, folder);
    EXPECT_TRUE(w().windowTitle().endsWith("  " + folder)) << w().windowTitle().toStdString();
}

TEST_F(ProgramFilesTest, TheOpenCommandFromTheMenuAndTheToolbar)
{
    w().Form_Load({});
    // Two saved runs are opened through one dialog. The newer one, B, heads the grid in row 1, and
    // the current row is 2. Both runs use the default speed, so sample 99 of test 1 is 99 * 10 =
    // 990 whichever run it is.
    const QString a = savedRun("a"), b = savedRun("b");
    ASSERT_TRUE(w().menus.mnAbrir->isEnabled());
    ASSERT_TRUE(w().toolButtons.value("abrir")->isEnabled());
    paths = {a, b};
    w().menus.mnAbrir->trigger();
    ASSERT_EQ(w().oGraphs->testcount(), 2);
    EXPECT_EQ(requests.first().kind, kv::common::Dialogs::Kind::OpenFiles);
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "B");
    EXPECT_EQ(w().tests.Row(), 2);
    EXPECT_FLOAT_EQ(rollerAt(1, 99), 990.0f);

    // The toolbar's open command uses the same dialog and opens a third test, so the status bar
    // counts 3.
    paths = {a};
    w().toolButtons.value("abrir")->trigger();
    EXPECT_EQ(w().oGraphs->testcount(), 3);
    EXPECT_EQ(w().estado->text("tests"), "3 " + app().lang_text(123));
}

TEST_F(ProgramFilesTest, ADropOnTheWindowOpensTheFirstFileUnlessATestRuns)
{
    w().Form_Load({});
    const QString a = savedRun("a"), b = savedRun("b");
    // A drop of /elsewhere/x.KV1 is refused at drag-enter. Of the two accepted files, only the
    // first, A, opens.
    drop({"/elsewhere/x.KV1"}, false);
    drop({a, b}, true);
    ASSERT_EQ(w().oGraphs->testcount(), 1);
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "A");

    // While a test runs, the drop is still accepted but opens nothing, and the status comment
    // mentions the running test.
    program.link.state.run.test_running = true;
    drop({b}, true);
    EXPECT_EQ(w().oGraphs->testcount(), 1);
    EXPECT_TRUE(w().estado->text("comment").contains("running"));
    program.link.state.run.test_running = false;

    // A damaged file: nothing created, and the operator is told afterwards.
    QFile damaged(folder + "BAD.kv1");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The header ends at '#' with no sample bytes after it.
    damaged.write("channel_info=0 30|R|rpm| 1| 1| 50| 99|| 0|\r\n#");
    damaged.close();
    drop({folder + "BAD.kv1"}, true);
    EXPECT_EQ(w().oGraphs->testcount(), 1);
    // The damaged-file message is not shown inside the drop event; it arrives only once the posted
    // events are processed.
    EXPECT_TRUE(requests.isEmpty()); // not inside the drop
    QCoreApplication::processEvents();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].text.contains("BAD.kv1 is damaged"));
}

TEST_F(ProgramFilesTest, SaveAsFromTheToolbarAndTheQuestionWhenTheProgramCloses)
{
    // Save as from the toolbar writes the file under the name the dialog returns, keeps that
    // name's case in the grid, and shows lang_text(232) as the status comment.
    w().Form_Load({});
    kv::analysis::AddTest(w().testContext, "fresh");
    w().oGraphs->AddCh(CH_ROLLER, 20);
    ASSERT_TRUE(w().toolButtons.value("guardar")->isEnabled());
    paths = {folder + "Named.kv1"};
    w().toolButtons.value("guardar")->trigger();
    EXPECT_TRUE(QFileInfo::exists(folder + "Named.kv1"));
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "Named");
    EXPECT_EQ(w().estado->text("comment"), app().lang_text(232));

    // A modified test is offered for saving when the program closes.
    w().tests.setTextMatrix(1, 43, "*");
    // Marking column 43 with "*" makes the test count as modified. With Cancel answered,
    // QueryUnload asks about saving and Unload is expected to return false. The question puts the
    // test's name in place of '%' in lang_text(234).
    requests.clear();
    answer = QMessageBox::Cancel;
    w().QueryUnload();
    EXPECT_FALSE(w().Unload());
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().text, app().lang_text(234).replace('%', "Named"));
}

// Every code a "channels=" line can carry (all but CR, LF and "#"), each
// channel with samples of its own: opened, saved (its channel lines hold
// "| 7C|" for code 124) and opened again, every channel keeps its samples.
TEST_F(ProgramFilesTest, EveryChannelCodeKeepsItsSamplesThroughSaveAndReopen)
{
    w().Form_Load({});
    constexpr int kSamples = 20;
    // All 256 byte values except CR, LF and '#' give 253 codes, each one header byte in `keys`.
    // Each code's 20 samples are little-endian floats code * 100 + i; code 65, sample 3 is 6503.
    // The largest value, 25519, is exact in a float, so samples are compared with ==.
    std::vector<int> codes;
    QByteArray keys, block;
    for (int code = 0; code < 256; ++code)
        if (code != '\r' && code != '\n' && code != '#') {
            codes.push_back(code);
            keys += char(code);
        }
    const auto sample = [](int code, int i) { return float(code * 100 + i); };
    for (int code : codes)
        for (int i = 0; i < kSamples; ++i) {
            const float v = qToLittleEndian(sample(code, i));
            block.append(reinterpret_cast<const char *>(&v), sizeof v);
        }
    // The file is written by hand: a header of version, channels and length lines, then '#', then
    // the sample block in channel order.
    QFile file(folder + "ALL.kv1");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("version= 3.8\r\nchannels=" + keys + "\r\nlenght= 20\r\n#" + block);
    file.close();

    // The samples of each measured channel of test `test` (the calculated
    // ones are computed again on opening).
    const auto samplesOf = [&](int test) {
        KVView38 &chart = *w().oGraphs;
        chart.setTestsel(std::int16_t(test));
        std::map<int, std::vector<float>> out;
        // Channels that are missing or flagged as calculated are left out, so the map holds only
        // measured samples, as many as each channel's chcount.
        for (int code : codes) {
            const std::int16_t ch = chart.FindCh(std::int16_t(code));
            if (ch >= 0 && chart.Info(ch, chcalculated).toInt() == 0)
                for (int i = 0; i < chart.Info(ch, chcount).toInt(); ++i)
                    out[code].push_back(chart.DataMatrix(i, ch));
        }
        return out;
    };
    paths = {folder + "ALL.kv1"};
    w().menus.mnAbrir->trigger();
    ASSERT_EQ(w().oGraphs->testcount(), 1);
    const std::map<int, std::vector<float>> opened = samplesOf(0);
    // Power and torque are computed on opening, as the calculated channels.
    QList<int> wrong;
    // Power and torque codes, and codes with no channel, are skipped. A code counts as wrong only
    // when it has measured samples that differ from those written.
    for (int code : codes) {
        if (code == CH_POWER || code == CH_TORQUE || w().oGraphs->FindCh(std::int16_t(code)) < 0)
            continue;
        std::vector<float> expected;
        for (int i = 0; i < kSamples; ++i)
            expected.push_back(sample(code, i));
        if (opened.count(code) != 0 && opened.at(code) != expected)
            wrong << code;
    }
    EXPECT_EQ(wrong, QList<int>{});
    // TD_Channels counts every code in the header, 253, calculated ones included.
    EXPECT_EQ(w().oGraphs->Test(TD_Channels).toInt(), int(codes.size()));
    // Only the bundled table's calculated channels are computed again.
    std::set<int> calculated;
    // The codes without measured samples are the ones computed on opening; exactly three are
    // expected.
    for (int code : codes)
        if (opened.count(code) == 0)
            calculated.insert(code);
    EXPECT_EQ(calculated, (std::set<int>{0x74, 0x75, 0x76}));

    // Saving through the menu writes ALL2.kv1, whose channel lines carry the code in hex, so code
    // 124 appears as "| 7C|".
    paths = {folder + "ALL2.kv1"};
    w().menus.mnGuardar->trigger();
    ASSERT_TRUE(QFileInfo::exists(folder + "ALL2.kv1"));
    QFile saved(folder + "ALL2.kv1");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains("\nchannel_info=| 7C|"));
    // The reopen reuses `paths`, so ALL2.kv1 opens as a second test. The newest test is test 0,
    // and grid column 34 shows its path.
    requests.clear();
    w().menus.mnAbrir->trigger();
    ASSERT_EQ(w().oGraphs->testcount(), 2);
    EXPECT_EQ(w().tests.TextMatrix(1, 34), folder + "ALL2.kv1");
    w().oGraphs->setTestsel(0);
    EXPECT_EQ(w().oGraphs->Test(TD_Channels).toInt(), int(codes.size()));
    const std::map<int, std::vector<float>> reopened = samplesOf(0);
    // The reopened samples must match the first opening code by code, including which codes have
    // measured samples. No Warning may have been requested during the save or the reopen.
    wrong.clear();
    for (int code : codes)
        if (reopened.count(code) != opened.count(code) ||
            (opened.count(code) != 0 && reopened.at(code) != opened.at(code)))
            wrong << code;
    EXPECT_EQ(wrong, QList<int>{});
    for (const auto &r : requests)
        EXPECT_NE(r.kind, kv::common::Dialogs::Kind::Warning) << r.text.toStdString();
}

// A test file whose roller sample 50 is not a number opens with power and
// torque at every sample, and the grid shows the maxima of the same run
// without the damage.
TEST_F(ProgramFilesTest, ARollerSampleThatIsNotANumberIsSkipped)
{
    w().Form_Load({});
    // Both runs have 760 samples of speed 300 + 0.004 * i * i, which gives 310 at i = 50.
    const auto speed = [](int i) { return 300.0f + 0.004f * float(i * i); };
    const QString good = savedRun("good", 760, speed), bad = savedRun("bad", 760, speed);
    // Sample 50 of the bad file is overwritten with NaN at 50 floats past '#'. This offset assumes
    // the roller's samples open the block.
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    const float notANumber = qToLittleEndian(std::nanf(""));
    ASSERT_TRUE(file.seek(bytes.indexOf('#') + 1 + 50 * qint64(sizeof(float))));
    file.write(reinterpret_cast<const char *>(&notANumber), sizeof notANumber);
    file.close();
    // The good run opens first, so the bad one becomes test 0 and grid row 1.
    for (const QString &path : {good, bad}) {
        paths = {path};
        w().menus.mnAbrir->trigger();
    }
    KVView38 &chart = *w().oGraphs;
    ASSERT_EQ(chart.testcount(), 2);
    ASSERT_EQ(w().tests.TextMatrix(1, 1), "BAD");
    w().resize(1400, 900);
    kv::test::SaveShot(w(), "roller-sample-not-a-number");
    chart.setTestsel(0);
    // The NaN stays in the roller channel, while power and torque are expected to be finite at
    // every sample.
    ASSERT_TRUE(std::isnan(chart.DataMatrix(50, chart.FindCh(CH_ROLLER))));
    for (const std::int16_t code : {CH_POWER, CH_TORQUE}) {
        const std::int16_t ch = chart.FindCh(code);
        ASSERT_GE(ch, 0);
        int finite = 0;
        for (int i = 0; i < chart.count(); ++i)
            finite += std::isfinite(chart.DataMatrix(i, ch)) ? 1 : 0;
        EXPECT_EQ(finite, chart.count()) << "channel " << code;
    }
    // Grid columns 3 and 4 of the damaged run (row 1) must be within 1 % of the whole run's (row
    // 2). Requiring column 3 to be above 0 keeps two zeros from passing.
    for (int col : {3, 4}) {
        const double damaged = kv::common::readNumber(w().tests.TextMatrix(1, col));
        const double whole = kv::common::readNumber(w().tests.TextMatrix(2, col));
        if (col == 3) {
            EXPECT_GT(whole, 0) << w().tests.TextMatrix(2, col).toStdString();
        }
        EXPECT_NEAR(damaged, whole, whole * 0.01) << w().tests.TextMatrix(1, col).toStdString();
    }
}

// A test file with one sample that is not a number, the roller's or that of
// a load cell not in use, opens with power and torque within 1 % of those
// of the same run with the sample interpolated, at every sample and at
// their maxima: the bad sample keeps its time, an unused channel skips
// nothing.
TEST_F(ProgramFilesTest, ASampleThatIsNotANumberKeepsItsTimeInTheOpenedTest)
{
    w().Form_Load({});
    // The speed rises by 6 per sample, so sample 150 is 1200, exactly the mean of its neighbours
    // 1194 and 1206. The undamaged run therefore equals the damaged one with that sample
    // interpolated.
    constexpr int kSamples = 300, kBad = 150;
    const auto speed = [](int i) { return 300.0f + 6.0f * float(i); };
    // Each run gets a load-cell channel of zeros, so an unused load cell is among its channels.
    const auto withLoadCell = [](KVView38 &chart) {
        const std::int16_t lcell = chart.AddCh(CH_LCELL, kSamples);
        for (int i = 0; i < kSamples; ++i)
            chart.setDataMatrix(i, lcell, 0.0f);
    };
    const QString good = savedRun("interpolated", kSamples, speed, withLoadCell);
    const struct {
        const char *name;
        std::int16_t code;
        float bad;
    } cases[] = {{"roller_nan", CH_ROLLER, std::nanf("")},
                 {"roller_inf", CH_ROLLER, INFINITY},
                 {"load_cell_nan", CH_LCELL, std::nanf("")}};
    KVView38 &chart = *w().oGraphs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case saves a run with sample 150 of the roller or the load cell set to NaN or
        // infinity.
        const QString bad = savedRun(c.name, kSamples, speed, [&](KVView38 &chart) {
            withLoadCell(chart);
            chart.setDataMatrix(kBad, chart.FindCh(c.code), c.bad);
        });
        // The good run is opened only on the first pass, so it stays the last test while each
        // damaged run opens as test 0.
        if (chart.testcount() == 0) {
            paths = {good};
            w().menus.mnAbrir->trigger();
        }
        paths = {bad};
        w().menus.mnAbrir->trigger();
        // The damaged run is test 0, the interpolated one the last.
        const auto interpolated = std::int16_t(chart.testcount() - 1);
        ASSERT_EQ(w().tests.TextMatrix(1, 1), QString::fromLatin1(c.name).toUpper());
        ASSERT_EQ(w().tests.TextMatrix(interpolated + 1, 1), "INTERPOLATED");
        chart.setTestsel(0);
        ASSERT_FALSE(std::isfinite(chart.DataMatrix(kBad, chart.FindCh(c.code))));
        for (const std::int16_t code : {CH_POWER, CH_TORQUE}) {
            std::vector<float> whole, damaged;
            for (const std::int16_t test : {interpolated, std::int16_t(0)}) {
                chart.setTestsel(test);
                const std::int16_t ch = chart.FindCh(code);
                ASSERT_GE(ch, 0);
                for (int i = 0; i < chart.count(); ++i)
                    (test == 0 ? damaged : whole).push_back(chart.DataMatrix(i, ch));
            }
            ASSERT_EQ(damaged.size(), whole.size());
            // The comparison starts at sample 3. The tolerance is 1 % of the good value but at
            // least 1e-3, so a value of 0.05 is checked within 0.001.
            for (std::size_t i = 3; i < whole.size(); ++i)
                EXPECT_NEAR(damaged[i], whole[i], std::max(std::fabs(whole[i]) * 0.01, 1e-3))
                    << "channel " << code << " sample " << i;
        }
        // The maxima the grid shows.
        for (const std::int16_t code : {CH_POWER, CH_TORQUE}) {
            float max[2] = {};
            for (const std::int16_t test : {interpolated, std::int16_t(0)}) {
                chart.setTestsel(test);
                // Indexing by `test == 0` puts the interpolated run's maximum in max[0] and the
                // damaged run's in max[1].
                max[test == 0] = chart.Info(chart.FindCh(code), chmax).toFloat();
            }
            EXPECT_GT(max[0], 0) << "channel " << code;
            EXPECT_NEAR(max[1], max[0], max[0] * 0.01) << "channel " << code;
        }
    }
}

// A channel whose key a header cannot carry (CR, LF, "#") is named and
// nothing is written.
TEST_F(ProgramFilesTest, ChannelsAFileCannotHoldAreNamedAndNothingIsWritten)
{
    w().Form_Load({});
    kv::analysis::AddTest(w().testContext, "keys");
    KVView38 &chart = *w().oGraphs;
    // Code 48 fits a header, while 10 (LF) and 35 ('#') cannot. The save is expected to be refused
    // with a warning naming exactly those two codes, to write no file, and to leave column 43 at
    // "n".
    for (int code : {48, 10, 35})
        chart.AddCh(std::int16_t(code), 20);
    paths = {folder + "KEYS.kv1"};
    w().toolButtons.value("guardar")->trigger();
    EXPECT_FALSE(QFileInfo::exists(folder + "KEYS.kv1"));
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_EQ(requests.last().kind, kv::common::Dialogs::Kind::Warning);
    EXPECT_TRUE(requests.last().text.contains("codes 10, 35"))
        << requests.last().text.toStdString();
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "n"); // still unsaved
}

} // namespace
