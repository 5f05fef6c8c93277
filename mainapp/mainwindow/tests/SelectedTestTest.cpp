// One selected test in the whole program: after each way the operator
// changes it (the command line, File > Open, a grid click, a click on a
// curve or a row's show/hide mark, Save As, a rename, Make Average, File >
// Open of an average, a cancelled close, Remove, the end of a recording on
// the bundled simulator), the grid row, the status bar, the cursor panel
// and the windows that name a test (Properties, Add / Modify Channel, Make
// Average) name the same test, and the exports, the printed report and the
// Test menu's filter act on it. Add / Modify Channel acts on the test it
// names; an average reads every channel at the cursor; a recorded channel
// keeps its test's name. The file dialogs for the operator's files open in
// the test folder.
#include "ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChannelRecord.h"
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/ChartTest.h"
#include "chartcontrol/view/PainterCanvas.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/chartui/ChartUi.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/postrun/frmAverage.h"
#include "mainapp/postrun/frmExport.h"
#include "mainapp/run/RunControl.h"
#include "mainapp/testgrid/frmTestProperties.h"
#include "platform/MonoClock.h"

#include "PlacedCursor.h"
#include "RecordedTest.h"
#include "ShownWindow.h"
#include "TestFileHeader.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <cmath>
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
                if (!answers.isEmpty())
                    reply.button = answers.takeFirst();
                break;
            }
            return reply;
        });
    }

    // Runs saved by another start of the program, each with its own
    // comment and length.
    void makeRuns(const QStringList &names, const std::function<void(KVView38 &)> &shape = {},
                  int firstSamples = 200)
    {
        Program maker;
        maker.app.store.write(kv::common::kAppSettings, "main", "path", folder);
        maker.dialogs.setHandler([](const Dialogs::Request &) { return Dialogs::Reply{}; });
        maker.window->Form_Load({});
        int samples = firstSamples;
        float power = 100;
        for (const QString &name : names) {
            kv::test::AddRecordedTest(*maker.window->oGraphs, maker.window->tests, name, power,
                                      true, samples);
            maker.window->tests.setTextMatrix(1, 22, commentOf(name));
            maker.window->tests.setTextMatrix(1, 31, QString::number(samples));
            if (shape)
                shape(*maker.window->oGraphs);
            ASSERT_TRUE(maker.window->hooks.SaveTestFile(0));
            samples += 40;
            power += 80; // curves apart, for a click on one
        }
    }
    static QString commentOf(const QString &name) { return "run " + name + " notes"; }
    QString file(const QString &name) const { return folder + name + ".kv1"; }
    QString pdf() const { return folder + "report.pdf"; }
    KVView38 &chart() { return *w().oGraphs; }
    kv::analysis::TestGrid &grid() { return w().tests; }

    void clickRow(int row, int col = 1)
    {
        QTableWidget *grd = w().grd;
        const QModelIndex at = grd->model()->index(row - 1, col);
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

    // The grid row named `name`; 0 for none.
    int rowOf(const QString &name)
    {
        for (int r = 1; r < grid().Rows(); ++r)
            if (grid().TextMatrix(r, 1) == name)
                return r;
        return 0;
    }
    void pressMark(int row)
    {
        QTableWidget *grd = w().grd;
        const QModelIndex at = grd->model()->index(row - 1, 0);
        QTest::mouseClick(grd->viewport(), Qt::LeftButton, {}, grd->visualRect(at).center());
    }
    // A press and release of the left button on the chart at `at`, each on
    // its own (never taken for a double click).
    void clickChart(QPoint at)
    {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, at, chart().mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
            QApplication::sendEvent(&chart(), &e);
        }
    }
    void moveMouse(int x)
    {
        const QPoint at(x, chart().height() / 2);
        QMouseEvent move(QEvent::MouseMove, at, chart().mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart(), &move);
    }
    // A click on the power curve of test `test`, where the other tests'
    // curves are farthest from it.
    void clickCurve(int test)
    {
        ChartTest *target = chart().model().loadedTest(test);
        ASSERT_NE(target, nullptr);
        const int power = target->FindChannel(CH_POWER);
        int bestX = -1, bestY = 0, apart = -1;
        for (int x = chart().ox() + 20; x < chart().width() - 20; x += 10) {
            int y = 0, gap = 1 << 20;
            std::int32_t sample = 0;
            float xv = 0, yv = 0;
            chart().screenScale().CursorLookup(x, y, sample, xv, yv, power, target);
            if (sample <= 0 || sample >= target->header.count0 - 1)
                continue;
            for (int t = 0; t < chart().testcount(); ++t) {
                ChartTest *other = chart().model().loadedTest(t);
                if (t == test || !other->header.visible)
                    continue;
                int oy = 0;
                chart().screenScale().CursorLookup(x, oy, sample, xv, yv,
                                                   other->FindChannel(CH_POWER), other);
                gap = std::min(gap, std::abs(oy - y));
            }
            if (gap > apart)
                bestX = x, bestY = y, apart = gap;
        }
        ASSERT_GT(apart, 4) << "no curve of test " << test << " apart from the others";
        QTest::mouseClick(&chart(), Qt::LeftButton, {}, QPoint(bestX, bestY));
    }
    // File › Save As under `name` in the test folder.
    void saveAs(const QString &name)
    {
        paths << file(name);
        w().menus.mnGuardarComo->trigger();
    }
    // Make Average of the shown tests with every channel the window offers
    // but those named in `without`.
    void makeAverage(const QStringList &without = {})
    {
        w().menus.mnAverage->trigger();
        auto *average = kv::test::ShownWindow<kv::postrun::frmAverage>();
        ASSERT_NE(average, nullptr);
        for (int i = 0; i < average->lstChannels->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = average->lstChannels->topLevelItem(i);
            if (without.contains(item->text(0)))
                item->setCheckState(0, Qt::Unchecked);
        }
        average->cmdAceptar->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every readout names `name`; each command acts on that test, known
    // by the comment of its row.
    void expectSelected(const QString &name)
    {
        SCOPED_TRACE(name.toStdString());
        const QString comment = grid().TextMatrix(rowOf(name), 22);
        ASSERT_FALSE(comment.isEmpty()) << "no row of that name, or no comment";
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

        w().menus.mnAddCalcChannel->trigger();
        auto *channels = kv::test::ShownWindow<kv::channels::frmAddChannel>();
        ASSERT_NE(channels, nullptr);
        EXPECT_EQ(channels->txtTest->text(), name) << "Add / Modify Channel";
        channels->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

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
        EXPECT_TRUE(raw.contains("comments=" + comment)) << "raw export";
        EXPECT_TRUE(power.contains("comments=" + comment)) << "power export";
        EXPECT_EQ(dataRows(raw).size(), grid().TextMatrix(row, 31).toInt() - 1)
            << "raw rows\n" << raw.mid(0, 80).join('\n').toStdString();

        // The filter changes the current test only (a spike there for it to
        // remove: a filter that changes nothing marks nothing).
        for (int r = 1; r < grid().Rows(); ++r)
            grid().setTextMatrix(r, 43, "");
        chart().setTestsel(std::int16_t(row - 1));
        chart().setDataMatrix(120, chart().FindCh(CH_ENGINE), 9000);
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
        EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(comment))
            << "printed report";
    }

    QString folder;
    QStringList paths, started;
    QList<QMessageBox::StandardButton> answers; // of the questions, in turn
};

