// The edits of a loaded test from the main window: the toolbar's cut and
// the Test menu's commands, each marking its own test modified.
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include "PlacedCursor.h"
#include "RecordedTest.h"
#include "chartcontrol/KVView38.h"

#include <QAction>
#include <QToolButton>

#include <functional>

using kv::mainwindow::test::ProgramTest;
using namespace kv::chart;

namespace
{

class EditTest : public ProgramTest
{
protected:
    EditTest()
    {
        folder = QString::fromStdString(home.root()) + "/";
        store("main", "path", folder);
        store("main", "autosave", "0");
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked << r.title + "|" + r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = answer;
            reply.accepted = true;
            reply.paths = {typed};
            return reply;
        });
        w().Form_Load({});
        // Shown, so the mouse finds the chart's curves.
        w().resize(1200, 700);
        w().show();
    }
    KVView38 &chart() { return *w().oGraphs; }
    void addTest(const QString &name)
    {
        kv::test::AddRecordedTest(chart(), w().tests, name, 100);
        chart().setTest(TD_Name, name);
        w().tests.setTextMatrix(1, 31, "300");
        w().tests.setTextMatrix(1, 43, "");
    }
    // The mouse over sample `pos` of test `test`, made the current test.
    void pointAt(int test, int pos)
    {
        chart().setTestSelCUR(std::int16_t(test));
        ASSERT_GT(kv::test::PlaceCursor(chart(), pos), 0);
        ASSERT_EQ(chart().curPos(), pos);
    }
    // The chart's left click in cut mode where the mouse is.
    void cut()
    {
        w().toolButtons.value("cortar")->trigger();
        emit chart().MouseDown(1, 0, chart().width() / 2, 10);
    }
    int countOf(int test)
    {
        chart().setTestsel(std::int16_t(test));
        return chart().count();
    }

    QString folder, typed;
};

// A cut acts only at a cursor the operator placed inside the run of the
// test it cuts; anywhere else it says so and cuts nothing.
TEST_F(EditTest, TheCutNeedsTheCursorPlacedInsideTheRunOfItsTest)
{
    addTest("RUN1");
    addTest("RUN2");
    answer = QMessageBox::Yes;
    w().tests.setRow(1); // the current row is another test's
    const QString inside = "Place the cursor inside the run of the test to cut";
    const QString another = "The cursor was placed on another test";
    const struct {
        const char *where;
        std::function<void()> place;
        int count;    // of test 1 afterwards
        QString told; // why nothing was cut
    } cases[] = {
        {"never placed", [this] { chart().setTestSelCUR(1); }, 300, inside},
        {"before the run", [this] { pointAt(1, 49); }, 300, inside},
        {"at the run's start", [this] { pointAt(1, 50); }, 300, inside},
        {"on another test",
         [this] {
             pointAt(0, 120);
             chart().setTestSelCUR(1);
         },
         300, another},
        {"inside the run", [this] { pointAt(1, 120); }, 120, {}},
        {"past the test's end", [this] { pointAt(1, 130); }, 120, inside},
    };
    int cuts = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        asked.clear();
        const int before = countOf(1);
        ASSERT_NO_FATAL_FAILURE(c.place());
        cut();
        EXPECT_EQ(countOf(1), c.count);
        EXPECT_FALSE(w().toolButtons.value("cortar")->isChecked());
        ASSERT_EQ(asked.size(), 1);
        // Asked before a cut; told why otherwise.
        EXPECT_EQ(asked.front().contains("Nothing was cut"), c.count == before);
        if (c.count == before) {
            EXPECT_TRUE(asked.front().contains(c.told)) << asked.front().toStdString();
        } else {
            // The status bar reads the cut test under the cursor: past its end.
            EXPECT_TRUE(w().estado->text("channel").endsWith("N/A"))
                << w().estado->text("channel").toStdString();
        }
        cuts += c.count != before;
    }
    EXPECT_EQ(cuts, 1);
    EXPECT_EQ(w().tests.TextMatrix(2, 31), "120");
    EXPECT_EQ(w().tests.TextMatrix(2, 32), "1.4");
    EXPECT_EQ(w().tests.TextMatrix(2, 43), "*");
    EXPECT_EQ(w().tests.TextMatrix(1, 31), "300"); // the current row stays as it was
    EXPECT_EQ(countOf(0), 300);
}

TEST_F(EditTest, ACutTestSavedAndReopenedKeepsItsLength)
{
    addTest("RUN1");
    answer = QMessageBox::Yes;
    pointAt(0, 120);
    cut();
    ASSERT_TRUE(w().hooks.SaveTestFile(0));
    chart().RemoveTest(0);
    w().tests.removeTestRow(1);
    w().hooks.OpenFileList({folder + "RUN1.kv1"});
    EXPECT_EQ(countOf(0), 120);
}

