// The results of runs recorded on the bench simulator as the grid and the
// channels show them: a calculated channel on the recorded run, the run
// saved and opened again, and the average of two runs made in its window.
#include "BenchRun.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/postrun/frmAverage.h"

#include "ShownWindow.h"
#include "WindowShot.h"

#include "chartcontrol/KVView38.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

namespace kv::run::test
{
namespace
{

using namespace kv::chart;

constexpr std::int16_t kCorrectedPower = 0x74;
constexpr double kWattsPerHp = 745; // the program's HP

// The program as a new user gets it, the simulator playing the driver, with
// "Add to all new tests" ticked for the bundled "Corrected power".
class RunResults : public BenchRun
{
protected:
    RunResults()
    {
        store("channels", "74_calculated", "99");
        begin({});
        playDriver();
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            kv::common::Dialogs::Reply reply;
            reply.button = QMessageBox::Yes;
            reply.accepted = !paths.isEmpty();
            reply.paths = paths;
            if (r.kind == kv::common::Dialogs::Kind::Print) {
                r.printer->setOutputFileName(pdf);
                reply.accepted = true;
            }
            if (r.kind == kv::common::Dialogs::Kind::Warning)
                asked << r.title + "|" + r.text;
            return reply;
        });
    }
    KVView38 &chart() { return *app().chart; }
    kv::analysis::TestGrid &grid() { return w().tests; }

    // From idle, armed: Start, the driver's run to the limiter, Start again.
    void recordRun()
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        const kv::benchsim::BenchModel &bench = sim->sim().model();
        ASSERT_TRUE(run(60000, [&] { return bench.engineRpm() < bench.profile().idleRpm + 100; }));
        if (!s.windows.gauges_open) {
            ASSERT_NO_FATAL_FAILURE(arm());
        }
        press();
        ASSERT_TRUE(s.run.test_running);
        ASSERT_TRUE(run(3000, [&] { return sim->sim().inertialRunActive(); }));
        ASSERT_TRUE(run(15000, [&] { return !sim->sim().inertialRunActive(); }));
        run(1000);
        press();
        ASSERT_TRUE(run(3000, [&] { return !s.run.test_running; }));
    }
    // Test 0's "Corrected power" is its power in watts times the correction
    // factor, in HP, wherever the power is worth reading.
    void expectCorrectedPower(const std::string &what)
    {
        SCOPED_TRACE(what);
        chart().setTestsel(0);
        const std::int16_t power = chart().FindCh(CH_POWER);
        const std::int16_t corrected = chart().FindCh(kCorrectedPower);
        ASSERT_GE(power, 0);
        ASSERT_GE(corrected, 0);
        const double factor = chart().Test(TD_CorrFactor).toDouble();
        ASSERT_GT(factor, 0.5);
        int compared = 0;
        for (int i = 0; i < chart().count(); ++i) {
            const double watts = chart().DataMatrix(i, power);
            if (watts < 10000)
                continue;
            const double expected = watts * factor / kWattsPerHp;
            ASSERT_NEAR(chart().DataMatrix(i, corrected), expected, expected * 0.01) << "at " << i;
            ++compared;
        }
        EXPECT_GT(compared, 20);
    }
    // The maximum and the engine figure in parentheses of a grid cell.
    static std::pair<double, double> wheelAndEngine(const QString &cell)
    {
        const int open = int(cell.indexOf('('));
        return {kv::common::readNumber(cell),
                open < 0 ? -1 : kv::common::readNumber(cell.mid(open + 1))};
    }

    QStringList paths;
    const QString pdf = QDir(QString::fromStdString(home.root())).filePath("average.pdf");
};

