// The operator's whole road, from the program alone, on the bench simulator
// the program starts for a new user (no controller stored, the simulator's
// default model, in real time): connect, arm, run, stop, the grid row, open,
// cut, filter, a calculated channel, save, average, the exports, the report
// as PDF, a sequencer script, a step test, weather and OBD-II from the
// libraries' simulations on port 1000, the road table sent and verified.
// With KV_WINDOW_SHOTS set, every step leaves pictures of its windows.
#include "SimulatedBenchFixture.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/auxsources/OBDII.h"
#include "mainapp/auxsources/frmOBDII.h"
#include "mainapp/auxsources/frmWeatherStation.h"
#include "mainapp/auxsources/tests/ObdProgramTest.h"
#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/controllerwin/frmRoadSimul.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/frmPIDMonitor.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/postrun/frmAverage.h"
#include "mainapp/postrun/frmExport.h"
#include "mainapp/setup/frmTestData.h"

#include "PlacedCursor.h"
#include "ShownWindow.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>
#include <tuple>

namespace kv::mainwindow::test
{
namespace
{

using kv::common::Dialogs;

using kv::test::ShownWindow;

QStringList firstLines(const QString &path, int n)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n")).mid(0, n);
}

class OperatorRoad : public OnSimulatedBench
{
protected:
    OperatorRoad()
    {
        // The file choosers get the names the test queues; the printer
        // prints to a PDF file; questions are answered Yes.
        program.dialogs.setHandler([this](const Dialogs::Request &r) {
            Dialogs::Reply reply;
            reply.button = QMessageBox::Yes;
            switch (r.kind) {
            case Dialogs::Kind::OpenFile:
            case Dialogs::Kind::OpenFiles:
            case Dialogs::Kind::SaveFile:
                reply.accepted = !paths.isEmpty();
                if (reply.accepted)
                    reply.paths = {paths.takeFirst()};
                break;
            case Dialogs::Kind::Print:
                r.printer->setOutputFileName(pdf);
                reply.accepted = true;
                break;
            case Dialogs::Kind::Input:
                reply.paths = {r.path};
                reply.accepted = true;
                break;
            case Dialogs::Kind::Warning:
                warnings << r.title + "|" + r.text;
                break;
            default:
                asked << r.title + "|" + r.text;
                break;
            }
            return reply;
        });
    }
    ~OperatorRoad() override { kv::auxsources::test::ReleaseObd(program); }

    kv::analysis::TestGrid &grid() { return w().tests; }
    kv::chart::KVView38 &chart() { return *app().chart; }
    QString file(const QString &name) const { return folder + name; }

