// Every modal window of the program holds the bench as its questions do:
// the controller's start button and F5, pressed twice while the window is
// open (the byte decoder goes on meanwhile, as in the window's own loop),
// arm and start nothing, the status bar says why until the window closes,
// and the window acts on the test it was opened on. A script's RECORD ON
// waits while a question is open, and its RECORD OFF ends that recording.
#include "BenchRun.h"

#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/chartui/frmComment.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/postrun/frmExport.h"
#include "mainapp/postrun/frmHisto.h"
#include "mainapp/setup/frmTestData.h"

#include "RecordedTest.h"
#include "ShownWindow.h"
#include "WindowShot.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace kv::run::test
{
namespace
{

// Each value names one menu entry or window that throughEntry opens, and each Case pairs one with
// the label that gtest prints for that run.
enum class Entry {
    RawExport,
    Preview,
    LossesSetUp,
    ChannelSettings,
    Configuration,
    About,
    LoadCellWizard,
    AddChannelRemove,
};

struct Case {
    const char *what;
    Entry entry;
};

// gtest finds this overload through argument lookup, so test names and failure messages show the
// label instead of the struct's raw bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what;
}

// The three fixtures share this base. It makes a fresh test folder and turns autosave off. It then
// gathers what happened while a window was open in startedUnder, pressedUnder and statusUnder, and
// the test bodies check those fields afterwards.
class ModalHoldBase : public BenchRun
{
protected:
    ModalHoldBase()
    {
        folder = testFolder();
        beginAutoStop();
        // A value of 0 turns autosave off for every fixture built on this base. QuestionHold
        // instead takes this setting from its parameter.
        app().cfg.autosave = 0;
    }
    kv::devicelink::DeviceLinkState &state() { return program.link.state; }
    // The link must report link_state 3 with connected set within 8000, or ASSERT_TRUE returns
    // from this helper only. Callers wrap it in ASSERT_NO_FATAL_FAILURE so that the test body
    // stops too.
    void connected()
    {
        kv::devicelink::DeviceLinkState &s = state();
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
        // The main window is shown at a fixed size before any shot is saved of it or of a window
        // over it.
        w().resize(1200, 800);
        w().show();
    }
    // The controller's button and F5, twice each, while `window` is open.
    void pressTwiceUnder(QWidget &window, const QString &shot)
    {
        // The gauges' state before the presses is the baseline. Either a running test or any
        // change to gauges_open counts as the bench having armed or started.
        const bool armed = state().windows.gauges_open;
        const auto moved = [&] {
            return state().run.test_running || state().windows.gauges_open != armed;
        };
        // Each round advances the fake clock 600 before each press, so no two presses come at the
        // same instant. Two rounds give four presses: two of the controller's button and two of
        // F5.
        for (int i = 0; i < 2; ++i) {
            clock.advance(600);
            sim->sim().pressStartButton();
            // run(1500) lets the byte decoder handle the simulated button press before the bench
            // is checked.
            run(1500);
            // startedUnder only ever goes from false to true. One press that moved the bench is
            // enough, and later presses cannot clear it.
            startedUnder = startedUnder || moved();
            clock.advance(600);
            QTest::keyClick(&w(), Qt::Key_F5);
            run(200);
            startedUnder = startedUnder || moved();
        }
        // The status text is taken while the window is still open. After it closes, the test body
        // expects the text to have changed.
        statusUnder = w().estado->text("comment");
        // The test body expects exactly 1, which shows the presses ran once, under the window, and
        // not zero times or twice.
        ++pressedUnder;
        kv::test::SaveShot(window, shot);
    }
    QString nameOfCurrentTest() { return kv::analysis::CurrentTestName(*app().chart, w().tests); }

    QString folder;
    // Each of these three fields is written only by the press helpers and read by the test bodies
    // after the window has closed.
    bool startedUnder = false;
    int pressedUnder = 0;
    QString statusUnder;
};

// The parameter picks one entry. throughEntry opens that entry's window on TEST_002, and the test
// body then checks the hold through the base's fields.
class ModalHold : public ModalHoldBase, public ::testing::WithParamInterface<Case>
{
protected:
    // Presses under the next modal window, then closes it with `close`.
    void underNextModal(const QString &shot, std::function<void(QWidget *)> close)
    {
        // answerNextModal hands the next modal window to the callback. The presses and the close
        // both happen inside it, so every press lands while that window is open.
        kv::common::test::answerNextModal([this, shot, close](QWidget *modal) {
            pressTwiceUnder(*modal, shot);
            close(modal);
        });
    }
    // A QDialog is rejected, so it ends as cancelled. Any other widget is simply closed.
    static void reject(QWidget *modal)
    {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // Opens the window of `entry` on TEST_002, presses under it and closes
    // it; then checks what it acted on.
    void throughEntry(Entry entry)
    {
        switch (entry) {
        case Entry::RawExport: {
            // A file request is answered with raw.csv in the test folder, and only a SaveFile
            // request is accepted. Every request's text is logged in asked.
            program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
                asked << r.text;
                kv::common::Dialogs::Reply reply;
                reply.accepted = r.kind == kv::common::Dialogs::Kind::SaveFile;
                reply.paths << folder + "raw.csv";
                return reply;
            });
            underNextModal("modal-holds-raw-export", [](QWidget *modal) {
                // Accepting the export window writes the file for the chosen channels, and the
                // checks below read that file.
                qobject_cast<kv::postrun::frmExport *>(modal)->cmdAceptar->click();
            });
            w().menus.mnGuardarDatos->trigger();
            QFile raw(folder + "raw.csv");
            ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
            // The first line names the test the data came from. TEST_002 shows the export used the
            // test that was current when the window opened.
            const QByteArray first = raw.readLine();
            EXPECT_TRUE(first.startsWith("Test Name: TEST_002"))
                << "the test the channels were chosen for: " << first.toStdString();
            return;
        }
        case Entry::Preview:
            underNextModal("modal-holds-preview",
                           [](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
            w().menus.mnPreview->trigger();
            // Escape closes the preview. The test still shown afterwards must be the one the
            // preview opened on.
            EXPECT_EQ(nameOfCurrentTest(), "TEST_002") << "the page shown";
            return;
        case Entry::LossesSetUp:
            // These four windows are only cancelled. For them, the test body checks the hold
            // alone, with no result to inspect.
            underNextModal("modal-holds-losses", reject);
            w().menus.mnLossesConfig->trigger();
            return;
        case Entry::ChannelSettings:
            underNextModal("modal-holds-channel-settings", reject);
            w().menus.mnConfigurarCanales->trigger();
            return;
        case Entry::Configuration:
            underNextModal("modal-holds-configuration", reject);
            w().menus.mnConfiguracion->trigger();
            return;
        case Entry::About:
            underNextModal("modal-holds-about", reject);
            w().menus.mnAcerca->trigger();
            return;
        case Entry::LoadCellWizard: {
            // Modal without a loop of its own: the presses follow its opening.
            w().menus.mnLoadCell->trigger();
            // The wizard is taken as the active modal widget right after trigger, because trigger
            // returns while the wizard is still open.
            QWidget *wizard = QApplication::activeModalWidget();
            ASSERT_NE(wizard, nullptr);
            pressTwiceUnder(*wizard, "modal-holds-load-cell");
            wizard->close();
            return;
        }
        case Entry::AddChannelRemove: {
            // The remove question is answered inside the dialog handler, so the presses come while
            // it is open, and the shot is taken of the main window. Only that question gets Yes;
            // any other request gets a default Reply.
            program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
                asked << r.text;
                kv::common::Dialogs::Reply reply;
                if (r.text.startsWith("Are you sure to remove channel:")) {
                    pressTwiceUnder(w(), "modal-holds-add-channel-question");
                    reply.button = QMessageBox::Yes;
                }
                return reply;
            });
            w().menus.mnAddCalcChannel->trigger();
            auto *editor = w().findChild<kv::channels::frmAddChannel *>();
            ASSERT_NE(editor, nullptr);
            editor->cmbChannel->setCurrentIndex(1); // the engine
            // Remove asks the question handled above. Answering Yes removes the selected channel
            // before the editor is closed.
            editor->cmdRemove->click();
            editor->close();
            kv::chart::KVView38 &chart = *app().chart;
            // Selecting test 0 makes FindCh search TEST_002. A negative result means channel 49 is
            // no longer in that test.
            chart.setTestsel(0);
            EXPECT_EQ(w().tests.TextMatrix(1, 1), "TEST_002");
            EXPECT_LT(chart.FindCh(49), 0) << "removed from the test it was asked about";
            return;
        }
        }
    }
};

