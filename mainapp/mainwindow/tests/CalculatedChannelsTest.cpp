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
#include <QFile>
#include <QFileInfo>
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

// Both codes become a recorded test's last channel through addRun. The "+" button must then offer
// a code that is neither of these, and the tests expect 0x7B.
constexpr int kSlip = 0x7A, kLambdaCorrection = 0x79;

// Answers questions with Yes and file dialogs with `path`.
kv::common::Dialogs::Handler answering(const QString &path)
{
    // Every request gets Yes, is accepted, and gets the one path, whatever kind of dialog asked.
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
    // An 80-sample run is added. The new channel holds -31000 + i at sample i, so its values are
    // told apart from any zero fill.
    kv::test::AddRecordedTest(chart, w.tests, "RUN1", 80);
    const std::int16_t ch = chart.AddCh(std::int16_t(code), 0);
    for (int i = 0; i < chart.count(); ++i)
        chart.setDataMatrix(i, ch, -31000.0f + float(i));
    // Row 1, column 25 of the test table lists the test's channel key characters. The new code's
    // character is appended after "0123", which is what Remove Channel later takes away.
    w.tests.setTextMatrix(1, 25, QStringLiteral("0123") + kv::channels::keyChar(code));
    chart.setTestSelCUR(0);
    // The main window's channel list is rebuilt so that it shows the added channel.
    kv::common::runHook(w.hooks.LoadChannelListCtrl);
}

frmAddChannel &openEditor(kv::mainwindow::frmMain &w)
{
    w.menus.mnAddCalcChannel->trigger();
    // The editor opened by the menu item is found among the main window's children.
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
        // Autosave is turned off, and every dialog is answered with this fixture's file.
        store("main", "autosave", "0");
        program.dialogs.setHandler(answering(file));
    }
    KVView38 &chart() { return *w().oGraphs; }

    // The file lives in the fixture's home folder.
    const QString file = QDir(QString::fromStdString(home.root())).filePath("DOUBLE.kv1");
};

TEST_F(CalculatedChannelsTest, PlusOffersTheNewChannelsOwnFieldsUnderTheirLabels)
{
    w().Form_Load({});
    addRun(w(), kSlip);
    frmAddChannel &editor = openEditor(w());
    editor.cmbChannel->setCurrentIndex(0);
    emit editor.cmbChannel->activated(0);
    // A name other than "CH" is required before "+", so the "CH" checked after the click comes
    // from "+" and not from the earlier selection.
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
    // The label in grid row 2, column 0 must read "Name", so the new channel's name field sits
    // under its own label.
    const auto *nameLabel = qobject_cast<QLabel *>(grid->itemAtPosition(2, 0)->widget());
    ASSERT_NE(nameLabel, nullptr);
    EXPECT_EQ(nameLabel->text(), "Name");
    kv::test::SaveShot(editor, "frmAddChannel_new");
}

