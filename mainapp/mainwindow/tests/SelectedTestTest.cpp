// One selected test in the whole program: after each way the operator
// changes it (the command line, File > Open, a grid click, Remove, the end
// of a recording on the bundled simulator), the grid row, the status bar,
// the cursor panel and the properties window name the same test, and the
// exports, the printed report and the Test menu's filter act on it. The
// file dialogs for the operator's files open in the test folder.
#include "ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChannelRecord.h"
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/ChartTest.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/postrun/frmAverage.h"
#include "mainapp/postrun/frmExport.h"
#include "mainapp/testgrid/frmTestProperties.h"

#include "RecordedTest.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>

namespace kv::mainwindow::test
{
namespace
{

using kv::common::Dialogs;
using namespace kv::chart;

QStringList linesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The rows after the title row, which follows the header's last blank line.
QStringList dataRows(const QStringList &lines)
{
    const qsizetype blank = lines.lastIndexOf(QString());
    return blank < 0 ? QStringList() : lines.mid(blank + 2);
}

class SelectedTest : public ProgramTest
{
protected:
    SelectedTest()
    {
        folder = QString::fromStdString(home.root()) + "/runs/";
        QDir().mkpath(folder);
        store("main", "path", folder);
        program.dialogs.setHandler([this](const Dialogs::Request &r) {
            Dialogs::Reply reply;
            reply.button = QMessageBox::Yes;
            switch (r.kind) {
            case Dialogs::Kind::OpenFile:
            case Dialogs::Kind::OpenFiles:
            case Dialogs::Kind::SaveFile:
                started << r.path;
                reply.accepted = !paths.isEmpty();
                if (reply.accepted)
                    reply.paths = {paths.takeFirst()};
                break;
            case Dialogs::Kind::Print:
                r.printer->setOutputFileName(pdf());
                reply.accepted = true;
                break;
            default:
                asked << r.title + "|" + r.text;
                break;
            }
            return reply;
        });
    }

    // Runs saved by another start of the program, each with its own
    // comment and length.
    void makeRuns(const QStringList &names, const std::function<void(KVView38 &)> &shape = {})
    {
        Program maker;
        maker.app.store.write(kv::common::kAppSettings, "main", "path", folder);
        maker.dialogs.setHandler([](const Dialogs::Request &) { return Dialogs::Reply{}; });
        maker.window->Form_Load({});
        int samples = 200;
        for (const QString &name : names) {
            kv::test::AddRecordedTest(*maker.window->oGraphs, maker.window->tests, name, 100, true,
                                      samples);
            maker.window->tests.setTextMatrix(1, 22, commentOf(name));
            maker.window->tests.setTextMatrix(1, 31, QString::number(samples));
            if (shape)
                shape(*maker.window->oGraphs);
            ASSERT_TRUE(maker.window->hooks.SaveTestFile(0));
            samples += 40;
        }
    }
    static QString commentOf(const QString &name) { return "run " + name + " notes"; }
    QString file(const QString &name) const { return folder + name + ".kv1"; }
    QString pdf() const { return folder + "report.pdf"; }
    KVView38 &chart() { return *w().oGraphs; }
    kv::analysis::TestGrid &grid() { return w().tests; }

    void clickRow(int row)
    {
        QTableWidget *grd = w().grd;
        const QModelIndex at = grd->model()->index(row - 1, 1);
        grd->scrollTo(at);
        QTest::mouseClick(grd->viewport(), Qt::LeftButton, {}, grd->visualRect(at).center());
    }
    // The raw export of every channel, then the power export.
    std::pair<QStringList, QStringList> exportBoth()
    {
        const QString raw = folder + "raw.csv", power = folder + "power.csv";
        QFile::remove(raw);
        QFile::remove(power);
        paths << raw;
        kv::common::test::answerNextModal([](QWidget *modal) {
            auto *chooser = qobject_cast<kv::postrun::frmExport *>(modal);
            ASSERT_NE(chooser, nullptr);
            chooser->cmdAceptar->click();
        });
        w().menus.mnGuardarDatos->trigger();
        paths << power;
        w().menus.mnGuardarPotencia->trigger();
        return {linesOf(raw), linesOf(power)};
    }
    // The name and the channel names of the cursor panel's test, read
    // without changing what the program has selected.
    std::pair<QString, QStringList> cursorTest()
    {
        const std::int16_t kept = chart().testsel();
        chart().setTestsel(chart().TestSelCUR());
        QStringList channels;
        for (std::int16_t c = 0; c < chart().Test(TD_Channels).toInt(); ++c)
            channels << chart().Info(c, chname).toString();
        const QString name = chart().Test(TD_Name).toString();
        chart().setTestsel(kept);
        return {name, channels};
    }