TEST_P(ModalHold, TheStartButtonAndF5ArmAndStartNothingAndTheWindowActsOnItsTest)
{
    ASSERT_NO_FATAL_FAILURE(connected());
    // TEST_002 is the only recorded test, so a testcount of 1 at the end shows that no new test
    // was recorded under the window.
    kv::test::AddRecordedTest(*app().chart, w().tests, "TEST_002", 50);
    kv::analysis::MakeCurrentTest(*app().chart, 0);
    app().chart->setTest(kv::chart::TD_Name, "TEST_002");
    throughEntry(GetParam().entry);
    // The program gets 200 to clear the hold message after the window closed, before the status
    // bar is compared.
    run(200);
    EXPECT_EQ(pressedUnder, 1) << "pressed under the window";
    EXPECT_FALSE(startedUnder) << "a run armed or started under the window";
    EXPECT_EQ(statusUnder.toStdString(), kQuestionHolds.toStdString());
    EXPECT_NE(w().estado->text("comment").toStdString(), kQuestionHolds.toStdString())
        << "the status bar still holds once the window closed";
    EXPECT_FALSE(state().run.test_running);
    EXPECT_EQ(app().chart->testcount(), 1) << "no test recorded";

    // Closed, the window holds nothing: the next press arms.
    press();
    // gauges_open is the same flag pressTwiceUnder watched. It turning true here shows that the
    // earlier lack of change came from the window and not from a dead button.
    EXPECT_TRUE(state().windows.gauges_open);
}

