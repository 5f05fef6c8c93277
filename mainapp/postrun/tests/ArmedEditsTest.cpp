// The Test menu's edits of an opened test on the program connected to its
// bench simulator: each edit with a question runs once with nothing armed
// and once armed, frames arriving while its question is open. It changes
// the test it started on and nothing of the live acquisition; the grid's
// maxima, the saved header and the changed mark follow at once.
#include "mainapp/mainwindow/tests/SimulatedBenchFixture.h"

#include "RecordedTest.h"
#include "WindowShot.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/NumberText.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <optional>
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
            reply.button = QMessageBox::Yes;
            const bool question =
                r.kind == Kind::Question || r.kind == Kind::QuestionCancel || r.kind == Kind::Input;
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
    // A line "key=value" of the header of a written test file.
    QString headerValue(const QString &path, const QString &key)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("(no file)");
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith((key + '=').toLatin1()))
                return QString::fromLatin1(line.mid(key.size() + 1)).trimmed();
        return QStringLiteral("(no line)");
    }

    // Runs every edit on a fresh copy of the run.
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
        for (const auto &e : edits) {
            const QString name = QString::fromLatin1(e.entry) + suffix;
            SCOPED_TRACE(name.toStdString());
            ASSERT_NO_FATAL_FAILURE(openCopy(name));
            chart().setSelCh(chart().FindGch(std::int16_t(e.channel)));
            inputs = e.typed;
            const std::vector<float> before = samplesOf(0);
            const int liveRows = kv::channels::LiveRowCount(chart());
            questionsWithFrames = 0;
            asked.clear();
            const bool cut = QLatin1String(e.entry) == QLatin1String("cut");
            if (cut) {
                w().toolButtons.value("cortar")->trigger();
                chart().setTestsel(0);
                chart().setCurPos(kCutAt);
                emit chart().MouseDown(1, 0, chart().width() / 2, 10);
                emit chart().MouseUp(1, 0, chart().width() / 2, 10);
            } else {
                w().findChild<QAction *>(e.entry)->trigger();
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
            EXPECT_EQ(tests().TextMatrix(1, 43), "*");

            // The grid shows the maxima of the kept samples at once.
            const std::optional<float> engine = keptMax(CH_ENGINE);
            EXPECT_EQ(tests().TextMatrix(1, 12),
                      engine ? kv::common::plainInt(kv::common::toLong(*engine))
                             : QStringLiteral("-"));
            EXPECT_EQ(tests().TextMatrix(1, 11),
                      kv::common::plainSingle(keptMax(CH_ROLLER).value_or(0)));

            // File › Save writes them into the header.
            w().menus.mnGuardar->trigger();
            EXPECT_EQ(tests().TextMatrix(1, 43), "");
            const QString saved = tests().TextMatrix(1, 34);
            EXPECT_EQ(headerValue(saved, "max_rpm_engine"), tests().TextMatrix(1, 12));
            EXPECT_EQ(headerValue(saved, "max_rpm"), tests().TextMatrix(1, 11));
        }
    }

    QString folder, openPath;
    QStringList asked;
    QList<std::optional<QString>> inputs;
    bool framesWhileAsked = false;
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

} // namespace