TEST_F(SelectedTest, EveryReadoutAndCommandFollowsTheOperatorsChoice)
{
    ASSERT_NO_FATAL_FAILURE(makeRuns({"RUN_1", "RUN_2", "RUN_3", "RUN_4"}));
    w().Form_Load({file("RUN_3"), file("RUN_1")});
    w().resize(1200, 700);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    ASSERT_EQ(chart().testcount(), 2);

    struct Way {
        const char *what;
        // Selects a test the way the operator does; returns its name.
        std::function<QString()> select;
        // The test current before is the cursor panel's second test.
        bool secondIsTheOneBefore;
    };
    const Way ways[] = {
        {"the first file named on the command line", [] { return QString("RUN_3"); }, false},
        {"a grid click",
         [this] {
             clickRow(rowOf("RUN_1"));
             return QString("RUN_1");
         },
         true},
        {"File > Open",
         [this] {
             paths << file("RUN_2");
             w().menus.mnAbrir->trigger();
             return QString("RUN_2");
         },
         true},
        {"a click on a curve",
         [this] {
             const int test = rowOf("RUN_3") - 1;
             clickCurve(test);
             return QString("RUN_3");
         },
         true},
        {"a row's show/hide mark, pressed twice",
         [this] {
             pressMark(rowOf("RUN_1"));
             pressMark(rowOf("RUN_1"));
             return QString("RUN_1");
         },
         false},
        {"File > Save As",
         [this] {
             saveAs("RUN_1B");
             return QString("RUN_1B");
         },
         false},
        {"a rename in the grid",
         [this] {
             clickRow(rowOf("RUN_3"));
             auto *box = w().findChild<QLineEdit *>("txtGrd");
             if (!box || !box->isVisible())
                 return QString("(no cell editor)");
             box->setText("RUN_3R");
             QTest::keyClick(box, Qt::Key_Return);
             return QString("RUN_3R");
         },
         true},
        {"a close cancelled after one test was saved",
         [this] {
             // Two other tests changed: the first asked is saved, the
             // second question is cancelled.
             const int current = grid().Row();
             for (int r = 1; r < grid().Rows(); ++r)
                 grid().setTextMatrix(r, 43, r == current ? "" : "*");
             answers = {QMessageBox::Yes, QMessageBox::Cancel};
             EXPECT_FALSE(w().close());
             answers.clear();
             return QString("RUN_3R");
         },
         false},
        {"Make Average",
         [this] {
             makeAverage();
             grid().setTextMatrix(1, 22, commentOf("AVERAGE"));
             return QString("AVERAGE");
         },
         true},
        {"File > Open of an average",
         [this] {
             saveAs("AVERAGE");
             EXPECT_TRUE(QFileInfo::exists(file("AVERAGE"))) << asked.join('\n').toStdString();
             w().menus.mnQuitar->trigger();
             paths << file("AVERAGE");
             w().menus.mnAbrir->trigger();
             EXPECT_EQ(grid().TextMatrix(1, 1), "AVERAGE") << asked.join('\n').toStdString();
             return QString("AVERAGE");
         },
         false},
        {"Remove",
         [this] {
             w().menus.mnQuitar->trigger();
             return grid().TextMatrix(1, 1);
         },
         false},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.what);
        const ChartTest *before =
            chart().testcount() > 0 ? chart().model().loadedTest(chart().TestSelCUR()) : nullptr;
        const std::uint64_t serialBefore = before ? before->serial : 0;
        const QString name = way.select();
        QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(expectSelected(name));
        const int second = chart().model().indexOfSerial(serialBefore);
        if (way.secondIsTheOneBefore && second >= 0) {
            EXPECT_EQ(chart().TestSelCUR2(), second) << "the second test";
        }
        if (std::string(way.what) == "File > Open")
            kv::test::SaveShot(w(), QStringLiteral("selected-after-open"));
    }
}