// Each Case runs the whole test once, under the label that PrintTo prints.
INSTANTIATE_TEST_SUITE_P(EveryModalWindow, ModalHold,
                         ::testing::ValuesIn(std::vector<Case>{
                             {"File > Export Data (raw), its channels", Entry::RawExport},
                             {"File > Preview", Entry::Preview},
                             {"Add Static Brake Losses", Entry::LossesSetUp},
                             {"Channel Configuration", Entry::ChannelSettings},
                             {"Main Configuration", Entry::Configuration},
                             {"About", Entry::About},
                             {"Load Cell Wizard", Entry::LoadCellWizard},
                             {"Add Channel, remove it?", Entry::AddChannelRemove},
                         }));

// Sequencer: THR, TIME, RECORD ON, TIME, RECORD OFF, THR 0, and Remove's
// question open as RECORD ON comes: the recording waits for the answer
// (the status bar says so), starts then, and RECORD OFF ends it.
class ScriptUnderQuestion : public ModalHoldBase
{
};

// A script starts under the Sequencer test type. Remove's save question is then opened on
// TEST_002, and the script is run on inside the dialog handler while the question stays open.
TEST_F(ScriptUnderQuestion, RecordOnWaitsForTheAnswerAndRecordOffEndsItsTest)
{
    kv::devicelink::DeviceLinkState &s = state();
    app().cfg.show_seq_status = 0;
    ASSERT_NO_FATAL_FAILURE(arm());
    kv::automation::Sequencer &seq = *program.sequencer;
    seq.SeqOpenFile(script("THR=100\nTIME=1\nRECORD=ON\nTIME=2\nRECORD=OFF\nTHR=0\n"));
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    panel->optTestType[5]->click(); // "Sequencer"
    press();
    ASSERT_TRUE(seq.seq_running());

    kv::test::AddRecordedTest(*app().chart, w().tests, "TEST_002", 50);
    kv::analysis::MakeCurrentTest(*app().chart, 0);
    // Text 234, with % replaced by the test name, is the save question that Remove asks. Only that
    // exact request runs the checks below.
    const QString question = app().lang_text(234).replace('%', "TEST_002");
    const QString waits =
        QStringLiteral("A question is open: the script records once it is answered.");
    bool recordedUnder = false, reachedRecordOn = false;
    QString statusWhileAsked;
    program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
        asked << r.text;
        if (r.text == question) {
            reachedRecordOn = runSeq(3000, [&] { return seq.scriptRun.line() == 3; });
            runSeq(3000);
            recordedUnder = s.run.test_running;
            statusWhileAsked = w().estado->text("comment");
            kv::test::SaveShot(w(), "script-record-waits");
        }
        kv::common::Dialogs::Reply reply;
        // Every question is answered No, so TEST_002 is removed without being saved. This is why
        // testcount is then 0.
        reply.button = QMessageBox::No;
        return reply;
    });
    w().menus.mnQuitar->trigger();
    // The handler is replaced once Remove returns, so later requests no longer run code that
    // refers to this test's locals.
    program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
        asked << r.text;
        return kv::common::Dialogs::Reply{};
    });
    EXPECT_TRUE(reachedRecordOn) << "line " << seq.scriptRun.line();
    EXPECT_FALSE(recordedUnder) << "RECORD ON recorded under the question";
    EXPECT_EQ(statusWhileAsked.toStdString(), waits.toStdString());
    EXPECT_EQ(app().chart->testcount(), 0) << "TEST_002 removed";

    ASSERT_TRUE(runSeq(1000, [&] { return s.run.test_running; })) << "recorded once answered";
    EXPECT_NE(w().estado->text("comment").toStdString(), waits.toStdString());
    // The running test's pointer is kept so the test can check that a recording really existed
    // after the script ends.
    const void *recording = s.run.running_test;
    ASSERT_TRUE(runSeq(10000, [&] { return !seq.seq_running(); }));
    EXPECT_TRUE(run(5000, [&] { return !s.run.test_running; }))
        << "RECORD OFF ends the test RECORD ON started";
    // The only test left is the one RECORD ON began, since TEST_002 was removed.
    EXPECT_EQ(app().chart->testcount(), 1);
    EXPECT_NE(recording, nullptr);
}