TEST_F(CalculatedChannelsTest, ANewChannelIsListedSelectedAndFoundAgainInItsFile)
{
    {
        // A separate program lives only inside this block and is destroyed before the fixture's
        // program opens the saved file.
        kv::mainwindow::Program first;
        // English is stored first, so the channel list shows the name exactly as it was typed.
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
        // Unchecking and then checking again makes this the selected channel.
        w.lstChannels->item(row, 0)->setCheckState(Qt::Unchecked);
        w.lstChannels->item(row, 0)->setCheckState(Qt::Checked);
        // Selected, the channel titles the axis and heads the cursor panel.
        EXPECT_EQ(w.oGraphs->SelKey(), 0x7B);
        w.oGraphs->setTestsel(0);
        EXPECT_NE(w.oGraphs->Info(w.oGraphs->FindCh(0x7B), chvisible).toInt(), 0);
        w.resize(1200, 800);
        w.show();
        kv::test::SaveShot(w, "frmMain_newChannel");
        // The Save button's dialog is answered with the fixture's file.
        w.toolButtons.value("guardar")->trigger();
        ASSERT_TRUE(QFileInfo::exists(file));
    }
    // The fixture's own program opens the file that the first program saved.
    w().Form_Load({file});
    ASSERT_EQ(chart().testcount(), 1);
    chart().setTestsel(0);
    ASSERT_GE(chart().FindCh(0x7B), 0);
    const int row = listRow(w(), "Double roller");
    ASSERT_GE(row, 0);
    w().lstChannels->item(row, 0)->setCheckState(Qt::Unchecked);
    w().lstChannels->item(row, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(chart().SelKey(), 0x7B);
    // The formula "C0*2" makes each sample twice the roller channel's value; sample 10 is
    // compared.
    EXPECT_FLOAT_EQ(chart().DataMatrix(10, chart().FindCh(0x7B)),
                    2 * chart().DataMatrix(10, chart().FindCh(CH_ROLLER)));
}

TEST_F(CalculatedChannelsTest, RemoveChannelTakesTheSelectionAndTheKeyAlong)
{
    w().Form_Load({});
    addRun(w(), kLambdaCorrection);
    w().show();
    // The name comes from the chart's global channel table, which is what the channel list shows.
    const QString name = chart().gch(chart().FindGch(kLambdaCorrection), chname).toString();
    const int row = listRow(w(), name);
    ASSERT_GE(row, 0);
    w().lstChannels->item(row, 0)->setCheckState(Qt::Checked);
    ASSERT_EQ(chart().SelKey(), kLambdaCorrection);

    w().menus.mnRemoveCh->trigger();
    chart().setTestsel(0);
    ASSERT_LT(chart().FindCh(kLambdaCorrection), 0);
    // Removal takes the channel's key character out of the test table, leaving "0123".
    EXPECT_EQ(w().tests.TextMatrix(1, 25), "0123");
    EXPECT_NE(chart().SelKey(), kLambdaCorrection);
    // Moving the mouse to the chart's centre refreshes the status bar's channel panel.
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
    // With this channel selected, one test must show its value. The other must show exactly
    // "<name>= N/A" and not a value from another channel.
    for (const auto &[test, shows] : {std::pair{1, true}, {0, false}}) {
        chart().setTestSelCUR(std::int16_t(test));
        emit chart().MouseMove(0, 0, chart().width() / 2, chart().height() / 2);
        const QString status = w().estado->text("channel");
        EXPECT_EQ(status == name + "= N/A", !shows) << status.toStdString();
    }
}

// An exit writes every calculated row's formula to the store, so a store
// written before "Corrected power" was mended holds the formula the program
// then shipped: it reads as the bundled one. Any other stored formula (or
// the old one with another unit or maximum) is the operator's and stays.
TEST_F(CalculatedChannelsTest, AFormulaTheProgramOnceShippedReadsAsTheBundledOne)
{
    // Only the exact triple of "C2*F", "HP" and " 2000" reads as "C2*F/745". Changing the unit,
    // the maximum or the formula keeps what was stored.
    const struct {
        const char *formula, *unit, *maximum;
        const char *read;
    } cases[] = {
        {"C2*F", "HP", " 2000", "C2*F/745"},
        {"C2*F", "HP", " 1500", "C2*F"},
        {"C2*F", "kW", " 2000", "C2*F"},
        {"C2*F/700", "HP", " 2000", "C2*F/700"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.formula) + " " + c.unit + c.maximum);
        QStringList messages;
        // The stored rows describe channel 0x74, marked calculated with "67", before the program
        // loads.
        const auto p = loadedWith({{"channels", "74_formula", c.formula},
                                   {"channels", "74_unit", c.unit},
                                   {"channels", "74_vmax", c.maximum},
                                   {"channels", "74_calculated", "67"}},
                                  messages);
        kv::mainwindow::frmMain &w = *p->window;
        KVView38 &chart = *w.oGraphs;
        kv::test::AddRecordedTest(chart, w.tests, "RUN1", 80);
        chart.setTestSelCUR(0);
        frmAddChannel &editor = openEditor(w);
        QTest::mouseClick(editor.cmdNew, Qt::LeftButton);
        // The "+" button offers channel 0x74 with its stored name.
        ASSERT_EQ(editor.cmbChannel->currentText(), "74-Corrected power");
        EXPECT_EQ(editor.txtFormula->text(), c.read);
        kv::test::SaveShot(editor, QStringLiteral("frmAddChannel_stored_") +
                                       QString::fromLatin1(c.formula).remove('*').remove('/') +
                                       c.unit + QString::fromLatin1(c.maximum).trimmed());
        QTest::mouseClick(editor.cmdAceptar, Qt::LeftButton);
        editor.close();
        // The test's channel computes with it.
        chart.setTestsel(0);
        const std::int16_t corrected = chart.FindCh(0x74);
        ASSERT_GE(corrected, 0);
        // The chart's channel carries the same formula that the editor showed.
        EXPECT_EQ(chart.Info(corrected, chformula).toString(), c.read);
    }
}