TEST_F(RunResults, CorrectedPowerAndTheAverageReadAsTheirRunsDo)
{
    ASSERT_NO_FATAL_FAILURE(recordRun());
    expectCorrectedPower("recorded");
    ASSERT_NO_FATAL_FAILURE(recordRun());
    expectCorrectedPower("recorded, second run");

    // Saved as, then opened again.
    const QString file = QDir(QString::fromStdString(home.root())).filePath("REOPENED.kv1");
    chart().setTestSelCUR(0);
    grid().setRow(1);
    paths = {file};
    w().menus.mnGuardarComo->trigger();
    ASSERT_TRUE(QFileInfo::exists(file));
    w().menus.mnAbrir->trigger();
    paths.clear();
    ASSERT_EQ(chart().testcount(), 3);
    ASSERT_EQ(grid().TextMatrix(1, 1), "REOPENED");
    expectCorrectedPower("reopened");

    // Every recorded run shows its engine power and torque above its wheel's.
    for (int row = 2; row <= 3; ++row)
        for (int col : {3, 4}) {
            const auto [wheel, engine] = wheelAndEngine(grid().TextMatrix(row, col));
            EXPECT_GT(engine, wheel) << grid().TextMatrix(row, col).toStdString();
        }
    const double maxRpm =
        std::max(kv::common::readNumber(grid().TextMatrix(2, 12)),
                 kv::common::readNumber(grid().TextMatrix(3, 12)));

    // The two recorded runs averaged in the Average window.
    w().menus.mnAverage->trigger();
    kv::postrun::frmAverage *window = kv::test::ShownWindow<kv::postrun::frmAverage>();
    ASSERT_NE(window, nullptr);
    for (int i = 0; i < window->lst->topLevelItemCount(); ++i)
        window->lst->topLevelItem(i)->setCheckState(0, i == 0 ? Qt::Unchecked : Qt::Checked);
    // Without "Corrected power", which the operator then adds to the
    // average in the calculated channels editor.
    const QList<QTreeWidgetItem *> corrected =
        window->lstChannels->findItems("Corrected power", Qt::MatchExactly);
    ASSERT_EQ(corrected.size(), 1);
    corrected[0]->setCheckState(0, Qt::Unchecked);
    QTest::mouseClick(window->cmdAceptar, Qt::LeftButton);
    ASSERT_EQ(chart().testcount(), 4);
    ASSERT_EQ(grid().TextMatrix(1, 1), "AVERAGE");
    chart().setTestsel(0);
    ASSERT_LT(chart().FindCh(kCorrectedPower), 0);
    w().menus.mnAddCalcChannel->trigger();
    auto *editor = kv::test::ShownWindow<kv::channels::frmAddChannel>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->cmdNew, Qt::LeftButton);
    ASSERT_EQ(editor->cmbChannel->currentText(), "74-Corrected power");
    QTest::mouseClick(editor->cmdAceptar, Qt::LeftButton);
    editor->close();
    expectCorrectedPower("average");

    // No loss lowers the average's engine figures below its wheel's.
    for (int col : {3, 4}) {
        const auto [wheel, engine] = wheelAndEngine(grid().TextMatrix(1, col));
        EXPECT_GE(engine, wheel) << grid().TextMatrix(1, col).toStdString();
    }
    // The average's report says the same.
    w().resize(1200, 800);
    w().show();
    kv::test::SaveShot(w(), "average-results");
    w().menus.mnImprimir->trigger();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString report = QString::fromUtf8(text.readAllStandardOutput());
    const auto figure = [&report](const char *name) {
        const QRegularExpressionMatch m =
            QRegularExpression(QString::fromLatin1(name) + "\\s+(-?[\\d.]+) CV").match(report);
        return m.hasMatch() ? kv::common::readNumber(m.captured(1)) : -1.0;
    };
    EXPECT_GT(figure("Wheel"), 0) << report.toStdString();
    EXPECT_GE(figure("Engine"), figure("Wheel")) << report.toStdString();
    // Its maximum engine speed is a whole rpm within its runs'.
    const QString averageMax = grid().TextMatrix(1, 12);
    EXPECT_FALSE(averageMax.contains('.')) << averageMax.toStdString();
    EXPECT_LE(kv::common::readNumber(averageMax), maxRpm) << averageMax.toStdString();
}

} // namespace
} // namespace kv::run::test
