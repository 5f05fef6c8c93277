// Calculated channels through a loaded main window: the editor's "+" and
// Apply, the channel list, Save as, opening the file in a new program, and
// Test › Remove Channel.
#include "ProgramFixture.h"

#include "RecordedTest.h"
#include "WindowShot.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelKey.h"
#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using kv::channels::frmAddChannel;
using kv::mainwindow::test::ProgramTest;
using namespace kv::chart;

namespace
{

constexpr int kSlip = 0x7A, kLambdaCorrection = 0x79;

// Answers questions with Yes and file dialogs with `path`.
kv::common::Dialogs::Handler answering(const QString &path)
{
    return [path](const kv::common::Dialogs::Request &) {
        kv::common::Dialogs::Reply reply;
        reply.button = QMessageBox::Yes;
        reply.accepted = true;
        reply.paths = {path};
        return reply;
    };
}

// A recorded test whose last channel is `code`, as a post-run edit
// leaves it.
void addRun(kv::mainwindow::frmMain &w, int code)
{
    KVView38 &chart = *w.oGraphs;
    kv::test::AddRecordedTest(chart, w.tests, "RUN1", 80);
    const std::int16_t ch = chart.AddCh(std::int16_t(code), 0);
    for (int i = 0; i < chart.count(); ++i)
        chart.setDataMatrix(i, ch, -31000.0f + float(i));
    w.tests.setTextMatrix(1, 25, QStringLiteral("0123") + kv::channels::keyChar(code));
    chart.setTestSelCUR(0);
    kv::common::runHook(w.hooks.LoadChannelListCtrl);
}

frmAddChannel &openEditor(kv::mainwindow::frmMain &w)
{
    w.menus.mnAddCalcChannel->trigger();
    frmAddChannel *editor = w.findChild<frmAddChannel *>();
    EXPECT_NE(editor, nullptr);
    return *editor;
}

// The row of the main window's channel list that shows `name`; -1 for none.
int listRow(const kv::mainwindow::frmMain &w, const QString &name)
{
    for (int row = 0; row < w.lstChannels->rowCount(); ++row)
        if (w.lstChannels->item(row, 0)->text() == name)
            return row;
    return -1;
}

class CalculatedChannelsTest : public ProgramTest
{
protected:
    CalculatedChannelsTest()
    {
        store("main", "autosave", "0");
        program.dialogs.setHandler(answering(file));
    }
    KVView38 &chart() { return *w().oGraphs; }