    // The main window and every other window shown, as pictures.
    void shots(const QString &step)
    {
        QCoreApplication::processEvents();
        kv::test::SaveShot(w(), step + "-main");
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top == &w() || !top->isVisible() || qobject_cast<QMenu *>(top))
                continue;
            const QString name = top->objectName().isEmpty()
                                     ? QString::fromLatin1(top->metaObject()->className())
                                     : top->objectName();
            kv::test::SaveShot(*top, step + "-" + name.split(u':').last());
        }
    }
    int rowOf(const QString &name)
    {
        for (int row = 1; row < grid().Rows(); ++row)
            if (grid().TextMatrix(row, 1) == name)
                return row;
        return -1;
    }

    // Connect: by itself, to the simulated KV5, the auxiliary sources on
    // the libraries' simulations.
    void connectToTheSimulator()
    {
        store("OBDII", "COM", "1000");
        store("weather", "weathermode", "2");
        store("weather", "weather_com", "1000");
        ASSERT_NO_FATAL_FAILURE(startConnected());
        EXPECT_EQ(w().estado->text("connect"), app().lang_text(172) + " (KV5)");
        shots("01-connected");
    }
    // Arm: the gauges window and the set-up panel, live values, OBD-II
    // ready and taken as live by the program (at its run timer's tick after
    // the link's readiness): a run started then records its channels.
    void armWithObd()
    {
        ASSERT_NO_FATAL_FAILURE(arm());
        ASSERT_NE(program.obd, nullptr);
        // Ready as the program sees it (its run timer reads the library's
        // state): only then does a new test take the OBD-II channels.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return program.obd->link.ready() && program.obd->link.st.obd_active; },
            kv::test::generousMs(60000)));
        ASSERT_NE(program.testDataPanel(), nullptr);
        shots("02-armed");
    }
    // Run: the simulator's driver runs the engine to its limit; stop.
    void inertialRun()
    {
        ASSERT_NO_FATAL_FAILURE(startTest());
        float top = 0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return link().live.roller_rpm > 1500; },
                                    kv::test::generousMs(30000)));
        shots("03-running");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                top = std::max(top, link().live.roller_rpm);
                return link().live.roller_rpm < top * 0.7f;
            },
            30000))
            << "the driver shuts the throttle; top " << top;
        ASSERT_NO_FATAL_FAILURE(stopTest());
    }
    // The grid row of the run, saved by itself, with the OBD-II channels.
    void runRowSaved()
    {
        ASSERT_EQ(grid().TextMatrix(1, 1), "TEST_001");
        EXPECT_GT(kv::common::readNumber(grid().TextMatrix(1, 3)), 0) << "power";
        length = grid().TextMatrix(1, 31).toInt();
        EXPECT_GT(length, 250);
        EXPECT_EQ(grid().TextMatrix(1, 43), "") << "saved";
        saved = grid().TextMatrix(1, 34);
        ASSERT_TRUE(QFileInfo::exists(saved)) << saved.toStdString();
        chart().setTestsel(0);
        QStringList obdNames;
        for (std::int16_t code = 144; code < 147; ++code)
            if (const std::int16_t ch = chart().FindCh(code); ch >= 0)
                obdNames << chart().Info(ch, kv::chart::chname).toString();
        EXPECT_EQ(obdNames.size(), 3) << obdNames.join(", ").toStdString();
        for (const QString &name : obdNames)
            EXPECT_TRUE(name.startsWith("OBD ")) << name.toStdString();
        shots("04-grid-row");
    }
    // Reopened from the File menu: a second row of the same run.
    void reopenFromTheFileMenu()
    {
        paths << saved;
        w().menus.mnAbrir->trigger();
        ASSERT_EQ(chart().testcount(), 2);
        EXPECT_EQ(grid().Rows(), 3);
        EXPECT_EQ(rowOf("TEST_001"), 1);
        shots("05-reopened");
    }
    // Cut where the operator clicks on the chart, with the toolbar's cut
    // button; saved at once (automatic saving is on).
    void cutOnTheChart()
    {
        chart().setTestSelCUR(0);
        ASSERT_NO_FATAL_FAILURE(clickTool("cortar"));
        const QPoint at(chart().ox() + (chart().width() - chart().ox()) * 3 / 5,
                        chart().height() / 2);
        // The mouse comes to the point: the cursor follows it there.
        kv::test::MoveOverChart(chart(), at.x());
        QTest::mouseClick(&chart(), Qt::LeftButton, {}, at);
        chart().setTestsel(0);
        const int cut = chart().count();
        EXPECT_LT(cut, length);
        EXPECT_EQ(grid().TextMatrix(1, 31), QString::number(cut));
        EXPECT_EQ(grid().TextMatrix(1, 43), "") << "saved";
        shots("06-cut");
    }
    // The cut left no sample after the start: the spike filter finds
    // nothing to change, and marks nothing.
    void filter()
    {
        grid().setTextMatrix(1, 43, "");
        w().menus.mnFiltrar->trigger();
        EXPECT_EQ(grid().TextMatrix(1, 43), "");
    }
    // A calculated channel (Ctrl+M).
    void calculatedChannel()
    {
        chart().setTestSelCUR(0);
        w().menus.mnAddCalcChannel->trigger();
        auto *editor = ShownWindow<kv::channels::frmAddChannel>();
        ASSERT_NE(editor, nullptr);
        QTest::mouseClick(editor->cmdNew, Qt::LeftButton);
        const int code = editor->cmbChannel->currentText().section(u'-', 0, 0).toInt(nullptr, 16);
        editor->txtName->clear();
        QTest::keyClicks(editor->txtName, "Double power");
        editor->txtFormula->clear();
        QTest::keyClicks(editor->txtFormula, "C2*2");
        shots("07-calculated-channel");
        QTest::mouseClick(editor->cmdAceptar, Qt::LeftButton);
        editor->close();
        chart().setTestsel(0);
        const std::int16_t added = chart().FindCh(std::int16_t(code));
        ASSERT_GE(added, 0) << code;
        EXPECT_EQ(chart().Info(added, kv::chart::chname).toString(), "Double power");
    }
    // Saved under a new name with the toolbar's button.
    void saveAs()
    {
        chart().setTestSelCUR(0);
        grid().setRow(1);
        const QString savedAs =
            QFileInfo(saved).absolutePath() + "/ROADCUT." + QFileInfo(saved).suffix();
        paths << savedAs;
        ASSERT_NO_FATAL_FAILURE(clickTool("guardar"));
        EXPECT_TRUE(QFileInfo::exists(savedAs)) << savedAs.toStdString();
        EXPECT_EQ(grid().TextMatrix(1, 43), "")
            << "saved; " << (asked + warnings).join('\n').toStdString();
        shots("08-saved");
    }
    // The average of the two.
    void average()
    {
        w().menus.mnAverage->trigger();
        auto *average = ShownWindow<kv::postrun::frmAverage>();
        ASSERT_NE(average, nullptr);
        ASSERT_EQ(average->lst->topLevelItemCount(), 2);
        average->lst->topLevelItem(1)->setCheckState(0, Qt::Checked); // both runs
        shots("09-average-window");
        QTest::mouseClick(average->cmdAceptar, Qt::LeftButton);
        ASSERT_EQ(chart().testcount(), 3);
        EXPECT_EQ(grid().TextMatrix(1, 1), "AVERAGE");
        shots("09-average");
    }
    // Both CSV files and the image.
    void exports()
    {
        chart().setTestSelCUR(0);
        paths << file("raw.csv");
        kv::common::test::answerNextModal([this](QWidget *modal) {
            auto *chooser = qobject_cast<kv::postrun::frmExport *>(modal);
            ASSERT_NE(chooser, nullptr);
            shots("10-export-chooser");
            chooser->cmdAceptar->click();
        });
        w().menus.mnGuardarDatos->trigger();
        const QStringList raw = firstLines(file("raw.csv"), 3);
        ASSERT_FALSE(raw.isEmpty());
        EXPECT_EQ(raw[0], "Test Name: AVERAGE") << raw.join('\n').toStdString();
        paths << file("power.csv");
        w().menus.mnGuardarPotencia->trigger();
        const QStringList power = firstLines(file("power.csv"), 100000);
        EXPECT_GT(power.filter(QStringLiteral(";")).size(), 2) << power.join('\n').toStdString();
        paths << file("chart.png");
        w().menus.mnSavePic2->trigger(); // Ctrl+I
        EXPECT_FALSE(QImage(file("chart.png")).isNull());
    }
    // The report printed to PDF.
    void report()
    {
        w().menus.mnImprimir->trigger();
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString report = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(report.contains("AVERAGE") && report.contains("ROADCUT"))
            << report.toStdString();
    }
    // A sequencer script from the sequencer window (Ctrl+Q).
    void sequencerScript()
    {
        const QString script = file("road.seq");
        {
            QFile f(script);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("THR=20\nTIME=1\nTHR=0\n");
        }
        w().menus.mnSequencer->trigger();
        kv::automation::Sequencer &seq = *program.sequencer;
        kv::automation::frmSequencer *sequencer = seq.window();
        ASSERT_NE(sequencer, nullptr);
        sequencer->tabs->setCurrentIndex(1);
        paths << script;
        QTest::mouseClick(sequencer->cmdOpen, Qt::LeftButton);
        EXPECT_EQ(seq.seq_file_name, script);
        QTest::mouseClick(sequencer->cmdRun, Qt::LeftButton);
        ASSERT_TRUE(seq.seq_running());
        // Holding the throttle on the script's second line.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seq.markedLine() >= 2 || !seq.seq_running(); },
                                    kv::test::generousMs(1000)));
        shots("11-sequencer-running");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !seq.seq_running(); }, kv::test::generousMs(30000)));
        shots("11-sequencer-done");
        sequencer->close();
    }
    // The step test's recording time from the PID monitor (none on a new
    // store).
    void stepRecordingTime()
    {
        w().menus.mnPIDmonitor->trigger(); // Ctrl+P
        auto *monitor = ShownWindow<kv::devicelink::frmPIDMonitor>();
        ASSERT_NE(monitor, nullptr);
        kv::devicelink::PidParamTabs &pidTabs = *monitor->stab;
        pidTabs.setCurrentIndex(pidTabs.count() - 1);
        pidTabs.txtStepTestRecTime->selectAll();
        QTest::keyClicks(pidTabs.txtStepTestRecTime, "1");
        pidTabs.Validate(pidTabs.txtStepTestRecTime); // as the field loses the focus
        shots("12-pid-monitor");
        EXPECT_FLOAT_EQ(program.testData->state.step.step_rec_time, 1);
        monitor->close();
    }
    // The step test set up in the panel of the armed bench: its speeds, the
    // bench's ratio, the simulated weather station's reading.
    void stepTestSetUp()
    {
        ASSERT_NO_FATAL_FAILURE(arm());
        kv::setup::frmTestData *panel = program.testDataPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->optTestType[6]->isEnabled());
        panel->optTestType[6]->click();
        using Check = void (kv::setup::frmTestData::*)();
        for (const auto &[edit, value, check] :
             {std::tuple{panel->txtStepMinRPM, "2000",
                         Check(&kv::setup::frmTestData::txtStepMinRPM_Validate)},
              {panel->txtStepMaxRPM, "3000", &kv::setup::frmTestData::txtStepMaxRPM_Validate},
              {panel->txtStepRPM, "500", &kv::setup::frmTestData::txtStepRPM_Validate}}) {
            edit->selectAll();
            QTest::keyClicks(edit, value);
            (panel->*check)(); // as the field loses the focus
        }
        EXPECT_FLOAT_EQ(program.testData->state.step.step_max_rpm, 3000);
        // A step records once the engine speed reckoned from the roller
        // holds its target: the operator types the bench's ratio.
        panel->txtRatio->selectAll();
        QTest::keyClicks(panel->txtRatio, "3");
        panel->txtRatio_Validate();
        EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, 3);
        EXPECT_GT(app().cfg.temperature, 0);
        EXPECT_EQ(panel->txtTemp->text(), kv::common::FormatNum(app().cfg.temperature, 1));
        EXPECT_FALSE(panel->txtPresion->text().isEmpty());
        shots("12-step-test-setup");
    }
    // The step test, the simulator's driver at the throttle, ends by itself.
    void stepTest()
    {
        ASSERT_NO_FATAL_FAILURE(startTest());
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !link().run.test_running; }, kv::test::generousMs(150000)))
            << "the step test ends by itself; " << testEnding();
        EXPECT_EQ(grid().TextMatrix(1, 1), "TEST_002");
        EXPECT_EQ(grid().TextMatrix(1, 29), "0") << "no inertia";
        EXPECT_EQ(grid().TextMatrix(1, 43), "") << "saved; " << testEnding();
        shots("12-step-test");
    }
    // Weather and OBD-II values.
    void weatherAndObd()
    {
        w().menus.mnWeatherConnect->trigger();
        w().menus.mnOBDII->trigger();
        auto *station = ShownWindow<kv::auxsources::frmWeatherStation>();
        auto *obd = ShownWindow<kv::auxsources::frmOBDII>();
        ASSERT_NE(station, nullptr);
        ASSERT_NE(obd, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !station->txtTemp->text().isEmpty() && !obd->lblStatus->text().isEmpty(); },
            kv::test::generousMs(1500)))
            << "the station's and the adapter's values shown";
        shots("13-weather-obd");
    }
    // The road table sent and verified. The transfer's half second for
    // each answer is read on the program's clock, held here: the simulator
    // answers in real time beside whatever else the machine runs.
    void roadTables()
    {
        const kv::platform::TestClock held(kv::platform::nowMs());
        app().cfg.enable_road_simulation = 1;
        emit w().menus.mnOpciones->aboutToShow();
        ASSERT_TRUE(w().menus.mnRoadSimul->isEnabled());
        w().menus.mnRoadSimul->trigger();
        auto *road = ShownWindow<kv::controllerwin::frmRoadSimul>();
        ASSERT_NE(road, nullptr);
        for (QPushButton *button : {road->cmdSendRoad, road->cmdVerifyRoad}) {
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&] { return road->lblstate->text() == "OK!"; },
                                        kv::test::generousMs(60000)))
                << button->objectName().toStdString() << ": "
                << road->lblstate->text().toStdString();
            shots("14-road-" + button->objectName());
        }
        road->close();
    }

    const QString folder = QString::fromStdString(home.root()) + QLatin1Char('/');
    const QString pdf = folder + QStringLiteral("report.pdf");
    QStringList paths, warnings;
    // The first run's file and length.
    QString saved;
    int length = 0;
};

