// The start button, the start and end of a test, the stop timer and the
// trimming of the test list, in the whole program without a controller.
#include "RunFixture.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QTest>

namespace kv::run::test
{
namespace
{

using kv::chart::CTRL_MODE;
using kv::chart::CTRL_PID_REF;

// The half-second debounce counts from the last press that was taken, not from an ignored one: the
// press at 300 ms is dropped, and the one at 600 ms is 0.6 s after the taken press, so it counts
// even though it is only 0.3 s after the ignored one.
TEST_F(RunTest, PressesWithinHalfASecondCountAsOne)
{
    connected(3);
    run().ButtonPressed(); // arms
    ASSERT_TRUE(state().windows.gauges_open);
    EXPECT_EQ(state().rows.sample_pos, -1);
    EXPECT_EQ(w().estado->text("comment"), app().lang_text(154));
    // Set by hand so that the next taken press is read as a stop request, which starts the
    // post-count (post_count_left) instead of arming again.
    state().run.test_running = true;
    clock.advance(300);
    run().ButtonPressed();
    EXPECT_EQ(state().run.post_count_left, 0) << "ignored";
    clock.advance(300);
    run().ButtonPressed();
    EXPECT_EQ(state().run.post_count_left, app().cfg.post_count) << "0.6 s after the first";
    state().run.test_running = false;
}

// Answering No still stamps the press time: the press at 400 ms falls inside the 0.5 s window and
// is ignored, while the one at 800 ms is past it and goes on without a second question.
TEST_F(RunTest, NotConnectedAsksOnceAndNoStillTakesThePressTime)
{
    state().link.connected = 0;
    answer = QMessageBox::No;
    run().ButtonPressed();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_FALSE(state().windows.gauges_open) << "No drops the press";
    clock.advance(400);
    run().ButtonPressed();
    EXPECT_EQ(asked.size(), 1) << "within 0.5 s: ignored";
    clock.advance(400);
    run().ButtonPressed();
    EXPECT_EQ(asked.size(), 1) << "asked once per program run";
    EXPECT_TRUE(state().windows.gauges_open) << "later presses go on";
}

// With the bench armed but not streaming, a press 1 s later is past the debounce, yet it neither
// starts a test nor begins a stop countdown.
TEST_F(RunTest, SecondPressWhileNotStreamingDoesNothing)
{
    connected(3);
    run().ButtonPressed();
    connected(3);
    clock.advance(1000);
    run().ButtonPressed();
    EXPECT_FALSE(state().run.test_running);
    EXPECT_EQ(state().run.post_count_left, 0);
    EXPECT_FALSE(run().tmrStop->isActive());
}

TEST_F(RunTest, StartCreatesTheTestLogsAndAdvancesTheName)
{
    // The name's number is carried forward (TEST_005 becomes TEST_006, also in the stored
    // settings), and the usage counter goes from 12 to 13, while the log line carries the number
    // from before the increment (#12).
    app().cfg.test_name = "TEST_005";
    app().usage.number_of_tests = 12;
    app().cfg.enabled_channels = "01";
    w().lblREC->hide(); // as the last blink of a run before may leave it
    startTest();
    ASSERT_TRUE(state().run.test_running);
    EXPECT_EQ(chart().testcount(), 1);
    EXPECT_EQ(state().run.running_test, chart().model().loadedTest(0));
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "TEST_005");
    EXPECT_EQ(app().cfg.test_name, "TEST_006");
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "main", "test_name", ""), "TEST_006");
    EXPECT_EQ(app().usage.number_of_tests, 13);
    // Both positions start at the pre-trigger row, so the test's first 50 rows (TD_PreCount) come
    // before its start.
    EXPECT_EQ(state().rows.sample_pos, RunControl::kPreTrigger);
    EXPECT_EQ(state().rows.frame_pos, RunControl::kPreTrigger);
    EXPECT_TRUE(w().picREC->isVisibleTo(&w()));
    EXPECT_TRUE(w().lblREC->isVisibleTo(&w())) << "\"REC\" in the band";
    EXPECT_EQ(w().estado->text("comment"), app().lang_text(176));
    ASSERT_NE(program.gauges->frame(), nullptr);
    EXPECT_EQ(program.gauges->frame()->mode, "running");
    chart().setTestsel(0);
    EXPECT_EQ(chart().Test(kv::chart::TD_Name).toString(), "TEST_005");
    EXPECT_EQ(chart().Test(kv::chart::TD_PreCount).toInt(), 50);
    EXPECT_NE(chart().FindCh(49), -1) << "engine channel added";
    const QString log = [&] {
        QFile f(app().usage_log.path());
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll());
    }();
    EXPECT_TRUE(log.contains("#12 Start_test: TEST_005")) << log.toStdString();
    // The menus are only disabled once the window receives an activation event, so the check sends
    // one first.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&w(), &activate);
    EXPECT_FALSE(w().menus.mnAbrir->isEnabled() || w().menus.mnSalir->isEnabled())
        << "commands off while recording, once the window is active";
    EXPECT_TRUE(w().menus.mnRun->isEnabled());
    run().EndOfTest();
}