    const QString file = QDir(QString::fromStdString(home.root())).filePath("DOUBLE.kv1");
};

TEST_F(CalculatedChannelsTest, PlusOffersTheNewChannelsOwnFieldsUnderTheirLabels)
{
    w().Form_Load({});
    addRun(w(), kSlip);
    frmAddChannel &editor = openEditor(w());
    editor.cmbChannel->setCurrentIndex(0);
    emit editor.cmbChannel->activated(0);
    ASSERT_NE(editor.txtName->text(), "CH");

    QTest::mouseClick(editor.cmdNew, Qt::LeftButton);
    // A code neither the test nor the channel table has: a new channel's fields.
    EXPECT_EQ(editor.cmbChannel->currentText(), "7B-CH");
    EXPECT_EQ(editor.txtName->text(), "CH");
    EXPECT_EQ(editor.txtUnit->text(), "u");
    EXPECT_EQ(editor.txtDecs->text(), "1");
    EXPECT_EQ(editor.txtMaxV->text(), "0");
    EXPECT_EQ(editor.txtFormula->text(), "");
    const auto *grid = qobject_cast<QGridLayout *>(editor.layout());
    ASSERT_NE(grid, nullptr);
    const auto *nameLabel = qobject_cast<QLabel *>(grid->itemAtPosition(2, 0)->widget());
    ASSERT_NE(nameLabel, nullptr);
    EXPECT_EQ(nameLabel->text(), "Name");
    kv::test::SaveShot(editor, "frmAddChannel_new");
}

TEST_F(CalculatedChannelsTest, ANewChannelIsListedSelectedAndFoundAgainInItsFile)
{
    {
        kv::mainwindow::Program first;
        first.app.store.write(kv::common::kAppSettings, "menu", "language", "English");
        first.dialogs.setHandler(answering(file));
        kv::mainwindow::frmMain &w = *first.window;
        w.Form_Load({});
        addRun(w, kSlip);
        frmAddChannel &editor = openEditor(w);
        QTest::mouseClick(editor.cmdNew, Qt::LeftButton);
        editor.txtName->setText("Double roller");
        editor.txtFormula->setText("C0*2");
        QTest::mouseClick(editor.cmdAceptar, Qt::LeftButton);
        editor.close();

        const int row = listRow(w, "Double roller");
        ASSERT_GE(row, 0);
        EXPECT_EQ(w.lstChannels->item(row, 0)->checkState(), Qt::Checked);
        w.lstChannels->item(row, 0)->setCheckState(Qt::Unchecked);
        w.lstChannels->item(row, 0)->setCheckState(Qt::Checked);
        // Selected, the channel titles the axis and heads the cursor panel.
        EXPECT_EQ(w.oGraphs->SelKey(), 0x7B);
        w.oGraphs->setTestsel(0);
        EXPECT_NE(w.oGraphs->Info(w.oGraphs->FindCh(0x7B), chvisible).toInt(), 0);
        w.resize(1200, 800);
        w.show();
        kv::test::SaveShot(w, "frmMain_newChannel");
        w.toolButtons.value("guardar")->trigger();
        ASSERT_TRUE(QFileInfo::exists(file));
    }
    w().Form_Load({file});
    ASSERT_EQ(chart().testcount(), 1);
    chart().setTestsel(0);
    ASSERT_GE(chart().FindCh(0x7B), 0);
    const int row = listRow(w(), "Double roller");
    ASSERT_GE(row, 0);
    w().lstChannels->item(row, 0)->setCheckState(Qt::Unchecked);
    w().lstChannels->item(row, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(chart().SelKey(), 0x7B);
    EXPECT_FLOAT_EQ(chart().DataMatrix(10, chart().FindCh(0x7B)),
                    2 * chart().DataMatrix(10, chart().FindCh(CH_ROLLER)));
}

TEST_F(CalculatedChannelsTest, RemoveChannelTakesTheSelectionAndTheKeyAlong)
{
    w().Form_Load({});
    addRun(w(), kLambdaCorrection);
    w().show();
    const QString name = chart().gch(chart().FindGch(kLambdaCorrection), chname).toString();
    const int row = listRow(w(), name);
    ASSERT_GE(row, 0);
    w().lstChannels->item(row, 0)->setCheckState(Qt::Checked);
    ASSERT_EQ(chart().SelKey(), kLambdaCorrection);

    w().menus.mnRemoveCh->trigger();
    chart().setTestsel(0);
    ASSERT_LT(chart().FindCh(kLambdaCorrection), 0);
    EXPECT_EQ(w().tests.TextMatrix(1, 25), "0123");
    EXPECT_NE(chart().SelKey(), kLambdaCorrection);
    emit chart().MouseMove(0, 0, chart().width() / 2, chart().height() / 2);
    const QString status = w().estado->text("channel");
    EXPECT_FALSE(status.startsWith(name)) << status.toStdString();
    EXPECT_TRUE(status.startsWith(chart().gch(chart().SelCh(), chname).toString()))
        << status.toStdString();
}

TEST_F(CalculatedChannelsTest, TheStatusBarShowsNoOtherChannelsValueUnderTheSelectedName)
{
    w().Form_Load({});
    addRun(w(), kLambdaCorrection);
    kv::test::AddRecordedTest(chart(), w().tests, "RUN2", 60); // without the channel
    kv::common::runHook(w().hooks.LoadChannelListCtrl);
    const QString name = chart().gch(chart().FindGch(kLambdaCorrection), chname).toString();
    w().lstChannels->item(listRow(w(), name), 0)->setCheckState(Qt::Checked);
    ASSERT_EQ(chart().SelKey(), kLambdaCorrection);
    for (const auto &[test, shows] : {std::pair{1, true}, {0, false}}) {
        chart().setTestSelCUR(std::int16_t(test));
        emit chart().MouseMove(0, 0, chart().width() / 2, chart().height() / 2);
        const QString status = w().estado->text("channel");
        EXPECT_EQ(status == name + "= N/A", !shows) << status.toStdString();
    }
}

} // namespace
