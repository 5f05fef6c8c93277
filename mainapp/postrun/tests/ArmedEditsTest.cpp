// The Test menu's edits of an opened test on the program connected to its
// bench simulator: each edit runs with nothing armed and armed (frames
// arriving while its question is open), autosave off and on. It changes
// the test it started on and nothing of the live acquisition; the grid's
// maxima, the changed mark and the file on disk follow; a cut while armed
// is refused and changes nothing.
#include "mainapp/mainwindow/tests/SimulatedBenchFixture.h"

#include "PlacedCursor.h"
#include "RecordedTest.h"
#include "TestFileHeader.h"
#include "WindowShot.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/NumberText.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace kv::chart;

namespace
{

constexpr int kSamples = 300, kCutAt = 200, kSpikeAt = 120;

class ArmedEdits : public kv::mainwindow::test::OnSimulatedBench
{
protected:
    ArmedEdits()
    {
        folder = QString::fromStdString(home.root()) + "/runs/";
        QDir().mkpath(folder);
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            using Kind = kv::common::Dialogs::Kind;
            asked << r.title + "|" + r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = r.kind == Kind::QuestionCancel ? saveAnswer : QMessageBox::Yes;
            const bool question =
                r.kind == Kind::Question || r.kind == Kind::QuestionCancel || r.kind == Kind::Input;
            if (question && whileAsked)
                std::exchange(whileAsked, nullptr)();
            // A modal box's event loop takes the frames that arrive meanwhile.
            if (question && framesWhileAsked &&
                QTest::qWaitFor([this] { return chart().testsel() == TEST_GRD; },
                                kv::test::generousMs(5000)))
                ++questionsWithFrames;
            if (r.kind == Kind::OpenFiles || r.kind == Kind::OpenFile) {
                reply.accepted = true;
                reply.paths = {openPath};
            } else if (r.kind == Kind::SaveFile) {
                reply.accepted = true;
                reply.paths = {folder + "saved-as.kv1"};
            } else if (r.kind == Kind::Input) {
                const std::optional<QString> typed =
                    inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
                reply.accepted = typed.has_value();
                reply.paths = {typed.value_or(QString())};
            }
            return reply;
        });
    }
    KVView38 &chart() { return *w().oGraphs; }
    kv::analysis::TestGrid &tests() { return w().tests; }

    // A run with an engine spike, saved and taken off again, its file moved
    // to orig/RUN.kv1 (the test folder's RUN.kv1 is where its copies save).
    void writeRun()
    {
        app().cfg.test_folder = folder;
        app().cfg.autosave = 0;
        kv::test::AddRecordedTest(chart(), tests(), "RUN", 100, true, kSamples);
        tests().setTextMatrix(1, 31, QString::number(kSamples));
        chart().setTestsel(0);
        chart().setDataMatrix(kSpikeAt, chart().FindCh(CH_ENGINE), 9000);
        ASSERT_TRUE(w().hooks.SaveTestFile(0));
        chart().RemoveTest(0);
        tests().removeTestRow(1);
        ASSERT_TRUE(QDir().mkpath(folder + "orig"));
        ASSERT_TRUE(QFile::rename(folder + "RUN.kv1", folder + "orig/RUN.kv1"));
    }
    // A copy of RUN.kv1 opened with File › Open; it becomes test 0.
    void openCopy(const QString &name)
    {
        openPath = folder + name + ".kv1";
        ASSERT_TRUE(QFile::copy(folder + "orig/RUN.kv1", openPath));
        const int before = chart().testcount();
        w().menus.mnAbrir->trigger();
        ASSERT_EQ(chart().testcount(), before + 1);
        ASSERT_EQ(chart().TestSelCUR(), 0);
    }
    // The channel count, then every kept sample of every channel.
    std::vector<float> samplesOf(int test)
    {
        const std::int16_t remembered = chart().testsel();
        chart().setTestsel(std::int16_t(test));
        std::vector<float> out{float(chart().Test(TD_Channels).toInt()), float(chart().count())};
        for (std::int16_t c = 0; c < chart().Test(TD_Channels).toInt(); ++c)
            for (int i = 0; i < chart().count(); ++i)
                out.push_back(chart().DataMatrix(i, c));
        chart().setTestsel(remembered);
        return out;
    }
    // The largest kept sample of a channel of test 0; none without it.
    std::optional<float> keptMax(int key)
    {
        const std::int16_t remembered = chart().testsel();
        chart().setTestsel(0);
        std::optional<float> max;
        const std::int16_t c = chart().FindCh(std::int16_t(key));
        for (int i = 0; c >= 0 && i < chart().count(); ++i)
            max = std::max(max.value_or(chart().DataMatrix(i, c)), chart().DataMatrix(i, c));
        chart().setTestsel(remembered);
        return max;
    }
    // Test 0's figures in the grid: power and torque maxima (and where),
    // their averages, the roller and engine maxima.
    QStringList figures()
    {
        QStringList out;
        for (const int col : {3, 4, 5, 6, 10, 11, 12})
            out << tests().TextMatrix(1, col);
        return out;
    }
    QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The file test 0 was saved to holds what the test keeps: its length
    // and maxima in the header, and the same samples once opened again.
    void expectFileHoldsTheKeptSamples()
    {
        const QString saved = tests().TextMatrix(1, 34);
        chart().setTestsel(0);
        EXPECT_EQ(kv::test::TestFileHeaderValue(saved, "lenght"), QString::number(chart().count()));
        EXPECT_EQ(kv::test::TestFileHeaderValue(saved, "max_rpm_engine"), tests().TextMatrix(1, 12));
        EXPECT_EQ(kv::test::TestFileHeaderValue(saved, "max_rpm"), tests().TextMatrix(1, 11));
        const QStringList shown = figures();
        const std::vector<float> kept = samplesOf(0);
        openPath = saved;
        w().menus.mnAbrir->trigger();
        ASSERT_EQ(tests().TextMatrix(1, 34), saved);
        EXPECT_EQ(samplesOf(0), kept);
        EXPECT_EQ(figures(), shown);
        chart().RemoveTest(0);
        tests().removeTestRow(1);
        kv::analysis::MakeCurrentTest(chart(), 0);
    }

    // Runs every edit on a fresh copy of the run, autosave off and on.
    void runEdits(const char *suffix)
    {
        const struct {
            const char *entry;
            int channel; // selected in the channel list
            QList<std::optional<QString>> typed;
            int channelsAdded;
        } edits[] = {
            {"cut", CH_ENGINE, {}, 0},
            {"mnFiltrar", CH_ENGINE, {}, 0},
            {"mnFiltrarAnalog", CH_ENGINE, {"15"}, 0},
            {"mnRecalcular", CH_ENGINE, {}, 0},
            {"mnSlip", CH_ENGINE, {"0"}, 1},
            {"mnCalcLambda", CH_ENGINE, {"13", "1", "2"}, 1},
            {"mnRemoveCh", CH_ENGINE, {}, -1},
        };
        const bool armed = link().windows.gauges_open;
        for (const int autosave : {0, 1})
            for (const auto &e : edits) {
                const QString name = QString::fromLatin1(e.entry) + suffix +
                                     (autosave ? QStringLiteral("-autosave") : QString());
                SCOPED_TRACE(name.toStdString());
                ASSERT_NO_FATAL_FAILURE(openCopy(name));
                app().cfg.autosave = std::int16_t(autosave);
                chart().setSelCh(chart().FindGch(std::int16_t(e.channel)));
                inputs = e.typed;
                const std::vector<float> before = samplesOf(0);
                const QByteArray fileBefore = bytesOf(openPath);
                const int liveRows = kv::channels::LiveRowCount(chart());
                questionsWithFrames = 0;
                asked.clear();
                const bool cut = QLatin1String(e.entry) == QLatin1String("cut");
                if (cut) {
                    // The operator points at the run's sample, then cuts there.
                    const int x = kv::test::PlaceCursor(chart(), kCutAt);
                    ASSERT_GT(x, 0);
                    clickTool("cortar");
                    QTest::mouseClick(&chart(), Qt::LeftButton, {}, QPoint(x, chart().height() / 2));
                } else {
                    w().findChild<QAction *>(e.entry)->trigger();
                }
                if (cut && armed) {
                    // Refused, and nothing changed: the test, its mark, its file.
                    EXPECT_EQ(asked.filter("armed").size(), 1) << asked.join('\n').toStdString();
                    EXPECT_EQ(samplesOf(0), before);
                    EXPECT_EQ(tests().TextMatrix(1, 43), "");
                    EXPECT_EQ(bytesOf(openPath), fileBefore);
                    continue;
                }
                const bool asks = !asked.isEmpty() && QLatin1String(e.entry) != "mnFiltrar";
                if (framesWhileAsked && asks) {
                    EXPECT_GT(questionsWithFrames, 0) << "no frame arrived while asked";
                }

                // The test it started on changed, and only it.
                const std::vector<float> after = samplesOf(0);
                EXPECT_NE(after, before);
                EXPECT_EQ(after[0], before[0] + float(e.channelsAdded));
                if (cut) {
                    EXPECT_EQ(after[1], float(kCutAt));
                }
                EXPECT_EQ(kv::channels::LiveRowCount(chart()), liveRows);

                // The grid shows the maxima of the kept samples at once.
                const std::optional<float> engine = keptMax(CH_ENGINE);
                EXPECT_EQ(tests().TextMatrix(1, 12),
                          engine ? kv::common::plainInt(kv::common::toLong(*engine))
                                 : QStringLiteral("-"));
                EXPECT_EQ(tests().TextMatrix(1, 11),
                          kv::common::plainSingle(keptMax(CH_ROLLER).value_or(0)));

                if (cut && autosave) {
                    // Saved at once, with the figures of what it keeps.
                    EXPECT_EQ(tests().TextMatrix(1, 43), "");
                } else {
                    // Marked, the file as it was until File › Save writes it.
                    EXPECT_EQ(tests().TextMatrix(1, 43), "*");
                    EXPECT_EQ(bytesOf(openPath), fileBefore);
                    w().menus.mnGuardar->trigger();
                    EXPECT_EQ(tests().TextMatrix(1, 43), "");
                }
                ASSERT_NO_FATAL_FAILURE(expectFileHoldsTheKeptSamples());
            }
    }

    QString folder, openPath;
    QStringList asked;
    QList<std::optional<QString>> inputs;
    bool framesWhileAsked = false;
    // What happens while the next question is open.
    std::function<void()> whileAsked;
    QMessageBox::StandardButton saveAnswer = QMessageBox::Yes;
    int questionsWithFrames = 0;
};

