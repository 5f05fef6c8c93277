// The test set-up panel in the whole program: docked in the gauges frame,
// its settings loaded and saved with the others, parameter changes shown.
#include "ProgramFixture.h"

#include "mainapp/common/tests/ModalAnswer.h"

#include "mainapp/chartui/frmComment.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/setup/TestDataEnv.h"
#include "mainapp/setup/frmTestData.h"

#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include "WindowShot.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

using kv::mainwindow::test::ProgramTest;

TEST_F(ProgramTest, TestDataPanelDocksInTheGaugesFrame)
{
    // With keep_gauges_window set, loading is expected to dock the panel in the gauges frame. The
    // weather and step values are stored first so that the load reads them, and min_rpm 2500 comes
    // back in the field as "2500.0".
    store("main", "keep_gauges_window", "1");
    store("weather", "weathermode", "1");
    store("step_test", "min_rpm", "2500");
    w().Form_Load({});
    kv::gaugewin::MDIgauge *frame = program.gauges->frame();
    ASSERT_NE(frame, nullptr);
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), frame);
    EXPECT_TRUE(program.gauges->env.shared.frmTestData_in_gauges);
    // Resizing after the load checks that the panel stays on the frame's bottom edge at the new
    // size, not just at the size it was docked with.
    frame->resize(1000, 700);
    EXPECT_EQ(panel->y() + panel->height(), frame->height()) << "along the bottom edge";
    EXPECT_EQ(program.testData->state.weathermode, 1);
    EXPECT_TRUE(panel->optWeather[1]->isChecked());
    EXPECT_EQ(panel->txtStepMinRPM->text(), QStringLiteral("2500.0"));

    // A throttle value sent over the link should show in the panel's throttle control, and
    // resetting the control panels brings it back to 0.
    program.link.SendParamValue(kv::chart::CTRL_THR1, 30);
    EXPECT_EQ(panel->vThrottle->value(), 30) << "the broadcast reaches the panel";
    program.link.ResetControlPanels();
    EXPECT_EQ(panel->vThrottle->value(), 0);

    // The third weather option is index 2, and saving stores that index as text, so
    // weather/weathermode reads "2".
    panel->optWeather[2]->click();
    kv::common::SaveSettings(app());
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, QStringLiteral("weather"),
                               QStringLiteral("weathermode")),
              QStringLiteral("2"));

    // Closing the gauges window clears the docked flag. The panel is only deleted later, so the
    // posted DeferredDelete events are delivered before testDataPanel() is expected to return
    // null.
    program.gauges->CloseGaugesWindow();
    EXPECT_FALSE(program.gauges->env.shared.frmTestData_in_gauges);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(program.testDataPanel(), nullptr);
}

// A step test speed or step outside what it can mean is refused with a
// message that names it, and its default is used: a step of 0 would never
// reach the last step. The other step settings are read as stored.
TEST_F(ProgramTest, AStepSettingOutsideItsRangeIsRefusedWithAMessage)
{
    using Step = kv::devicelink::StepTestSettings;
    // Each case pairs a stored key and text with a pointer to the StepTestSettings member it sets
    // and the default expected there, so one loop checks three different fields.
    const struct {
        const char *key, *stored;
        std::int16_t Step::*field;
        int taken;
    } cases[] = {
        {"rpm_step", "0", &Step::step_rpm_step, 500},
        {"rpm_step", "-500", &Step::step_rpm_step, 500},
        {"rpm_step", "1e30", &Step::step_rpm_step, 500},
        {"min_rpm", "0", &Step::step_min_rpm, 2000},
        {"min_rpm", "-2000", &Step::step_min_rpm, 2000},
        {"max_rpm", "0", &Step::step_max_rpm, 6000},
        {"max_rpm", "-6000", &Step::step_max_rpm, 6000},
    };
    for (const auto &c : cases) {
        // All cases run inside one test, so the trace puts the key and the stored text into any
        // failure.
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
        QStringList messages;
        // Each pass loads a fresh program with filter 7 and one bad value. Exactly one message is
        // expected, starting with the key and the stored text and ending with the default. For
        // example, rpm_step "1e30", far beyond what the int16_t field holds, ends with ": 500 is
        // used.".
        const auto loaded =
            loadedWith({{"step_test", "filter", "7"}, {"step_test", c.key, c.stored}}, messages);
        kv::mainwindow::Program &p = *loaded;
        ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
        EXPECT_TRUE(messages[0].startsWith(
            QStringLiteral("The setting step_test/%1 = \"%2\" is not ").arg(c.key, c.stored)))
            << messages[0].toStdString();
        EXPECT_TRUE(messages[0].endsWith(QStringLiteral(": %1 is used.").arg(c.taken)))
            << messages[0].toStdString();
        const Step &step = p.testData->state.step;
        EXPECT_EQ(step.*c.field, c.taken);
        // The filter, stored as 7, is read unchanged, so only the bad key falls back to its
        // default.
        EXPECT_EQ(step.step_filter, 7);
        // Removing the key means it cannot add a second message to a later pass that sets a
        // different key.
        p.app.store.remove(kv::common::kAppSettings, "step_test", c.key);
    }
}

