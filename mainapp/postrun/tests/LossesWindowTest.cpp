// The friction losses from the main window's menus: the "Add Static Losses"
// window driven on its grid, combo and buttons, the losses mode entry, and
// tests saved and reopened after an edit.
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/analysis/TestCreation.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/postrun/frmLossesConfig.h"

#include "RecordedTest.h"
#include "chartcontrol/KVView38.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>

using kv::mainwindow::test::ProgramTest;
using kv::postrun::frmLossesConfig;
using namespace kv::chart;

namespace
{

// questions() counts how many times this prompt was asked.
const QString kQuestion = "Do you want to apply the current configuration to all loaded tests?";

class LossesWindowTest : public ProgramTest
{
protected:
    void load() { w().Form_Load({}); }
    // Opens the window from its menu entry and lets `drive` work it.
    void openWindow(const std::function<void(frmLossesConfig &)> &drive)
    {
        bool opened = false;
        kv::common::test::answerNextModal([&](QWidget *modal) {
            auto *window = qobject_cast<QDialog *>(modal);
            opened = modal->objectName() == "frmLossesConfig";
            ASSERT_TRUE(opened) << modal->objectName().toStdString();
            drive(static_cast<frmLossesConfig &>(*window));
            if (modal->isVisible())
                modal->close();
        });
        w().menus.mnLossesConfig->trigger();
        EXPECT_TRUE(opened);
    }
    // Types into a cell as the operator does: click, keys, Tab.
    static void type(frmLossesConfig &f, int row, int col, const QString &text)
    {
        // The click brings up the txtGrd editor over the cell. selectAll makes the typed text
        // replace the old value, and Tab commits it.
        const QRect rect = f.grd->visualRect(f.grd->model()->index(row, col));
        QTest::mouseClick(f.grd->viewport(), Qt::LeftButton, {}, rect.center());
        ASSERT_TRUE(f.txtGrd->isVisible());
        f.txtGrd->selectAll();
        QTest::keyClicks(f.txtGrd, text);
        QTest::keyClick(f.txtGrd, Qt::Key_Tab);
    }
    static QString text(frmLossesConfig &f, int row, int col)
    {
        const QTableWidgetItem *item = f.grd->item(row, col);
        return item ? item->text() : QString();
    }
    QString setting(const QString &key)
    {
        return app().store.read(kv::common::kAppSettings, "losses", key, "<none>");
    }
    void addTest(const QString &name)
    {
        kv::test::AddRecordedTest(*w().oGraphs, w().tests, name, 100);
        w().tests.setTextMatrix(1, 43, ""); // saved
    }
    QPair<float, float> point(int test, int i)
    {
        KVView38 &chart = *w().oGraphs;
        // Restores the selection that was there before, so reading a point does not change which
        // test is selected.
        const std::int16_t before = chart.testsel();
        chart.setTestsel(std::int16_t(test));
        const QPair<float, float> p{chart.LossesRpmArray(std::int16_t(i)),
                                    chart.LossesValueArray(std::int16_t(i))};
        chart.setTestsel(before);
        return p;
    }
    int questions() const { return int(asked.filter(kQuestion).size()); }
};

TEST_F(LossesWindowTest, TheDefaultTableRoundTripsThroughTheSettings)
{
    // These keys are left past the three rows that are saved, so the save has to remove them.
    store("losses", "value4", "9,9,"); // left from a longer table
    store("losses", "value15", "9,9,");
    load();
    openWindow([](frmLossesConfig &f) {
        EXPECT_EQ(f.windowTitle(), "Add Static Losses");
        EXPECT_EQ(f.cmbTest->count(), 1);
        EXPECT_EQ(f.cmbTest->currentText(), "(DEFAULT)");
        EXPECT_EQ(f.grd->rowCount(), 15);
        EXPECT_EQ(f.grd->model()->headerData(1, Qt::Horizontal).toString(), "RPM");
        EXPECT_EQ(f.grd->model()->headerData(2, Qt::Horizontal).toString(), "Losses N*m");
        EXPECT_FALSE(f.chkEnableLosses->isChecked());
        type(f, 0, 1, "2000");
        type(f, 0, 2, "3.5");
        type(f, 1, 1, "3000");
        type(f, 1, 2, "4,5"); // taken as typed
        type(f, 2, 1, "4000");
        QTest::mouseClick(f.chkEnableLosses, Qt::LeftButton);
        QTest::mouseClick(f.cmdAceptar, Qt::LeftButton);
    });
    EXPECT_EQ(setting("value1"), "2000,3.5,");
    // The typed "4,5" is stored unchanged, so the stored text reads "3000,4,5," and reads back as
    // loss 4. An empty loss cell gives "4000,,".
    EXPECT_EQ(setting("value2"), "3000,4,5,");
    EXPECT_EQ(setting("value3"), "4000,,");
    for (const char *stale : {"value4", "value15"})
        EXPECT_EQ(setting(stale), "<none>") << stale;
    EXPECT_EQ(setting("add_static_losses"), "1");
    // Confirming with the box checked sets both the setting and the chart's AddStaticLosses, and
    // the live test takes the default table.
    EXPECT_EQ(w().oGraphs->AddStaticLosses(), 1);
    EXPECT_EQ(questions(), 0); // no test loaded
    EXPECT_EQ(point(TEST_GRD, 0), qMakePair(2000.0f, 3.5f));

    openWindow([this](frmLossesConfig &f) {
        EXPECT_TRUE(f.chkEnableLosses->isChecked());
        EXPECT_EQ(text(f, 0, 0), "1");
        EXPECT_EQ(text(f, 0, 1), "2000");
        EXPECT_EQ(text(f, 1, 2), "4"); // the stored comma splits the text
        EXPECT_EQ(text(f, 2, 0), "3");
        EXPECT_EQ(text(f, 3, 1), "");
        // Unchecked and Esc: nothing stored.
        QTest::mouseClick(f.chkEnableLosses, Qt::LeftButton);
        type(f, 0, 1, "1");
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(setting("value1"), "2000,3.5,");
    });
    EXPECT_EQ(setting("add_static_losses"), "1");
}

TEST_F(LossesWindowTest, TheDefaultTableGoesToAllLoadedTestsOnlyOnYes)
{
    load();
    addTest("RUN1");
    addTest("RUN2");
    // The question count is cumulative: one after the No pass and two after the Yes pass. The
    // combo lists the newest test first. After No the tests keep a zero point and no "*"; after
    // Yes they take 1500.
    for (const auto answerWith : {QMessageBox::No, QMessageBox::Yes}) {
        answer = answerWith;
        openWindow([](frmLossesConfig &f) {
            EXPECT_EQ(f.cmbTest->count(), 3);
            EXPECT_EQ(f.cmbTest->itemText(1), "RUN2");
            EXPECT_EQ(f.cmbTest->itemText(2), "RUN1");
            type(f, 0, 1, "1500");
            type(f, 0, 2, "2");
            f.cmdAceptar->click();
        });
        const bool yes = answerWith == QMessageBox::Yes;
        EXPECT_EQ(questions(), yes ? 2 : 1);
        for (int t = 0; t < 2; ++t) {
            EXPECT_EQ(point(t, 0).first, yes ? 1500.0f : 0.0f) << t;
            EXPECT_EQ(w().tests.TextMatrix(t + 1, 43), yes ? "*" : "") << t;
        }
    }
}

TEST_F(LossesWindowTest, SwitchingTablesSavesAnEditedTestTableAndEscDropsTheShownOne)
{
    load();
    addTest("RUN1");
    addTest("RUN2");
    openWindow([this](frmLossesConfig &f) {
        // Changing the combo entry writes the shown test table to its chart test and marks its
        // grid row, without asking the question.
        QTest::keyClick(f.cmbTest, Qt::Key_Down); // RUN2, chart test 0
        EXPECT_EQ(f.shown_choice, 1);
        EXPECT_EQ(text(f, 0, 1), " 0");
        EXPECT_EQ(text(f, 14, 0), "15");
        type(f, 1, 1, "2500");
        type(f, 1, 2, "-1.5");
        QTest::keyClick(f.cmbTest, Qt::Key_Down); // RUN1
        EXPECT_EQ(point(0, 1), qMakePair(2500.0f, -1.5f));
        EXPECT_EQ(w().tests.TextMatrix(1, 43), "*");
        EXPECT_EQ(questions(), 0);
        type(f, 0, 1, "999");
        // Coming back reloads the table from the chart, so the display is in csvNumber form ("
        // 2500").
        QTest::keyClick(f.cmbTest, Qt::Key_Up); // back, shown as stored
        EXPECT_EQ(text(f, 1, 1), " 2500");
        EXPECT_EQ(text(f, 1, 2), "-1.5");
        type(f, 1, 1, "1");
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    EXPECT_EQ(point(1, 0).first, 999.0f);
    EXPECT_EQ(point(0, 1).first, 2500.0f); // the Esc dropped the last edit
}

// Each way of editing a test's table survives a save and a reopening.
TEST_F(LossesWindowTest, ASavedAndReopenedTestKeepsTheEdit)
{
    // Each pass makes a test with a 100-sample roller channel, edits its fifth point, saves it
    // into the runs folder as NAME.kv1, removes it and opens the file again. "DIRECT" edits the
    // test's own entry. "ALL" edits the default entry and, with Yes as the answer, applies it to
    // the test.
    const QString folder = QString::fromStdString(home.root()) + "/runs/";
    QDir().mkpath(folder);
    store("main", "path", folder);
    load();
    answer = QMessageBox::Yes;
    struct Edit {
        const char *name;
        int entry; // combo entry edited
    };
    for (const Edit edit : {Edit{"DIRECT", 1}, Edit{"ALL", 0}}) {
        kv::analysis::AddTest(w().testContext, edit.name);
        KVView38 &chart = *w().oGraphs;
        const std::int16_t roller = chart.AddCh(CH_ROLLER, 100);
        for (int i = 0; i < 100; ++i)
            chart.setDataMatrix(i, roller, float(i * 10));
        openWindow([&](frmLossesConfig &f) {
            if (!f.chkEnableLosses->isChecked())
                f.chkEnableLosses->click();
            f.cmbTest->setCurrentIndex(edit.entry);
            type(f, 4, 1, "6000");
            type(f, 4, 2, "12.25");
            f.cmdAceptar->click();
        });
        ASSERT_EQ(point(0, 4), qMakePair(6000.0f, 12.25f)) << edit.name;
        ASSERT_TRUE(w().hooks.SaveTestFile(0)) << edit.name;
        chart.RemoveTest(0);
        w().tests.removeTestRow(1);
        w().hooks.OpenFileList({folder + edit.name + ".kv1"});
        ASSERT_EQ(w().tests.TextMatrix(1, 1), edit.name);
        EXPECT_EQ(point(0, 4), qMakePair(6000.0f, 12.25f)) << edit.name;
        // Only the edited point changes; its neighbour stays zero after reopening.
        EXPECT_EQ(point(0, 3), qMakePair(0.0f, 0.0f)) << edit.name;
        chart.RemoveTest(0);
        w().tests.removeTestRow(1);
    }
}

TEST_F(LossesWindowTest, NoTableEditWhileATestRecords)
{
    load();
    addTest("RUN1");
    // A zero-delay timer closes any modal it finds, and processEvents runs it. `opened` staying
    // false shows that the menu entry opened no window while the test was recording.
    program.link.state.run.test_running = true;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    w().menus.mnLossesConfig->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    program.link.state.run.test_running = false;
}

TEST_F(LossesWindowTest, TheLossesModeFollowsTheMenuCheck)
{
    // Both stored settings are in place before load, so the entry starts checked with mode 1.
    store("menu", "addlosses", "1");
    store("main", "losses_method", "1");
    load();
    QAction *entry = w().menus.mnLosses;
    ASSERT_TRUE(entry->isEnabled());
    ASSERT_TRUE(entry->isCheckable());
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(w().oGraphs->AddLosses(), 1);
    w().oGraphs->setZoom(4);
    entry->trigger();
    EXPECT_FALSE(entry->isChecked());
    EXPECT_EQ(w().oGraphs->AddLosses(), 2); // the "Sum" method
    // Unchecking the entry also resets the zoom from 4 to 1.
    EXPECT_EQ(w().oGraphs->zoom(), 1);
    // With method 0, checking gives mode 1 and unchecking gives mode 0, and the main form's flag
    // follows the check.
    app().cfg.losses_method = 0;
    entry->trigger();
    EXPECT_EQ(w().oGraphs->AddLosses(), 1);
    entry->trigger();
    EXPECT_EQ(w().oGraphs->AddLosses(), 0);
    EXPECT_FALSE(app().frmMain.mnLosses_checked);
}

TEST_F(LossesWindowTest, TheWindowShowsEveryCellCentredOverTheMainWindow)
{
    load();
    // The long name widens the combo entry. The test checks that the last grid row is fully inside
    // the viewport, that each column is at least as wide as its caption, that the combo and
    // checkbox are not narrower than their size hints, and that the window is centred within 2
    // pixels of the main window.
    addTest("A RATHER LONG TEST NAME");
    w().setGeometry(40, 30, 760, 560);
    w().show();
    openWindow([this](frmLossesConfig &f) {
        type(f, 0, 1, "2000");
        type(f, 0, 2, "3.5");
        QTest::keyClick(f.txtGrd, Qt::Key_Escape);
        const QRect grid = f.grd->viewport()->rect();
        for (int c = 0; c < 3; ++c) {
            const QRect cell = f.grd->visualRect(f.grd->model()->index(14, c));
            EXPECT_TRUE(grid.contains(cell)) << c;
            const QString caption = f.grd->model()->headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(f.grd->columnWidth(c),
                      f.grd->horizontalHeader()->fontMetrics().horizontalAdvance(caption));
        }
        EXPECT_GE(f.cmbTest->width(), f.cmbTest->sizeHint().width());
        EXPECT_GE(f.chkEnableLosses->width(), f.chkEnableLosses->sizeHint().width());
        EXPECT_LE(std::abs(f.frameGeometry().center().x() - w().frameGeometry().center().x()), 2);
        EXPECT_LE(std::abs(f.frameGeometry().center().y() - w().frameGeometry().center().y()), 2);
        f.close();
    });
}

} // namespace