TEST_F(ArmedEdits, EveryEditChangesTheTestItStartedOnAndTheFiguresFollow)
{
    ASSERT_NO_FATAL_FAILURE(startConnected());
    ASSERT_NO_FATAL_FAILURE(writeRun());
    {
        SCOPED_TRACE("nothing armed");
        ASSERT_NO_FATAL_FAILURE(runEdits(""));
    }
    ASSERT_NO_FATAL_FAILURE(arm());
    ASSERT_FALSE(link().run.test_running);
    framesWhileAsked = true;
    {
        SCOPED_TRACE("armed");
        ASSERT_NO_FATAL_FAILURE(runEdits("-armed"));
    }
    kv::test::SaveShot(w(), QStringLiteral("armed-edits"));
}

// Test › Remove asks whether to save the test it removes; the start button
// pressed while it asks starts nothing, and the removal takes the test it
// asked about and no other.
TEST_F(ArmedEdits, RemoveAskedWhileTheStartButtonIsPressedRemovesTheTestItNamed)
{
    ASSERT_NO_FATAL_FAILURE(startConnected());
    ASSERT_NO_FATAL_FAILURE(writeRun());
    ASSERT_NO_FATAL_FAILURE(openCopy("A"));
    ASSERT_NO_FATAL_FAILURE(openCopy("B"));
    tests().setTextMatrix(1, 43, "*"); // B asks to be saved
    ASSERT_NO_FATAL_FAILURE(arm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return link().link.link_state == 4; },
                                kv::test::generousMs(10000)));
    whileAsked = [this] {
        pressRun();
        EXPECT_FALSE(link().run.test_running) << "a question holds the bench";
    };
    saveAnswer = QMessageBox::No;
    w().menus.mnQuitar->trigger();
    EXPECT_FALSE(link().run.test_running);
    QStringList files;
    for (int r = 1; r < tests().Rows(); ++r)
        files << QFileInfo(tests().TextMatrix(r, 34)).fileName();
    EXPECT_EQ(chart().testcount(), 1);
    EXPECT_EQ(files, (QStringList{"A.kv1"}));
}

