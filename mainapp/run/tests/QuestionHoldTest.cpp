// Every question the program asks holds the bench: the controller's start
// button, pressed twice while the question is open (the byte decoder goes
// on meanwhile, as in a modal box's loop), arms and starts nothing and the
// status bar says why; the answers then act on the tests they named, and
// a close leaves no recording behind. With autosave on and off.
#include "BenchRun.h"

#include "mainapp/analysis/CurrentTest.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include "RecordedTest.h"
#include "WindowShot.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTest>

namespace kv::run::test
{
namespace
{

// Each entry is one way the program asks a question. throughEntry builds the tests for it and
// returns how many it added.
enum class Entry { FileExit, EscapeWhileArmed, Remove, New, Overwrite };

struct Case {
    const char *what;
    Entry entry;
    bool autosave;
};

// The autosave flag is added to the label because each entry appears twice with the same text.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.what << (c.autosave ? ", autosave on" : ", autosave off");
}

class QuestionHold : public BenchRun, public ::testing::WithParamInterface<Case>
{
protected:
    // GetParam works in a TEST_P fixture's constructor, so autosave is set before any test is
    // added.
    QuestionHold()
    {
        folder = testFolder();
        beginAutoStop();
        app().cfg.autosave = GetParam().autosave ? 1 : 0;
    }
    kv::devicelink::DeviceLinkState &state() { return program.link.state; }
    QString saveQuestion(const QString &test) { return app().lang_text(234).replace('%', test); }
    // A recorded test, changed or saved in its own file.
    void addTest(const QString &name, bool changed)
    {
        kv::test::AddRecordedTest(*app().chart, w().tests, name, 50);
        if (changed)
            return;
        w().tests.setTextMatrix(1, 43, QString());
        w().tests.setTextMatrix(1, 34, folder + name + ".kv1");
    }
    QStringList testNames()
    {
        QStringList names;
        for (int r = 1; r < w().tests.Rows(); ++r)
            names << w().tests.TextMatrix(r, 1);
        return names;
    }
    // Each question answered by its text (No otherwise); while `pressAt`
    // is open the controller's start button is pressed twice.
    void answer(const QMap<QString, QMessageBox::StandardButton> &byText, const QString &pressAt)
    {
        // byText and pressAt are copied into the handler, which outlives this call. A question not
        // in byText is answered No.
        program.dialogs.setHandler([this, byText, pressAt](const kv::common::Dialogs::Request &r) {
            asked << r.text;
            // The presses run inside the handler before the reply is returned, so they come while
            // the question is still open.
            if (r.text == pressAt)
                pressWhileAsked();
            kv::common::Dialogs::Reply reply;
            reply.button = byText.value(r.text, QMessageBox::No);
            return reply;
        });
    }
    void pressWhileAsked()
    {
        startedWhileAsked = pressStartButtonTwice() || startedWhileAsked;
        statusWhileAsked = w().estado->text("comment");
        kv::test::SaveShot(w(), "question-holds-bench");
    }