TEST_F(RunTest, ChannelsErrorIsReportedAfterTheStartNotInsideIt)
{
    // A code of the controller's range without a live channel (the host's
    // sources add their own channels).
    int missing = kv::channels::kFirstHostCode - 1;
    while (chart().FindGch(std::int16_t(missing)) >= 0)
        --missing;
    // The enabled-channel list is a string with one character per channel code, so this enables
    // only the missing code.
    app().cfg.enabled_channels = QString(QChar(missing));
    startTest();
    EXPECT_TRUE(state().run.test_running);
    EXPECT_TRUE(asked.isEmpty()) << "no box inside the start";
    chart().setTestsel(0);
    EXPECT_NE(chart().FindCh(std::int16_t(missing)), -1) << "recorded with the test's own length";
    // The channel error is posted rather than shown during the start; it appears as a box only
    // when events are processed.
    processEventsOnTestClock();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].endsWith("|Channels Error"));
    run().EndOfTest();
}

TEST_F(RunTest, StopTimerEndsTheTestOneSecondAfterTheRequest)
{
    startTest();
    run().ButtonPressed(); // stop request
    // A stop request sets a post-count of 10 and starts the stop timer. The timer's ticks are
    // called by hand on the test clock: at 500 ms the test still runs, and at 1000 ms it ends, the
    // timer stops and the count clears.
    EXPECT_EQ(state().run.post_count_left, 10);
    EXPECT_TRUE(run().tmrStop->isActive());
    clock.advance(500);
    run().tmrStop_Timer();
    EXPECT_TRUE(state().run.test_running) << "before 1 s";
    clock.advance(500);
    run().tmrStop_Timer();
    EXPECT_FALSE(state().run.test_running);
    EXPECT_FALSE(run().tmrStop->isActive());
    EXPECT_EQ(state().run.post_count_left, 0);
}

// Both EndOfTest and a new start must leave the stop timer off and the post-count at 0. Closing
// the running gauges window must not count as a press, or the press 100 ms later would fall inside
// the 0.5 s debounce and be swallowed.
TEST_F(RunTest, StartAndEndClearTheStopTimerAndTheirClosingGaugesWindowIsNoPress)
{
    // A stop timer left over from a run ended by the sample path.
    startTest();
    run().ButtonPressed();
    ASSERT_TRUE(run().tmrStop->isActive());
    run().EndOfTest();
    EXPECT_FALSE(run().tmrStop->isActive());
    EXPECT_EQ(state().run.post_count_left, 0);

    startTest();
    EXPECT_FALSE(run().tmrStop->isActive());
    EXPECT_EQ(state().run.post_count_left, 0);
    ASSERT_TRUE(state().windows.gauges_open) << "running layout";
    ASSERT_EQ(program.gauges->frame()->mode, "running");
    run().EndOfTest(); // closes the running gauges window
    EXPECT_FALSE(state().windows.gauges_open) << program.gauges->frame()->isVisible();
    EXPECT_FALSE(run().tmrStop->isActive()) << "closing was not a stop request";
    EXPECT_EQ(state().run.post_count_left, 0);
    clock.advance(100);
    connected(3);
    run().ButtonPressed();
    EXPECT_TRUE(state().windows.gauges_open) << "the next press is not swallowed by a debounce";
}