TEST_F(OperatorRoad, FromConnectToTheRoadTables)
{
    ASSERT_NO_FATAL_FAILURE(connectToTheSimulator());
    ASSERT_NO_FATAL_FAILURE(armWithObd());
    ASSERT_NO_FATAL_FAILURE(inertialRun());
    ASSERT_NO_FATAL_FAILURE(runRowSaved());
    ASSERT_NO_FATAL_FAILURE(reopenFromTheFileMenu());
    ASSERT_NO_FATAL_FAILURE(cutOnTheChart());
    ASSERT_NO_FATAL_FAILURE(filter());
    ASSERT_NO_FATAL_FAILURE(calculatedChannel());
    ASSERT_NO_FATAL_FAILURE(saveAs());
    ASSERT_NO_FATAL_FAILURE(average());
    ASSERT_NO_FATAL_FAILURE(exports());
    ASSERT_NO_FATAL_FAILURE(report());
    ASSERT_NO_FATAL_FAILURE(sequencerScript());
    ASSERT_NO_FATAL_FAILURE(stepRecordingTime());
    ASSERT_NO_FATAL_FAILURE(stepTestSetUp());
    ASSERT_NO_FATAL_FAILURE(stepTest());
    ASSERT_NO_FATAL_FAILURE(weatherAndObd());
    ASSERT_NO_FATAL_FAILURE(roadTables());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_TRUE(w().close());
}

} // namespace
} // namespace kv::mainwindow::test