// A cut test's figures, right after the cut, after every test is
// recalculated, after a save and after it is opened again, are the same.
TEST_F(ArmedEdits, ACutTestKeepsItsFiguresThroughARecalculationAndAReopening)
{
    ASSERT_NO_FATAL_FAILURE(startConnected());
    ASSERT_NO_FATAL_FAILURE(writeRun());
    ASSERT_NO_FATAL_FAILURE(openCopy("CUT"));
    const int x = kv::test::PlaceCursor(chart(), kCutAt);
    ASSERT_GT(x, 0);
    clickTool("cortar");
    QTest::mouseClick(&chart(), Qt::LeftButton, {}, QPoint(x, chart().height() / 2));
    chart().setTestsel(0);
    ASSERT_EQ(chart().count(), kCutAt);
    const QStringList cut = figures();
    const std::vector<float> kept = samplesOf(0);
    w().hooks.ActualizaTodo(true);
    EXPECT_EQ(figures(), cut) << "recalculated";
    EXPECT_EQ(samplesOf(0), kept) << "recalculated";
    w().menus.mnGuardar->trigger();
    ASSERT_EQ(tests().TextMatrix(1, 43), "");
    ASSERT_NO_FATAL_FAILURE(expectFileHoldsTheKeptSamples());
    EXPECT_EQ(figures(), cut) << "saved";
}

} // namespace