TEST_F(RunTest, EndFillsLengthRunTimeAndLinkErrors)
{
    // Autosave is off, so the end of the test only fills the grid and does not save a file.
    app().cfg.autosave = 0;
    // Entries off before the run (headings, entries disabled at design).
    QList<QAction *> off;
    for (QAction *a : w().menus.entries())
        if (!a->isEnabled())
            off << a;
    ASSERT_FALSE(off.isEmpty());
    // Firmware 4 and firmware 3 are both run, because only firmware above 3 gets link-error text
    // in column 38.
    for (const int fw : {4, 3}) {
        app().cfg.firmware_ver = std::int16_t(fw);
        startTest();
        state().rows.sample_pos = 550;
        state().rows.count_dplus = 2;
        run().EndOfTest();
        EXPECT_EQ(w().tests.TextMatrix(1, 31), "550");
        // The run time is (length − pre-trigger) / 50 rows per second: (550 − 50) / 50 = 10.0 s.
        EXPECT_EQ(w().tests.TextMatrix(1, 32), "10.0");
        // Column 38 reads "K:0 D+:2 D-:0", built from the count_dplus of 2 set above.
        EXPECT_EQ(w().tests.TextMatrix(1, 38), fw > 3 ? "K:0 D+:2 D-:0" : "");
        EXPECT_EQ(chart().testsel(), -1) << "the live test again";
        EXPECT_EQ(state().run.running_test, nullptr);
        EXPECT_EQ(w().estado->text("comment"), app().lang_text(283));
        EXPECT_FALSE(w().picREC->isVisibleTo(&w()));
        EXPECT_TRUE(w().menus.mnSalir->isEnabled()) << "commands back";
        for (QAction *a : off) // a hidden entry is never enabled
            EXPECT_TRUE(a->isEnabled() || !a->isVisible())
                << "the end of a test enables every entry: " << a->objectName().toStdString();
    }
}

struct BrakeCase {
    const char *name;
    bool automode;
    float ratio;
    float roller;
    float engine;
    // The expected brake reference in rpm, and 0 when the end of the test does not switch the
    // brake to reference mode.
    float ref; // 0: no takeover
};

class BrakeReference : public RunTest, public ::testing::WithParamInterface<BrakeCase>
{
};

TEST_P(BrakeReference, IsAnEngineSpeed)
{
    const BrakeCase c = GetParam();
    // Braking at the end of the test is on and throttle closing is off. Mode and reference are
    // zeroed locally after the start, so the values read at the end come only from EndOfTest.
    app().cfg.brake_end_of_test = 1;
    app().cfg.close_throttle = 0;
    app().cfg.automode = c.automode ? 1 : 0;
    startTest();
    program.link.SetParamLocal(CTRL_MODE, 0);
    program.link.SetParamLocal(CTRL_PID_REF, 0);
    app().cfg.rpm_ratio = c.ratio;
    // In non-automatic mode the value 120 is a road speed and never becomes the reference.
    state().live.auto_value = c.automode ? 7500 : 120; // rpm, or a road speed
    state().live.roller_rpm = c.roller;
    state().live.ch_value[49] = c.engine;
    run().EndOfTest();
    EXPECT_FLOAT_EQ(program.link.ReadParam(CTRL_PID_REF), c.ref);
    EXPECT_FLOAT_EQ(program.link.ReadParam(CTRL_MODE), c.ref != 0 ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrakeReference,
                         ::testing::Values(BrakeCase{"automode", true, 3, 2000, 0, 7500},
                                           BrakeCase{"ratioTimesRoller", false, 3, 2000.4f, 0,
                                                     6001},
                                           BrakeCase{"liveEngine", false, 0, 2000, 5400, 5400},
                                           BrakeCase{"skipped", false, 0, 2000, 0, 0}),
                         [](const auto &info) { return std::string(info.param.name); });

class Trim : public RunTest
{
protected:
    // `n` tests with their state marks.
    void load(const QStringList &marks)
    {
        // Each new test is inserted at row 1 and named by the running count, so OLD1 ends up at
        // the bottom as the oldest. Column 43 holds the mark, where an empty mark means saved.
        for (const QString &m : marks) {
            chart().AddTest(100);
            w().tests.insertTestRow();
            w().tests.setTextMatrix(1, 1, "OLD" + QString::number(chart().testcount()));
            w().tests.setTextMatrix(1, 43, m);
        }
    }
    QStringList saved;
};

TEST_F(Trim, DropsTheOldestSavedTestsToMakeRoom)
{
    app().cfg.max_tests = 3;
    load({"", "", ""});
    // With max_tests 3 and three tests, trimming keeps two to leave room for the next run. The
    // grid has 3 rows (the heading plus 2), and the bottom row, OLD1, is the one dropped.
    run().TrimTests();
    EXPECT_EQ(chart().testcount(), 2);
    EXPECT_EQ(w().tests.Rows(), 3);
    EXPECT_EQ(w().tests.TextMatrix(2, 1), "OLD2") << "OLD1 was the oldest";
    // A max_tests of 0 trims nothing.
    app().cfg.max_tests = 0;
    run().TrimTests();
    EXPECT_EQ(chart().testcount(), 2);
}

TEST_F(Trim, UnsavedTestIsSavedFirstAndKeptWhenTheSaveFails)
{
    app().cfg.max_tests = 2;
    load({"n", "*"});
    // OLD1 is unsaved ("n") and the oldest, so it is written to OLD1.kv1 before it leaves the
    // list.
    run().TrimTests();
    EXPECT_TRUE(QFileInfo::exists(folder + "OLD1.kv1"));
    EXPECT_EQ(chart().testcount(), 1);
    EXPECT_EQ(w().estado->text("comment"), "OLD1 saved");

    app().cfg.max_tests = 1;
    app().cfg.autosave = 0;
    w().tests.setTextMatrix(1, 1, "OLD2/x"); // no file can have that name
    // The start trims to one test, but saving OLD2/x fails, so it stays in the list beside the new
    // run. The failure box is deferred until events are processed.
    startTest();
    EXPECT_EQ(chart().testcount(), 2) << "kept, and the new run still created";
    EXPECT_EQ(w().tests.TextMatrix(2, 1), "OLD2/x");
    EXPECT_TRUE(asked.isEmpty()) << "nothing modal inside the start";
    processEventsOnTestClock();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("OLD2/x was not saved")) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains("It stays in the list")) << asked[0].toStdString();
    run().EndOfTest();
}