    // Every readout names `name`; each command acts on that test.
    void expectSelected(const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        QCoreApplication::processEvents();
        ASSERT_GE(grid().Row(), 1);
        EXPECT_EQ(grid().TextMatrix(grid().Row(), 1), name) << "grid row";
        EXPECT_EQ(w().estado->text("name"), name) << "status bar";
        EXPECT_EQ(chart().TestSelCUR() + 1, grid().Row()) << "cursor panel";
        EXPECT_EQ(cursorTest().first, name) << "cursor panel";
        // The name cell's editor, left open by a click, never stands over
        // another test's row.
        auto *box = w().findChild<QLineEdit *>("txtGrd");
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(!box->isVisible() || box->text() == name)
            << "cell editor: " << box->text().toStdString();
        const int row = grid().Row();

        w().menus.mnProperties->trigger();
        auto *properties = w().findChild<kv::testgrid::frmTestProperties *>();
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->windowTitle(), name) << "properties";
        properties->close();

        w().menus.mnAverage->trigger();
        auto *average = w().findChild<kv::postrun::frmAverage *>();
        ASSERT_NE(average, nullptr);
        ASSERT_NE(average->lst->currentItem(), nullptr);
        EXPECT_EQ(average->lst->currentItem()->text(0), name) << "average window";
        average->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const auto [raw, power] = exportBoth();
        ASSERT_GT(raw.size(), 2);
        EXPECT_EQ(raw[0], "Test Name: " + name);
        EXPECT_TRUE(raw.contains("comments=" + commentOf(name))) << "raw export";
        EXPECT_TRUE(power.contains("comments=" + commentOf(name))) << "power export";
        EXPECT_EQ(dataRows(raw).size(), grid().TextMatrix(row, 31).toInt() - 1)
            << "raw rows\n" << raw.mid(0, 80).join('\n').toStdString();

        // The filter changes the current test only.
        for (int r = 1; r < grid().Rows(); ++r)
            grid().setTextMatrix(r, 43, "");
        chart().setSelCh(chart().FindGch(CH_ENGINE));
        w().menus.mnFiltrar->trigger();
        for (int r = 1; r < grid().Rows(); ++r)
            EXPECT_EQ(grid().TextMatrix(r, 43), r == row ? "*" : "") << "filter, row " << r;
        grid().setTextMatrix(row, 43, "");

        QFile::remove(pdf());
        w().menus.mnImprimir->trigger();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf(), "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(commentOf(name)))
            << "printed report";
    }