// The histogram and the comment editor drop the controller's start button
// while they are open; the status bar says why until the window closes.
class ToolWindowHold : public ModalHoldBase
{
protected:
    // The button is pressed twice through BenchRun's helper. A start is folded into startedUnder,
    // and the status bar is read at once, while the window is still open.
    void pressButton()
    {
        startedUnder = pressStartButtonTwice() || startedUnder;
        statusUnder = w().estado->text("comment");
    }
    QString status() { return w().estado->text("comment"); }
    // The histogram and the comment editor share one hold message.
    const QString holds = QStringLiteral("The histogram or the comment editor is open: the "
                                         "controller's start button does nothing until it closes.");
};

TEST_F(ToolWindowHold, TheHistogramHoldsTheStartButtonAndSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(connected());
    kv::test::AddRecordedTest(*app().chart, w().tests, "TEST_002", 50);
    // The histogram opens over a connected bench with one recorded test. ShownWindow returns null
    // if it never appeared.
    w().menus.mnHistograma->trigger();
    kv::postrun::frmHisto *histo = kv::test::ShownWindow<kv::postrun::frmHisto>();
    ASSERT_NE(histo, nullptr);
    pressButton();
    kv::test::SaveShot(w(), "tool-window-holds-histogram");
    EXPECT_FALSE(startedUnder) << "armed under the histogram";
    EXPECT_EQ(statusUnder.toStdString(), holds.toStdString());

    // After the close, the status bar must drop the message, and the same two presses must now arm
    // the gauges.
    histo->close();
    run(200);
    EXPECT_NE(status().toStdString(), holds.toStdString()) << "still said once it closed";
    pressButton();
    EXPECT_TRUE(state().windows.gauges_open) << "the button arms once the histogram closed";
}

TEST_F(ToolWindowHold, TheCommentEditorHoldsTheStartButtonAndSaysWhy)
{
    // The bench is armed first, so the comment editor, opened from the test data panel, holds a
    // button press that would otherwise start a run.
    ASSERT_NO_FATAL_FAILURE(arm());
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    kv::common::test::answerNextModal([this](QWidget *modal) {
        pressButton();
        kv::test::SaveShot(w(), "tool-window-holds-comments");
        // OK closes the editor from inside the callback, after the presses and the shot.
        qobject_cast<kv::chartui::frmComment *>(modal)->cmdOK_Click();
    });
    panel->cmdComments->click();
    EXPECT_FALSE(startedUnder) << "started under the comment editor";
    EXPECT_EQ(statusUnder.toStdString(), holds.toStdString());
    run(200);
    EXPECT_NE(status().toStdString(), holds.toStdString()) << "still said once it closed";
    // Once the editor is closed, a single press of the simulated button, 600 after the last, must
    // start the test that was held back under the editor.
    clock.advance(600);
    sim->sim().pressStartButton();
    EXPECT_TRUE(run(3000, [&] { return state().run.test_running; }))
        << "the button starts once the editor closed";
}

} // namespace
} // namespace kv::run::test