TEST_F(Trim, TheControllersStartButtonAsksNothingAndSavesUnderTheNextFreeName)
{
    const struct {
        const char *what, *mark;
        bool own, readOnly;
    } cases[] = {
        {"the file of another test", "n", false, false},
        {"its own read-only file", "*", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // A file named OLD1.kv1 already holds "kept". In the first case it belongs to another
        // test; in the second it is the test's own file (column 34) and is read-only.
        const QString original = folder + "OLD1.kv1";
        QFile file(original);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("kept");
        file.close();
        if (c.readOnly)
            QFile::setPermissions(original, QFile::ReadOwner);
        app().cfg.max_tests = 2;
        app().cfg.autosave = 0;
        load({c.mark, ""});
        w().tests.setTextMatrix(2, 1, "OLD1");
        if (c.own)
            w().tests.setTextMatrix(2, 34, original);
        asked.clear();
        // Starting from the controller's button asks nothing. The trimmed test is saved under the
        // next free name, OLD1_2.kv1, and the existing file is left unchanged.
        startTest(true);
        ASSERT_TRUE(state().run.test_running);
        EXPECT_TRUE(QFileInfo::exists(folder + "OLD1_2.kv1"));
        QFile kept(original);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "kept");
        EXPECT_EQ(chart().testcount(), 2) << "the saved test left the list";
        EXPECT_NE(w().tests.TextMatrix(2, 1), "OLD1");
        processEventsOnTestClock();
        EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
        run().EndOfTest();
        // Every test and grid row is cleared so that the next case starts with an empty list.
        while (chart().testcount() > 0) {
            chart().RemoveTest(0);
            w().tests.removeTestRow(1);
        }
    }
}

TEST_F(RunTest, AutosaveAtTheEndOfARunAsksNothingInsideTheSamplePath)
{
    app().cfg.autosave = 1;
    app().cfg.test_name = "RUN";
    // A read-only RUN.kv1 belonging to another test takes the name, so autosave must choose RUN_2
    // and leave that file untouched.
    QFile other(folder + "RUN.kv1");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another test");
    other.close();
    QFile::setPermissions(folder + "RUN.kv1", QFile::ReadOwner);
    startTest();
    // The end arrives through the decoder's hook, as in the sample path: the save is done there,
    // and column 34 gets the new path.
    fromDecoder([&] { program.link.hooks.EndOfTest(); });
    EXPECT_FALSE(state().run.test_running);
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "RUN_2");
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "") << "saved";
    EXPECT_EQ(w().tests.TextMatrix(1, 34), folder + "RUN_2.kv1");
    EXPECT_EQ(w().estado->text("comment"), "Saved as RUN_2");
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "another test");
    other.close();

    // A save that fails keeps the test unsaved; the operator hears of it
    // once the callback returned.
    app().cfg.test_name = "LOST";
    // The folder does not exist, so the save fails. The test keeps its name and its "n" mark, and
    // the box waits until events are processed.
    app().cfg.test_folder = folder + "missing/";
    startTest();
    fromDecoder([&] { program.link.hooks.EndOfTest(); });
    EXPECT_EQ(w().tests.TextMatrix(1, 1), "LOST");
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "n");
    EXPECT_TRUE(asked.isEmpty());
    processEventsOnTestClock();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("LOST was not saved")) << asked[0].toStdString();
}

TEST_F(RunTest, StartRequestOfARampRunPutsTheBrakeInRampMode)
{
    // Test type 2 is a ramp run: its start request writes mode 2 to the controller.
    app().cfg.test_type_mode = 2;
    startTest();
    EXPECT_FLOAT_EQ(program.link.ReadParam(CTRL_MODE), 2);
    run().EndOfTest();
}

} // namespace
} // namespace kv::run::test