// A recalculable file whose calculated channel announces more samples than
// its block holds (the block never holds a calculated channel): opened,
// saved and opened again, with its samples, and nothing said but "saved".
TEST_F(CalculatedChannelsTest, AFileThatOpensStillOpensAfterItIsSaved)
{
    const float roller[] = {100, 200, 300, 400};
    QByteArray bytes = "korvalint-v3.8 date 14-dec-2026 (3.8.28.5)\r\n"
                       "version=3.8\r\n"
                       "recalculable=1\r\n"
                       "lenght=4\r\n"
                       "channels=0t\r\n"
                       "channel_info=0|Roller speed|rpm| 20000| 1| 50| 4|| 0|\r\n"
                       "\r\n"
                       "channel_info=t|Roller copy|rpm| 20000| 1| 50| 100|C0| 67|\r\n"
                       "\r\n#";
    // The four floats are appended as raw bytes right after the "#" that ends the text header.
    bytes.append(reinterpret_cast<const char *>(roller), sizeof roller); // little-endian host
    bytes.append(QByteArray(400, '\0'));
    const QString folder = QFileInfo(file).absolutePath() + "/";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    // The stored folder is the file's own folder.
    store("main", "path", folder);
    QStringList warnings;
    // Every warning is collected, so the test can require that none were shown.
    program.dialogs.setHandler([this, &warnings](const kv::common::Dialogs::Request &r) {
        if (r.kind == kv::common::Dialogs::Kind::Warning)
            warnings << r.text;
        kv::common::Dialogs::Reply reply;
        reply.button = QMessageBox::Yes;
        reply.accepted = true;
        reply.paths = {file};
        return reply;
    });
    w().Form_Load({});
    // The ASSERTs inside this lambda return only from the lambda. The calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE so that a failure stops the test.
    const auto expectOpened = [this](int tests) {
        ASSERT_EQ(chart().testcount(), tests);
        chart().setTestsel(0);
        const std::int16_t r = chart().FindCh(CH_ROLLER), copy = chart().FindCh(0x74);
        ASSERT_GE(r, 0);
        ASSERT_GE(copy, 0);
        // The first sample only starts the computation.
        for (int i = 0; i < 4; ++i) {
            // The roller holds 100, 200, 300 and 400. From the second sample on, the copy must
            // match it.
            EXPECT_FLOAT_EQ(chart().DataMatrix(i, r), 100.0f * float(i + 1)) << i;
            if (i > 0) {
                EXPECT_FLOAT_EQ(chart().DataMatrix(i, copy), chart().DataMatrix(i, r)) << i;
            }
        }
    };
    w().menus.mnAbrir->trigger();
    ASSERT_NO_FATAL_FAILURE(expectOpened(1));
    w().menus.mnGuardar->trigger();
    // After saving, the status comment must begin with language text 232.
    EXPECT_TRUE(w().estado->text("comment").startsWith(app().lang_text(232)))
        << w().estado->text("comment").toStdString();
    // Opening the file again adds a second test, so two tests are expected.
    w().menus.mnAbrir->trigger();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_NO_FATAL_FAILURE(expectOpened(2));
    w().resize(1200, 800);
    w().show();
    kv::test::SaveShot(w(), QStringLiteral("frmMain_reopened_after_save"));
}

} // namespace