    int throughEntry(Entry entry)
    {
        const auto yes = QMessageBox::Yes;
        // Text 146 is the exit question and text 397 the overwrite question. Answers are matched
        // by this exact text.
        const QString exitQuestion = app().lang_text(146), overwrite = app().lang_text(397);
        switch (entry) {
        case Entry::FileExit:
            addTest("TEST_002", true);
            addTest("TEST_005", false);
            addTest("TEST_006", true);
            // The questions come TEST_006 first and then TEST_002, and TEST_005 is skipped as
            // unchanged. The presses are made under the first question. Both answers are Yes, so
            // both files must be written.
            answer({{saveQuestion("TEST_006"), yes}, {saveQuestion("TEST_002"), yes}},
                   saveQuestion("TEST_006"));
            w().menus.mnSalir->trigger();
            EXPECT_EQ(asked, QStringList({saveQuestion("TEST_006"), saveQuestion("TEST_002")}));
            EXPECT_TRUE(QFileInfo::exists(folder + "TEST_006.kv1"));
            EXPECT_TRUE(QFileInfo::exists(folder + "TEST_002.kv1"));
            EXPECT_FALSE(QFileInfo::exists(folder + "TEST_005.kv1")) << "not changed";
            return 3;
        case Entry::EscapeWhileArmed:
            // The bench is armed first, so Escape asks the exit question while it is armed.
            arm();
            answer({{exitQuestion, yes}}, exitQuestion);
            QTest::keyClick(&w(), Qt::Key_Escape);
            EXPECT_EQ(asked, QStringList{exitQuestion});
            return 0;
        case Entry::Remove:
            addTest("TEST_002", true);
            addTest("TEST_003", false);
            kv::analysis::MakeCurrentTest(*app().chart, 1); // TEST_002
            answer({{saveQuestion("TEST_002"), yes}}, saveQuestion("TEST_002"));
            w().menus.mnQuitar->trigger();
            EXPECT_EQ(asked, QStringList{saveQuestion("TEST_002")});
            EXPECT_TRUE(QFileInfo::exists(folder + "TEST_002.kv1"));
            EXPECT_FALSE(QFileInfo::exists(folder + "TEST_003.kv1"));
            // Only the current test is removed, and TEST_003 is left unsaved in the grid.
            EXPECT_EQ(testNames(), QStringList{"TEST_003"});
            return 2;
        case Entry::New:
            addTest("TEST_002", true);
            addTest("TEST_003", true);
            answer({{saveQuestion("TEST_003"), yes}, {saveQuestion("TEST_002"), yes}},
                   saveQuestion("TEST_003"));
            w().menus.mnNuevo->trigger();
            EXPECT_EQ(asked, QStringList({saveQuestion("TEST_003"), saveQuestion("TEST_002")}));
            EXPECT_TRUE(QFileInfo::exists(folder + "TEST_003.kv1"));
            EXPECT_TRUE(QFileInfo::exists(folder + "TEST_002.kv1"));
            // New asks about each changed test and then empties the grid.
            EXPECT_EQ(testNames(), QStringList());
            return 2;
        case Entry::Overwrite: {
            // A file holding only "old" sits where TEST_002 saves, so saving asks the overwrite
            // question. Yes must replace the file with a real test file.
            QFile old(folder + "TEST_002.kv1");
            EXPECT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
            old.close();
            addTest("TEST_002", true);
            addTest("TEST_003", false);
            answer({{saveQuestion("TEST_002"), yes}, {overwrite, yes}}, overwrite);
            w().menus.mnSalir->trigger();
            EXPECT_EQ(asked, QStringList({saveQuestion("TEST_002"), overwrite}));
            EXPECT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_TRUE(old.readAll().contains("channel_info=")) << "TEST_002 replaced it";
            EXPECT_FALSE(QFileInfo::exists(folder + "TEST_003.kv1"));
            return 2;
        }
        }
        // Not reached for any listed entry, since every case returns.
        return -1;
    }

    QString folder;
    bool startedWhileAsked = false;
    QString statusWhileAsked;
};

TEST_P(QuestionHold, TheStartButtonArmsAndStartsNothingAndTheAnswerActsOnTheTestItNamed)
{
    kv::devicelink::DeviceLinkState &s = state();
    ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    w().resize(1200, 800);
    w().show();
    const int testsBefore = throughEntry(GetParam().entry);
    EXPECT_FALSE(startedWhileAsked) << "a run armed or started during the question";
    EXPECT_EQ(statusWhileAsked.toStdString(), kQuestionHolds.toStdString());
    EXPECT_FALSE(s.run.test_running);
    // Exit, Escape answered Yes, and Overwrite (reached through Exit) all close the main window.
    // Remove and New leave it visible.
    const bool closes = GetParam().entry == Entry::FileExit ||
                        GetParam().entry == Entry::EscapeWhileArmed ||
                        GetParam().entry == Entry::Overwrite;
    EXPECT_EQ(w().isVisible(), !closes);
    if (closes) {
        // When the program closes, testcount must still equal the number of tests added, so no run
        // recorded a test under the question.
        EXPECT_EQ(app().chart->testcount(), testsBefore) << "no recording left behind";
    }
    // Only the files named by a test may exist. Any other .kv1 file would come from a run the
    // presses started.
    const QStringList files = QDir(folder).entryList({"*.kv1"}, QDir::Files);
    for (const QString &f : files)
        EXPECT_TRUE(f == "TEST_002.kv1" || f == "TEST_003.kv1" || f == "TEST_006.kv1")
            << f.toStdString() << " was written by a run no one started";
}

// Each entry runs with autosave both off and on, so the hold is checked in both settings.
INSTANTIATE_TEST_SUITE_P(EveryQuestion, QuestionHold,
                         ::testing::ValuesIn(std::vector<Case>{
                             {"File > Exit, Save it?", Entry::FileExit, false},
                             {"File > Exit, Save it?", Entry::FileExit, true},
                             {"Esc while armed, exit?", Entry::EscapeWhileArmed, false},
                             {"Esc while armed, exit?", Entry::EscapeWhileArmed, true},
                             {"Remove, Save it?", Entry::Remove, false},
                             {"Remove, Save it?", Entry::Remove, true},
                             {"New, Save it?", Entry::New, false},
                             {"New, Save it?", Entry::New, true},
                             {"Overwrite?", Entry::Overwrite, false},
                             {"Overwrite?", Entry::Overwrite, true},
                         }));

} // namespace
} // namespace kv::run::test