// Add / Modify Channel acts on the test it names while the operator
// selects another one: "+" and Apply add the channel to that test, "-"
// takes it out again; the other test and the selection stay as they are.
TEST_F(SelectedTest, AddModifyChannelActsOnTheTestItNames)
{
    ASSERT_NO_FATAL_FAILURE(makeRuns({"RUN_1", "RUN_2"}));
    w().Form_Load({file("RUN_2"), file("RUN_1")});
    w().resize(1200, 700);
    w().show();
    ASSERT_NO_FATAL_FAILURE(expectSelected("RUN_2"));
    w().menus.mnAddCalcChannel->trigger();
    auto *window = kv::test::ShownWindow<kv::channels::frmAddChannel>();
    ASSERT_NE(window, nullptr);
    window->ask = [](const QString &) { return true; };
    ASSERT_EQ(window->txtTest->text(), "RUN_2");

    clickRow(rowOf("RUN_1"));
    ASSERT_EQ(w().estado->text("name"), "RUN_1");
    window->cmdNew->click();
    const int code = kv::channels::itemCode(window->cmbChannel->currentText());
    ASSERT_GE(code, 0);
    window->txtName->setText("Added");
    window->txtFormula->setText("C50*2");
    window->cmdAceptar->click();
    const auto holds = [this](const QString &name, int key) {
        const ChartTest *t = chart().model().loadedTest(rowOf(name) - 1);
        return t && t->FindChannel(key) >= 0;
    };
    EXPECT_TRUE(holds("RUN_2", code));
    EXPECT_FALSE(holds("RUN_1", code));
    EXPECT_EQ(grid().TextMatrix(rowOf("RUN_2"), 43), "*");
    EXPECT_EQ(grid().TextMatrix(rowOf("RUN_1"), 43), "");
    EXPECT_EQ(window->txtTest->text(), "RUN_2");
    EXPECT_EQ(grid().TextMatrix(grid().Row(), 1), "RUN_1") << "the selection stays";
    EXPECT_EQ(chart().TestSelCUR() + 1, rowOf("RUN_1"));
    kv::test::SaveShot(*window, QStringLiteral("selected-add-modify-channel"));

    for (int i = 0; i < window->cmbChannel->count(); ++i)
        if (kv::channels::itemCode(window->cmbChannel->itemText(i)) == code)
            window->cmbChannel->setCurrentIndex(i);
    ASSERT_EQ(kv::channels::itemCode(window->cmbChannel->currentText()), code);
    window->cmdRemove->click();
    EXPECT_FALSE(holds("RUN_2", code));
    EXPECT_EQ(window->txtTest->text(), "RUN_2");
    window->close();
    ASSERT_NO_FATAL_FAILURE(expectSelected("RUN_1"));
}