TEST_F(ProgramTest, ThePanelsCommentsButtonOpensTheCommentsEditor)
{
    store("main", "keep_gauges_window", "1");
    w().Form_Load({});
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    panel->txtComments->setPlainText(QStringLiteral("dry"));
    // The answer is registered before the click because the editor opens modally inside the click.
    // It checks that the editor starts with the panel's text, changes the text and presses OK,
    // after which the panel holds the edited text.
    kv::common::test::answerNextModal([](QWidget *modal) {
        auto *editor = qobject_cast<kv::chartui::frmComment *>(modal);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->txtComments->toPlainText(), QStringLiteral("dry"));
        editor->txtComments->setPlainText(QStringLiteral("dry\nrun #2"));
        editor->cmdOK_Click();
    });
    panel->cmdComments->click();
    EXPECT_EQ(panel->txtComments->toPlainText(), QStringLiteral("dry\nrun #2"));
}

TEST_F(ProgramTest, AControllerPressWhileThePanelsCommentsAreEditedStartsNothing)
{
    store("main", "keep_gauges_window", "1");
    w().Form_Load({});
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    app().cfg.device_model = 3; // every press byte is a press
    // ButtonPressed counts the presses that reach the program. Feeding '#' to the decoder with the
    // current time makes one controller press.
    int presses = 0;
    program.link.hooks.ButtonPressed = [&](std::int16_t) { ++presses; };
    const auto press = [&] { program.link.decoder.feed('#', kv::platform::nowMs()); };
    // While the editor is open, tool_window_open is set and a press must not reach the hook. After
    // OK the flag is clear and the next press counts once.
    kv::common::test::answerNextModal([&](QWidget *modal) {
        EXPECT_TRUE(program.link.state.windows.tool_window_open);
        press();
        qobject_cast<kv::chartui::frmComment *>(modal)->cmdOK_Click();
    });
    panel->cmdComments->click();
    EXPECT_EQ(presses, 0) << "the press went to the open editor";
    EXPECT_FALSE(program.link.state.windows.tool_window_open);
    press();
    EXPECT_EQ(presses, 1);
}

// Captions from the language file keep their menu mnemonics ("&File"); a
// label has none and shows the plain text.
TEST_F(ProgramTest, ThePanelsSequencerFrameShowsItsFileCaptionWithoutTheAmpersand)
{
    store("main", "keep_gauges_window", "1");
    w().Form_Load({});
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    // The language text is checked for its '&' first, so the label checks below really test that
    // it is removed rather than passing with nothing to strip.
    ASSERT_EQ(app().lang_text(22), QStringLiteral("&File"));
    // Only labels with text are gathered. One of them must read "File" and none may hold '&',
    // while the File menu keeps "&File".
    QStringList captions;
    for (const QLabel *label : panel->fraSequencer->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            captions << label->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("File"))) << captions.join(" | ").toStdString();
    EXPECT_FALSE(captions.join(QString()).contains(u'&')) << captions.join(" | ").toStdString();
    EXPECT_EQ(w().menus.mnArchivo->title(), QStringLiteral("&File")) << "the menu keeps its mnemonic";
    kv::test::SaveShot(*panel->fraSequencer, QStringLiteral("testdata-sequencer-frame"));
}

// Docked in the gauges window as the program shows it, every caption of
// each test type's frame shows whole.
TEST_F(ProgramTest, ThePanelsCaptionsShowWholeForEveryTestType)
{
    store("main", "keep_gauges_window", "1");
    w().Form_Load({});
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    app().cfg.device_model = 5; // a controller that runs every test type
    panel->LoadTestTypeFields();
    // The tab of the test types.
    for (int tab = 0; tab < panel->stab->count(); ++tab)
        if (panel->stab->widget(tab)->isAncestorOf(panel->optTestType[0]))
            panel->stab->setCurrentIndex(tab);
    // Each enabled type is clicked and events are processed so the layout settles before
    // measuring. A label passes when its content width is at least the text's advance in its own
    // font. Word-wrapped labels are skipped because they break lines instead of clipping. The tab
    // loop above makes the types' tab current, since labels on a hidden tab are not visible and
    // would be skipped.
    for (QRadioButton *type : panel->optTestType) {
        if (!type->isEnabled())
            continue;
        type->click();
        QCoreApplication::processEvents();
        for (const QLabel *label : panel->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
                continue;
            EXPECT_GE(label->contentsRect().width(),
                      label->fontMetrics().horizontalAdvance(label->text()))
                << type->text().toStdString() << ": " << label->text().toStdString();
        }
    }
    // The third type is left selected for the saved image.
    panel->optTestType[2]->click();
    kv::test::SaveShot(*panel, QStringLiteral("testdata-ramp"));
}