    QString folder;
    QStringList paths, started;
};

TEST_F(SelectedTest, EveryReadoutAndCommandFollowsTheOperatorsChoice)
{
    ASSERT_NO_FATAL_FAILURE(makeRuns({"RUN_1", "RUN_2", "RUN_3", "RUN_4"}));
    w().Form_Load({file("RUN_3"), file("RUN_1")});
    w().resize(1200, 700);
    w().show();
    ASSERT_EQ(chart().testcount(), 2);
    // The first file named on the command line is the current test.
    ASSERT_NO_FATAL_FAILURE(expectSelected("RUN_3"));

    clickRow(grid().TextMatrix(1, 1) == "RUN_1" ? 1 : 2);
    ASSERT_NO_FATAL_FAILURE(expectSelected("RUN_1"));

    paths << file("RUN_2");
    w().menus.mnAbrir->trigger();
    ASSERT_EQ(chart().testcount(), 3);
    kv::test::SaveShot(w(), QStringLiteral("selected-after-open"));
    ASSERT_NO_FATAL_FAILURE(expectSelected("RUN_2"));

    // Remove leaves the newest test selected.
    clickRow(2);
    const QString newest = grid().TextMatrix(1, 1);
    w().menus.mnQuitar->trigger();
    ASSERT_EQ(chart().testcount(), 2);
    ASSERT_NO_FATAL_FAILURE(expectSelected(newest));
}

// The status bar reads the value that the cursor panel shows: the value of
// the cursor's sample in the current test, also between two samples of a
// steep curve.
TEST_F(SelectedTest, StatusBarAndCursorPanelReadTheSameSample)
{
    ASSERT_NO_FATAL_FAILURE(makeRuns({"STEEP"}, [](KVView38 &chart) {
        chart.setTestsel(0);
        const std::int16_t engine = chart.FindCh(CH_ENGINE);
        for (int i = 0; i < chart.count(); ++i) // a saw tooth
            chart.setDataMatrix(i, engine, i % 2 ? 1000.0f : 5000.0f);
    }));
    w().Form_Load({file("STEEP")});
    w().resize(1200, 700);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    const QList<QTableWidgetItem *> listed =
        w().lstChannels->findItems("Engine speed", Qt::MatchExactly);
    ASSERT_EQ(listed.size(), 1);
    listed.first()->setCheckState(Qt::Checked); // drawn
    chart().setSelKey(CH_ENGINE);
    chart().setTestsel(0);
    const std::int16_t engine = chart().FindCh(CH_ENGINE);
    ASSERT_GE(engine, 0);
    const ChannelRecord &curve = *chart().model().loadedTest(0)->channelAt(engine);
    const int decimals = chart().gch(chart().SelCh(), chdecs).toInt();
    const auto moveTo = [this](int x) {
        const QPoint at(x, chart().height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, chart().mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart(), &move);
    };
    moveTo(chart().ox()); // the first move arms the cursor
    QSet<std::int32_t> compared;
    for (int x = chart().ox() + 7; x < chart().width() - 20; x += 37) {
        moveTo(x);
        const std::int32_t pos = chart().curPos();
        if (pos <= 0 || pos >= chart().count())
            continue;
        const float shown = curve.FilteredAt(pos) * chart().Info(engine, chfactor).toFloat();
        const QString status = w().estado->text("channel");
        EXPECT_TRUE(status.contains("= " + kv::common::FormatNum(shown, decimals) + " "))
            << x << ": " << status.toStdString() << " against " << shown;
        compared << pos;
    }
    EXPECT_GT(compared.size(), 5);
    // Past the test's last sample both read N/A.
    moveTo(chart().width() - 30);
    ASSERT_GE(chart().curPos(), chart().count());
    EXPECT_TRUE(w().estado->text("channel").endsWith("= N/A"))
        << w().estado->text("channel").toStdString();
    kv::test::SaveShot(w(), QStringLiteral("selected-status-bar-and-cursor-panel"));
}

// Export HP, Export Data, Save Image and the sequencer's Open start in the
// test folder, then in the folder last chosen for that kind of file (the
// two spreadsheet exports share theirs).
TEST_F(SelectedTest, FileDialogsOpenInTheOperatorsFolders)
{
    ASSERT_NO_FATAL_FAILURE(makeRuns({"RUN_1"}));
    w().Form_Load({file("RUN_1")});
    const QString other = QString::fromStdString(home.root()) + "/elsewhere/";
    QDir().mkpath(other);
    const auto startFolder = [this]() -> QString {
        if (started.isEmpty())
            return "(no dialog)";
        const QFileInfo info(started.takeLast());
        return QDir(info.isDir() ? info.absoluteFilePath() : info.absolutePath()).path();
    };
    const QString tests = QDir(folder).path(), chosen = QDir(other).path();

    struct Kind {
        const char *what;
        std::function<void()> open;
        const char *fileName;
        bool sharesTheFolderBefore;
    };
    const Kind kinds[] = {
        {"Export HP", [this] { w().menus.mnGuardarPotencia->trigger(); }, "p.csv", false},
        {"Export Data",
         [this] {
             kv::common::test::answerNextModal([](QWidget *modal) {
                 qobject_cast<kv::postrun::frmExport *>(modal)->cmdAceptar->click();
             });
             w().menus.mnGuardarDatos->trigger();
         },
         "r.csv", true},
        {"Save Image", [this] { w().menus.mnSavePic->trigger(); }, "i.png", false},
        {"Sequencer Open",
         [this] {
             w().menus.mnSequencer->trigger();
             program.sequencer->window()->OpenScript();
         },
         "s.seq", false},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.what);
        started.clear();
        paths = {other + k.fileName};
        k.open();
        EXPECT_EQ(startFolder().toStdString(),
                  (k.sharesTheFolderBefore ? chosen : tests).toStdString())
            << "first time";
        paths = {};
        k.open();
        EXPECT_EQ(startFolder().toStdString(), chosen.toStdString()) << "the folder chosen last";
    }
    if (auto *sequencer = program.sequencer->window())
        sequencer->close();
}