// Made without the channel the cursor reads, an average still reads every
// channel at the cursor's sample: the cursor moves through its samples,
// and right after it is made the status bar holds none of the test
// selected before.
TEST_F(SelectedTest, AnAverageWithoutTheSelectedChannelReadsEveryChannelAtTheCursor)
{
    ASSERT_NO_FATAL_FAILURE(makeRuns({"RUN_1", "RUN_2"}, [](KVView38 &chart) {
        chart.setTestsel(0);
        const std::int16_t lambda = chart.AddCh(0x4B, chart.count());
        for (int i = 0; i < chart.count(); ++i)
            chart.setDataMatrix(i, lambda, 1000.0f);
    }));
    w().Form_Load({file("RUN_2"), file("RUN_1")});
    w().resize(1200, 700);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    const QList<QTableWidgetItem *> listed = w().lstChannels->findItems("Lambda", Qt::MatchExactly);
    ASSERT_EQ(listed.size(), 1);
    listed.first()->setCheckState(Qt::Checked);
    chart().setSelKey(0x4B);
    moveMouse(chart().ox());
    moveMouse(chart().ox() + 200);
    const QString before = w().estado->text("channel");
    ASSERT_TRUE(before.startsWith("Lambda= ")) << before.toStdString();

    ASSERT_NO_FATAL_FAILURE(makeAverage({"Lambda"}));
    ASSERT_EQ(grid().TextMatrix(1, 1), "AVERAGE");
    EXPECT_EQ(w().estado->text("name"), "AVERAGE");
    EXPECT_NE(w().estado->text("channel"), before) << "the test selected before";
    chart().setTestsel(0);
    ASSERT_LT(chart().FindCh(0x4B), 0);
    const std::int32_t count = chart().count();

    std::int32_t last = 0;
    int read = 0;
    moveMouse(chart().ox());
    for (int x = chart().ox() + 30; x < chart().width() - 20; x += 60) {
        moveMouse(x);
        const std::int32_t pos = chart().curPos();
        if (pos >= count)
            break;
        if (pos <= 0)
            continue; // before the first sample
        EXPECT_GT(pos, last) << x;
        EXPECT_TRUE(w().estado->text("x_val").endsWith(
            "= " + kv::common::FormatNum(chart().curValueX(), 1)))
            << w().estado->text("x_val").toStdString();
        EXPECT_EQ(w().estado->text("channel"), "Lambda= N/A");
        last = pos;
        ++read;
    }
    EXPECT_GT(read, 3);
    kv::test::SaveShot(w(), QStringLiteral("selected-average-cursor"));
}