// Each edit from its menu entry, then the test saved and opened again: the
// edited channel reads as it did before the save.
TEST_F(EditTest, EveryEditSurvivesASaveAndAReopening)
{
    const struct {
        const char *entry;
        int code;       // the channel the edit writes
        QString answer; // what the input boxes are answered
    } cases[] = {
        {"mnFiltrar", CH_ENGINE, ""},    {"mnFiltrarAnalog", CH_ENGINE, "3"},
        {"mnRecalcular", CH_ENGINE, ""}, {"mnSlip", 122, "0"},
        {"mnCalcLambda", 121, "13"},
    };
    answer = QMessageBox::Yes;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        addTest("EDIT");
        chart().setTestsel(0);
        chart().setTestSelCUR(0);
        chart().setSelCh(chart().FindGch(std::int16_t(c.code)));
        w().tests.setRow(1);
        const int engine = chart().FindCh(CH_ENGINE);
        chart().setDataMatrix(120, std::int16_t(engine), 9000); // a spike to filter
        typed = c.answer;
        w().findChild<QAction *>(c.entry)->trigger();
        chart().setTestsel(0);
        const int ch = chart().FindCh(std::int16_t(c.code));
        ASSERT_GE(ch, 0);
        std::vector<float> edited;
        for (int i = 0; i < 300; ++i)
            edited.push_back(chart().DataMatrix(i, std::int16_t(ch)));
        EXPECT_EQ(w().tests.TextMatrix(1, 43), "*");

        ASSERT_TRUE(w().hooks.SaveTestFile(0));
        chart().RemoveTest(0);
        w().tests.removeTestRow(1);
        w().hooks.OpenFileList({folder + "EDIT.kv1"});
        chart().setTestsel(0);
        const int back = chart().FindCh(std::int16_t(c.code));
        ASSERT_GE(back, 0);
        for (int i = 0; i < 300; ++i)
            ASSERT_FLOAT_EQ(chart().DataMatrix(i, std::int16_t(back)), edited[size_t(i)]) << i;
        chart().RemoveTest(0);
        w().tests.removeTestRow(1);
    }
}

TEST_F(EditTest, TheSpikeFilterNeedsTheEngineChannel)
{
    addTest("RUN1");
    chart().setTestsel(0);
    const int engine = chart().FindCh(CH_ENGINE);
    chart().setDataMatrix(100, std::int16_t(engine), 9999);
    w().menus.mnFiltrar->trigger();
    EXPECT_EQ(chart().DataMatrix(100, std::int16_t(engine)), 99 * 25);
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "*");
    // It tells whether it changed a sample: once it did, then it had none to.
    w().tests.setTextMatrix(1, 43, "");
    w().menus.mnFiltrar->trigger();
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].endsWith("|Filtering done")) << asked[0].toStdString();
    EXPECT_TRUE(asked[1].contains("changed none of its samples")) << asked[1].toStdString();
    asked.clear();

    kv::test::AddRecordedTest(chart(), w().tests, "NOENGINE", 100, false);
    w().tests.setTextMatrix(1, 43, "");
    w().menus.mnFiltrar->trigger();
    EXPECT_EQ(w().tests.TextMatrix(1, 43), ""); // nothing to filter, nothing marked
}

TEST_F(EditTest, RecalculatingAddsTheEngineChannel)
{
    kv::test::AddRecordedTest(chart(), w().tests, "RUN1", 100, false);
    w().tests.setTextMatrix(1, 31, "300");
    w().tests.setTextMatrix(1, 25, "023");
    answer = QMessageBox::Yes;
    chart().setTestSelCUR(0);
    w().menus.mnRecalcular->trigger();
    chart().setTestsel(0);
    const int engine = chart().FindCh(CH_ENGINE);
    ASSERT_GE(engine, 0);
    EXPECT_FLOAT_EQ(chart().DataMatrix(10, std::int16_t(engine)), 100 * 2.5f);
    EXPECT_EQ(w().tests.TextMatrix(1, 25), "0231");
}

TEST_F(EditTest, SlipAndLambdaMarkTheTestModified)
{
    addTest("RUN1");
    typed = "0";
    w().menus.mnSlip->trigger();
    chart().setTestsel(0);
    EXPECT_GE(chart().FindCh(122), 0);
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "*");

    w().tests.setTextMatrix(1, 43, "");
    typed = "14";
    w().menus.mnCalcLambda->trigger();
    EXPECT_GE(chart().FindCh(121), 0);
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "*");
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "lambda", "target", ""), "14");
}

TEST_F(EditTest, TheRollerCannotBeRemoved)
{
    addTest("RUN1");
    answer = QMessageBox::Yes;
    chart().setTestsel(0);
    chart().setSelCh(chart().FindGch(CH_ROLLER));
    w().menus.mnRemoveCh->trigger();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_GE(chart().FindCh(CH_ROLLER), 0);

    chart().AddCh(74, 0);
    w().tests.setTextMatrix(1, 25, "0123J");
    ASSERT_GE(chart().FindGch(74), 0);
    chart().setSelCh(chart().FindGch(74));
    w().menus.mnRemoveCh->trigger();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(chart().FindCh(74), -1);
    EXPECT_EQ(w().tests.TextMatrix(1, 25), "0123");
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "*");
}

TEST_F(EditTest, NoEditWhileATestRecords)
{
    addTest("RUN1");
    program.link.state.run.test_running = true;
    answer = QMessageBox::Yes;
    typed = "0";
    for (QAction *entry :
         {w().menus.mnFiltrar, w().menus.mnSlip, w().menus.mnRemoveCh, w().menus.mnRecalcular,
          w().menus.mnFiltrarAnalog, w().menus.mnCalcLambda, w().menus.mnAddCalcChannel})
        entry->trigger();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w().tests.TextMatrix(1, 43), "");
    EXPECT_EQ(w().findChild<kv::channels::frmAddChannel *>(), nullptr);
    program.link.state.run.test_running = false;
}

} // namespace