// Right after a recording on the bundled simulator, the readouts name the
// new test and both exports hold its rows, not the idle live stream.
TEST_F(SelectedTest, ExportsRightAfterARecordingHoldItsRows)
{
    program.start({}, true);
    ASSERT_NE(w().simulatedBench, nullptr);
    kv::devicelink::DeviceLinkState &link = program.link.state;
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.link.link_state == 3 && link.link.connected; },
                                kv::test::generousMs(30000)));
    const auto clickRun = [this] {
        QAction *run = w().toolButtons.value("run");
        ASSERT_TRUE(run->isEnabled());
        QTest::mouseClick(w().tool->widgetForAction(run), Qt::LeftButton);
    };
    QTest::qWait(700); // the run button ignores a second press within 0.6 s
    ASSERT_NO_FATAL_FAILURE(clickRun());
    ASSERT_TRUE(link.windows.gauges_open);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.link.link_state == 4; },
                                kv::test::generousMs(10000)));
    QTest::qWait(700);
    ASSERT_NO_FATAL_FAILURE(clickRun());
    ASSERT_TRUE(link.run.test_running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.live.roller_rpm > 1500; },
                                kv::test::generousMs(30000)));
    QTest::qWait(700);
    ASSERT_NO_FATAL_FAILURE(clickRun());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !link.run.test_running; },
                                kv::test::generousMs(60000)));
    QCoreApplication::processEvents();
    ASSERT_EQ(grid().TextMatrix(1, 1), "TEST_001");
    EXPECT_EQ(grid().Row(), 1);
    EXPECT_EQ(w().estado->text("name"), "TEST_001");
    EXPECT_EQ(chart().TestSelCUR(), 0);

    const int count = grid().TextMatrix(1, 31).toInt();
    ASSERT_GT(count, 50);
    const auto [shown, channels] = cursorTest();
    EXPECT_EQ(shown, "TEST_001");
    const auto [raw, power] = exportBoth();
    ASSERT_GT(raw.size(), 3);
    EXPECT_EQ(raw[0], "Test Name: TEST_001");
    const qsizetype blank = raw.lastIndexOf(QString());
    ASSERT_GT(blank, 0);
    QStringList titles = raw[blank + 1].split(u';', Qt::SkipEmptyParts);
    ASSERT_FALSE(titles.isEmpty());
    titles.removeFirst(); // the time
    EXPECT_EQ(titles, channels);
    EXPECT_EQ(dataRows(raw).size(), count - 1);
    EXPECT_GT(dataRows(power).size(), 0) << power.join('\n').toStdString();
    EXPECT_EQ(power.filter("channel_info").size(), channels.size());
    EXPECT_TRUE(w().close());
}

} // namespace
} // namespace kv::mainwindow::test