// A recorded channel is named as its test names it in the channel list
// and the status bar, whichever test is selected, after the live table
// named its code otherwise.
TEST_F(SelectedTest, ARecordedChannelKeepsItsTestsNameWhicheverTestIsSelected)
{
    constexpr int kObdRpm = 145;
    ASSERT_NO_FATAL_FAILURE(makeRuns({"OBD_R1"}, [](KVView38 &chart) {
        chart.setTestsel(0);
        const std::int16_t rpm = chart.AddCh(kObdRpm, chart.count());
        chart.setInfo(rpm, chname, QStringLiteral("OBD Engine RPM"));
        chart.setInfo(rpm, chunit, QStringLiteral("RPM"));
    }));
    ASSERT_NO_FATAL_FAILURE(makeRuns({"PLAIN"}));
    w().Form_Load({file("OBD_R1"), file("PLAIN")});
    w().resize(1200, 700);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    // The polled list changed: the live table's row of the code is another.
    const std::int16_t row = chart().FindGch(kObdRpm);
    ASSERT_GE(row, 0);
    chart().setGch(row, chname, QStringLiteral("OBD Battery"));
    chart().setGch(row, chunit, QStringLiteral("V"));
    const auto listedName = [this] {
        for (int r = 0; r < w().lstChannels->rowCount(); ++r)
            if (w().lstChannels->item(r, 1)->text() == QString::number(kObdRpm))
                return w().lstChannels->item(r, 0)->text();
        return QString("(not listed)");
    };
    for (const char *name : {"PLAIN", "OBD_R1", "PLAIN"}) {
        SCOPED_TRACE(name);
        clickRow(rowOf(name));
        // Losses on and off: everything is refreshed, the list too.
        w().menus.mnLosses->trigger();
        w().menus.mnLosses->trigger();
        EXPECT_EQ(listedName(), "OBD Engine RPM");
        chart().setSelKey(kObdRpm);
        moveMouse(chart().ox());
        moveMouse(chart().ox() + 100);
        EXPECT_TRUE(w().estado->text("channel").startsWith("OBD Engine RPM= "))
            << w().estado->text("channel").toStdString();
    }
    kv::test::SaveShot(w(), QStringLiteral("selected-recorded-channel-name"));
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

// Two runs whose power curves cross, C2 current. The operator clicks where
// TEST_001's curve crosses C2's, presses the toolbar's cut button and clicks
// the chart where the cursor stands: when the question is asked, the status
// bar and the grid name the test the click made current, and that test is
// the one cut and saved; the other's file stays as it was.
TEST_F(SelectedTest, ACutAtACrossingCutsTheTestTheStatusBarAndTheGridName)
{
    store("main", "autosave", "1");
    int made = 0;
    ASSERT_NO_FATAL_FAILURE(makeRuns({"TEST_001", "C2"}, [&made](KVView38 &chart) {
        chart.setTestsel(0);
        const std::int16_t power = chart.FindCh(CH_POWER);
        const bool rising = made++ == 0;
        for (int i = 0; i < chart.count(); ++i)
            chart.setDataMatrix(i, power, rising ? 0.5f * float(i) : 120.0f - 0.5f * float(i));
    }));
    const auto bytesOf = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before[] = {bytesOf(file("TEST_001")), bytesOf(file("C2"))};
    w().Form_Load({file("C2"), file("TEST_001")});
    w().resize(1200, 700);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    chart().setSelKey(CH_POWER);
    moveMouse(chart().ox() + 5); // the first move arms the cursor
    moveMouse(chart().ox() + 6);
    ASSERT_EQ(w().estado->text("name"), "C2");
    ASSERT_EQ(grid().TextMatrix(grid().Row(), 1), "C2");

    // Where the two power curves come closest, on TEST_001's.
    const int first = rowOf("TEST_001") - 1, second = rowOf("C2") - 1;
    ChartTest *one = chart().model().loadedTest(first);
    ChartTest *two = chart().model().loadedTest(second);
    int crossX = -1, crossY = 0, gap = 1 << 20;
    for (int x = chart().ox() + 20; x < chart().width() - 20; ++x) {
        int y1 = 0, y2 = 0;
        std::int32_t sample = 0;
        float xv = 0, yv = 0;
        chart().screenScale().CursorLookup(x, y1, sample, xv, yv, one->FindChannel(CH_POWER), one);
        if (sample <= 60 || sample >= one->header.count0 - 1)
            continue;
        chart().screenScale().CursorLookup(x, y2, sample, xv, yv, two->FindChannel(CH_POWER), two);
        if (std::abs(y1 - y2) < gap)
            gap = std::abs(y1 - y2), crossX = x, crossY = y1;
    }
    ASSERT_LE(gap, 2) << "the curves cross";
    const QPoint crossing(crossX, crossY);
    for (const QPoint &p : {crossing - QPoint(1, 0), crossing}) {
        QMouseEvent move(QEvent::MouseMove, p, chart().mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&chart(), &move);
    }
    clickChart(crossing);
    // The click made a test current: the status bar and the grid say which.
    const QString current = chart().model().loadedTest(chart().TestSelCUR())->header.testName;
    EXPECT_EQ(w().estado->text("name"), current);
    EXPECT_EQ(grid().TextMatrix(grid().Row(), 1), current);

    QString named, rowNamed;
    program.dialogs.setHandler([&](const Dialogs::Request &r) {
        asked << r.text;
        named = w().estado->text("name");
        rowNamed = grid().TextMatrix(grid().Row(), 1);
        Dialogs::Reply reply;
        reply.button = QMessageBox::Yes;
        return reply;
    });
    QAction *cortar = w().toolButtons.value("cortar");
    ASSERT_NE(cortar, nullptr);
    QTest::mouseClick(w().tool->widgetForAction(cortar), Qt::LeftButton);
    ASSERT_TRUE(w().cut_mode);
    clickChart(crossing);
    ASSERT_EQ(asked.join('\n').toStdString(), "Cut the current test at the cursor position?");
    EXPECT_EQ(named, rowNamed) << "the status bar and the grid, as the question is asked";
    QCoreApplication::processEvents();
    kv::test::SaveShot(w(), QStringLiteral("selected-cut-at-a-crossing"));

    const int cutRow = rowOf(named), keptRow = rowOf(named == "C2" ? "TEST_001" : "C2");
    ASSERT_GT(cutRow, 0);
    ASSERT_GT(keptRow, 0);
    const int full = named == "C2" ? 240 : 200;
    const int rows = grid().TextMatrix(cutRow, 31).toInt();
    EXPECT_LT(rows, full) << named.toStdString() << " cut";
    EXPECT_EQ(grid().TextMatrix(cutRow, 43), "") << "saved";
    EXPECT_EQ(kv::test::TestFileHeaderValue(file(named), "lenght"), QString::number(rows))
        << "the file of " << named.toStdString();
    const QString kept = grid().TextMatrix(keptRow, 1);
    EXPECT_EQ(grid().TextMatrix(keptRow, 31), kept == "C2" ? "240" : "200");
    EXPECT_EQ(bytesOf(file(kept)), before[kept == "C2" ? 1 : 0]) << kept.toStdString();
}

// The texts a cursor panel draws, in order.
class PanelTexts : public PainterCanvas
{
public:
    using PainterCanvas::PainterCanvas;
    void drawText(int x, int y, const QString &text) override
    {
        texts << text;
        PainterCanvas::drawText(x, y, text);
    }
    QStringList texts;
};

// A run cut where the operator clicks: the chart fits the shorter run, and
// power ends before the cut where the smoothing reaches. At every pixel
// across the plot, and at once after the cut, the status bar reads what
// the cursor panel shows under the same pointer: the same value or N/A,
// the same X, and the row shown is the one nearest that X.
TEST_F(SelectedTest, StatusBarAndCursorPanelAgreeAtEveryPixelOfACutTest)
{
    store("main", "autosave", "0");
    ASSERT_NO_FATAL_FAILURE(makeRuns({"LONG"}, [](KVView38 &chart) {
        chart.setTestsel(0);
        chart.setTest(TD_PreCount, 50);
        const std::int16_t engine = chart.FindCh(CH_ENGINE);
        for (int i = 0; i < chart.count(); ++i) // a saw tooth: a row apart reads apart
            chart.setDataMatrix(i, engine, i % 2 ? 1000.0f : 5000.0f);
    }, 500));
    w().Form_Load({file("LONG")});
    w().resize(1200, 700);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    for (const char *name : {"Power", "Engine speed"}) {
        const QList<QTableWidgetItem *> listed =
            w().lstChannels->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(listed.size(), 1) << name;
        listed.first()->setCheckState(Qt::Checked);
    }
    chart().setSelKey(CH_POWER);
    chart().setAutoScale(1); // the time axis fits the shown run
    chart().Refresh();
    QCoreApplication::processEvents();
    QAction *cortar = w().toolButtons.value("cortar");
    ASSERT_NE(cortar, nullptr);
    QTest::mouseClick(w().tool->widgetForAction(cortar), Qt::LeftButton);
    const QPoint at(kv::test::PlaceCursor(chart(), 250), chart().height() / 2);
    ASSERT_GT(at.x(), 0);
    clickChart(at);
    ASSERT_EQ(asked.join('\n').section('|', 1).toStdString(), "Cut the current test at the cursor position?");
    ASSERT_EQ(chart().model().loadedTest(0)->header.count0, 250) << "cut";
    QCoreApplication::processEvents();
    kv::test::SaveShot(w(), QStringLiteral("selected-cut-readouts"));

    // The panel drawn where the window shows it; its value and X texts.
    const auto panel = [this] {
        QImage picture(chart().size(), QImage::Format_RGB32);
        QPainter painter(&picture);
        PanelTexts canvas(painter, &picture);
        chart().cursor().DrawCursorPanel(canvas);
        return canvas.texts;
    };
    const auto number = [](QString text) {
        bool ok = false;
        const double v = text.section(' ', 0, 0).replace(',', '.').toDouble(&ok);
        return ok ? v : std::nan("");
    };
    int compared = 0, notAvailable = 0, rows = 0;
    const auto agree = [&](const char *when) {
        SCOPED_TRACE(when);
        const QStringList texts = panel();
        // Header, then name and value of each row: the selected channel
        // first, X last.
        const qsizetype x = texts.lastIndexOf("X");
        ASSERT_TRUE(x >= 3 && x + 1 < texts.size()) << texts.join('|').toStdString();
        const QString shown = texts[2], status = w().estado->text("channel");
        ASSERT_EQ(status.section("= ", 0, 0).toStdString(), texts[1].trimmed().toStdString());
        const QString read = status.section("= ", 1);
        if (shown == "N/A" || read == "N/A") {
            EXPECT_EQ(read, shown) << "status bar against the panel";
            ++notAvailable;
        } else {
            EXPECT_NEAR(number(read), number(shown), 1e-6)
                << read.toStdString() << " against " << shown.toStdString();
            ++compared;
        }
        const double panelX = number(texts[x + 1]);
        const QString statusX = w().estado->text("x_val");
        EXPECT_NEAR(number(statusX.section("= ", 1)), panelX, 0.05 + 1e-6)
            << statusX.toStdString() << " against " << texts[x + 1].toStdString();
        // The row shown is the one nearest the X shown.
        const ChartTest &test = *chart().model().loadedTest(chart().TestSelCUR());
        const double row = (panelX - test.header.timeOffset) * 50 + test.header.precount;
        if (std::abs(row - std::floor(row) - 0.5) > 0.1) {
            EXPECT_EQ(chart().curPos(), std::lround(row)) << "at X " << panelX;
            ++rows;
        }
    };
    agree("right after the cut");
    chart().setSelKey(CH_POWER);
    moveMouse(chart().ox()); // the first move after a click arms the cursor
    for (int px = chart().ox() + 1; px < chart().width() - 2; ++px) {
        moveMouse(px);
        agree(qPrintable(QString("pixel %1").arg(px)));
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(compared, 100);
    EXPECT_GT(notAvailable, 10) << "past the smoothing's reach and the cut";
    EXPECT_GT(rows, 100);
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
// The chart's pop-up "Dyno runs" list names each test as the grid does,
// saved under another name or opened from its file; a hidden test chosen
// there passes the selection on, and the grid row, the status bar, the
// cursor panel and the exports all go with it.
TEST_F(SelectedTest, ThePopUpsTestListNamesTheGridsTestsAndAHiddenOneLeavesAllOnOne)
{
    ASSERT_NO_FATAL_FAILURE(makeRuns({"RUN_1", "RUN_2", "RUN_3"}));
    w().Form_Load({file("RUN_1"), file("RUN_2"), file("RUN_3")});
    w().resize(1200, 700);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    auto *ui = w().findChild<kv::chartui::ChartUi *>();
    ASSERT_NE(ui, nullptr);
    int pick = -1; // the item of that test, by its place in the list
    QStringList listed;
    ui->popupMenu = [&](QMenu *) {
        listed.clear();
        for (QAction *item : ui->mnensayo())
            listed << item->text();
        if (pick >= 0 && pick < ui->mnensayo().size())
            ui->mnensayo()[pick]->trigger();
    };
    const auto popUp = [&](int test) {
        pick = test;
        emit chart().MouseDown(2, 0, chart().ox() + 10, 20);
    };
    const auto gridNames = [this] {
        QStringList names;
        for (int r = 1; r < grid().Rows(); ++r)
            names << grid().TextMatrix(r, 1);
        return names;
    };

    clickRow(rowOf("RUN_2"));
    saveAs("RUN_2B");
    ASSERT_EQ(w().estado->text("name"), "RUN_2B");
    popUp(-1);
    EXPECT_EQ(listed, gridNames());
    EXPECT_TRUE(listed.contains("RUN_2B"));

    clickRow(rowOf("RUN_3"));
    clickRow(rowOf("RUN_1"), 0);
    chart().setTestsel(std::int16_t(rowOf("RUN_1") - 1));
    ASSERT_EQ(chart().Test(TD_Visible).toInt(), 0);
    popUp(rowOf("RUN_1") - 1);
    const QString selected = w().estado->text("name");
    EXPECT_NE(selected, "RUN_1") << "a hidden test stays current while others are shown";
    ASSERT_NO_FATAL_FAILURE(expectSelected(selected));
}

// A click on a hidden test's Name or Date cell, the grid scrolled to it,
// passes the selection on to the next visible test and opens no editor:
// the grid row, the status bar, the cursor panel and every command are on
// that one test.
TEST_F(SelectedTest, AClickOnAHiddenTestsCellOpensNoEditorAndLeavesAllOnOne)
{
    const QStringList names{"RUN_1", "RUN_2", "RUN_3", "RUN_4", "RUN_5", "RUN_6", "RUN_7"};
    ASSERT_NO_FATAL_FAILURE(makeRuns(names));
    QStringList files;
    for (const QString &name : names)
        files << file(name);
    w().Form_Load(files);
    w().resize(1000, 600);
    w().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w()));
    for (const QString &name : names.mid(0, 4)) {
        clickRow(rowOf(name), 0);
        chart().setTestsel(std::int16_t(rowOf(name) - 1));
        ASSERT_EQ(chart().Test(TD_Visible).toInt(), 0) << name.toStdString();
    }
    auto *box = w().findChild<QLineEdit *>("txtGrd");
    ASSERT_NE(box, nullptr);
    QString selected;
    for (const QString &name : names.mid(0, 4))
        for (const int col : {1, 23}) {
            SCOPED_TRACE(name.toStdString() + " column " + std::to_string(col));
            clickRow(rowOf("RUN_6"));
            QTest::keyClick(box, Qt::Key_Escape);
            clickRow(rowOf(name), col);
            QCoreApplication::processEvents();
            selected = w().estado->text("name");
            EXPECT_NE(selected, name);
            EXPECT_EQ(grid().TextMatrix(grid().Row(), 1), selected);
            EXPECT_EQ(chart().TestSelCUR() + 1, grid().Row());
            EXPECT_EQ(cursorTest().first, selected);
            EXPECT_FALSE(box->isVisible()) << box->text().toStdString();
        }
    kv::test::SaveShot(w(), QStringLiteral("selected-hidden-click"));
    ASSERT_NO_FATAL_FAILURE(expectSelected(selected));
}

TEST_F(SelectedTest, ExportsRightAfterARecordingHoldItsRows)
{
    program.start({}, true);
    ASSERT_NE(w().simulatedBench, nullptr);
    kv::devicelink::DeviceLinkState &link = program.link.state;
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.link.link_state == 3 && link.link.connected; },
                                kv::test::generousMs(30000)));
    // The run button ignores a press within its debounce time of the one
    // before: each press waits until that time has passed.
    std::int64_t pressed = kv::platform::nowMs();
    const auto clickRun = [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return kv::platform::nowMs() - pressed > kv::run::RunControl::kDebounceMs;
            },
            kv::test::generousMs(5000)));
        QAction *run = w().toolButtons.value("run");
        ASSERT_TRUE(run->isEnabled());
        QTest::mouseClick(w().tool->widgetForAction(run), Qt::LeftButton);
        pressed = kv::platform::nowMs();
    };
    ASSERT_NO_FATAL_FAILURE(clickRun());
    ASSERT_TRUE(link.windows.gauges_open);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.link.link_state == 4; },
                                kv::test::generousMs(10000)));
    ASSERT_NO_FATAL_FAILURE(clickRun());
    ASSERT_TRUE(link.run.test_running);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.live.roller_rpm > 1500; },
                                kv::test::generousMs(30000)));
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
