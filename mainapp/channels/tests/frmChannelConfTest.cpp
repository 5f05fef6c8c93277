// The channel settings window over a small table, driven with real keys.
#include "WindowFixture.h"

#include "mainapp/channels/frmChannelConf.h"

#include "BenchSimHarness.h"

#include "mainapp/widgets/tests/TextFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>

namespace kv::channels::test
{
namespace
{

// Two pipe-separated presets with ids 1 and 20; preset 20 is the one whose values and curve point
// (4.5 to 100) the preset test expects to be copied.
const QStringList kPresets{"1|(no preset)|0|1|5|0|u|5|2|",
                           "20|Throttle|0|.001|5|0|%|2.5|0|.5|0|4.5|100|"};

class ChannelConfTest : public WindowTest
{
protected:
    // The small table plus two rows makes nine; odd rows get available 1, even rows 0, and row 8
    // gets 2.
    void SetUp() override
    {
        QStringList rows = kSmallTable;
        rows << "4B|Analog 2|V|5|.1|.001|2||1|1|0|"
             << "C0|Supply|V|60|1|1|1||0|1|0|";
        load(rows, kPresets);
        for (int r = 0; r < app.channels.ch_count; ++r)
            chart.setGch(static_cast<std::int16_t>(r), chavailable, r == 8 ? 2 : r % 2);
    }
    // Opens the editor on a cell as a click does, types, and confirms with Tab.
    void edit(frmChannelConf &w, int row, int col, const QString &text)
    {
        // Making the cell current first and then clicking its centre is what opens the txtGrd1
        // editor over it; Tab commits the typed text.
        w.grd1->setCurrentCell(row, col);
        const QRect cell = w.grd1->visualRect(w.grd1->model()->index(row, col));
        QTest::mouseClick(w.grd1->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(w.txtGrd1->isVisible()) << row << " " << col;
        w.txtGrd1->selectAll();
        QTest::keyClicks(w.txtGrd1, text);
        QTest::keyClick(w.txtGrd1, Qt::Key_Tab);
    }
};

TEST_F(ChannelConfTest, ShowsTheTableAndFiltersRows)
{
    frmChannelConf w(app, table);
    render(w, "frmChannelConf");
    // Every title and cell whole, and no scrolling sideways.
    EXPECT_EQ(kv::widgets::test::CutColumns(*w.grd1), QStringList());
    EXPECT_TRUE(!w.grd1->horizontalScrollBar()->isVisible() ||
                w.frameGeometry().width() >= w.screen()->availableGeometry().width())
        << "scrolls only on a screen narrower than the table";
    EXPECT_EQ(w.grd1->rowCount(), 9);
    EXPECT_EQ(w.grd1->item(4, 0)->text(), "4A");
    EXPECT_EQ(w.grd1->item(4, 2)->text(), "Lambda");
    EXPECT_EQ(w.grd1->item(5, 1)->text(), "f(x)");
    EXPECT_EQ(w.grd1->item(7, 3)->text(), "(no preset)");
    // A row without a preset shows its preset cell in grey.
    EXPECT_EQ(w.grd1->item(4, 3)->foreground().color(), QColor(0x80, 0x80, 0x80)); // no preset
    // Column 10 is kept at zero width.
    EXPECT_EQ(w.grd1->columnWidth(10), 0);
    // Unchecked: the available rows, whatever their code.
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(w.grd1->isRowHidden(r), r % 2 == 0 && r != 8) << r;
    w.chkVerTodo->setChecked(true);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(w.grd1->isRowHidden(r), r == 8) << r;
    // The choice is stored with a leading space, " 1".
    EXPECT_EQ(app.store.read(kAppSettings, "frmChannelConf", "show_all_channels"), " 1");
    EXPECT_EQ(w.toolTipFor(4, 0), "Channel's code:4A");
    EXPECT_EQ(w.toolTipFor(7, 3), "1");
    EXPECT_EQ(w.toolTipFor(1, 1), "The channel is available");
}

TEST_F(ChannelConfTest, EditsGoIntoTheTableAndNamesIntoTheStore)
{
    app.lang.lang_ch_name[4] = "Lambda";
    frmChannelConf w(app, table);
    w.show();
    w.chkVerTodo->setChecked(true);
    edit(w, 4, 5, "7,5");
    EXPECT_EQ(item(4, chmaxv).toFloat(), 7.0f); // read as a number: stops at the comma
    edit(w, 4, 13, "300");
    // A filter of 300 is capped at 100, and the cell shows the capped value.
    EXPECT_EQ(item(4, chfilter).toInt(), 100);
    EXPECT_EQ(w.grd1->item(4, 13)->text(), "100");
    // Among these edits only one asks for a refresh, and it passes false.
    EXPECT_EQ(refreshes, std::vector<bool>{false});
    edit(w, 4, 2, "Lambda front");
    EXPECT_EQ(stored("4A_name"), "Lambda front");
    edit(w, 4, 2, "Lambda");
    EXPECT_EQ(stored("4A_name"), "<none>");
    edit(w, 4, 2, "");
    // An empty name shows the language's name again.
    EXPECT_EQ(w.grd1->item(4, 2)->text(), "Lambda");
    edit(w, 4, 4, "a|b");
    EXPECT_EQ(item(4, chunit).toString(), "u");
    // A unit with a pipe is refused: table and cell keep "u", with one warning.
    EXPECT_EQ(w.grd1->item(4, 4)->text(), "u");
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(ChannelConfTest, PresetChoiceCopiesItsValuesAndCurve)
{
    frmChannelConf w(app, table);
    w.show();
    w.chkVerTodo->setChecked(true);
    w.grd1->setCurrentCell(7, 3);
    const QRect cell = w.grd1->visualRect(w.grd1->model()->index(7, 3));
    QTest::mouseClick(w.grd1->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(w.cmbPreset->isVisible());
    EXPECT_TRUE(w.cmbPreset->isEnabled());
    EXPECT_EQ(w.cmbPreset->currentText(), "(no preset)");
    // Choosing the second entry applies preset 20 to row 7.
    w.cmbPreset->activated(1);
    EXPECT_EQ(item(7, chpreset).toInt(), 20);
    EXPECT_EQ(item(7, chunit).toString(), "%");
    EXPECT_EQ(item(7, chfactor).toFloat(), 0.001f);
    EXPECT_EQ(item(7, chuppb).toFloat(), 5.0f);
    EXPECT_EQ(item(7, chvoltage).toFloat(), 2.5f);
    EXPECT_EQ(item(7, chinterpolate).toInt(), 1);
    EXPECT_EQ(chart.VoltageArray(7, 1), 4.5f);
    EXPECT_EQ(chart.ValueArray(7, 1), 100.0f);
    EXPECT_EQ(w.grd1->item(7, 3)->text(), "Throttle");
    // The curve grid always shows 15 rows; the preset's two points reach the plot.
    EXPECT_EQ(w.grd2->rowCount(), 15);
    EXPECT_EQ(w.picCurva->plot().points.size(), 2u);
    render(w, "frmChannelConf_preset");
}

// On firmware 3 with the port open, the frequencies 600 and 300 are both forced to 50 with a
// single warning.
TEST_F(ChannelConfTest, OlderDevicesGetFiftyHertzAndClosingEndsTheRequest)
{
    chart.setGch(4, chfreq, 600);
    chart.setGch(7, chfreq, 300);
    app.cfg.firmware_ver = 3;
    table.hooks.port_open = [] { return true; };
    {
        frmChannelConf w(app, table);
        EXPECT_EQ(item(4, chfreq).toInt(), 50);
        EXPECT_EQ(item(7, chfreq).toInt(), 50);
        EXPECT_EQ(warnings.size(), 1);
        EXPECT_EQ(table.chlist_request, -1); // "C" sent on opening
        ASSERT_TRUE(table.ActualizaFreqs);
        w.reject();
        // Rejecting ends the channel list request and clears ActualizaFreqs.
        EXPECT_EQ(table.chlist_request, 0);
        EXPECT_FALSE(table.ActualizaFreqs);
    }
}

TEST_F(ChannelConfTest, AVoltageChoiceIsSentToTheController)
{
    kv::benchsim::Config config;
    // A simulated controller on pty 7 with four channels and no idle chatter, so only the bytes
    // the window sends are received.
    config.channels = "01JK";
    config.switches.idleChatter = false;
    auto sim = kv::test::BenchSimHarness::onPty(7, config);
    ASSERT_EQ(chart.PortOpen(7), 1);
    table.hooks.port_open = [] { return true; };
    app.cfg.firmware_ver = 5;
    // Widening column 11 makes the voltage cell wide enough to be clicked.
    app.store.write(kAppSettings, "frmChannelConf", "grd1_colwidth11", "600");
    frmChannelConf w(app, table);
    w.show();
    w.chkVerTodo->setChecked(true);
    sim->pump();
    // Whatever was sent on opening is dropped, so only the voltage command is checked.
    sim->sim().clearReceived();
    w.grd1->setCurrentCell(4, 11);
    const QRect cell = w.grd1->visualRect(w.grd1->model()->index(4, 11));
    QTest::mouseClick(w.grd1->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(w.cmbVolt->isVisible());
    w.cmbVolt->activated(0); // "2.5"
    sim->pump();
    // Four bytes, their XOR as the fifth, then a 'C'; the simulator records voltage code 1 for the
    // first choice, "2.5".
    EXPECT_EQ(sim->receivedBytes(), (kv::benchsim::Bytes{70, 74, 1, 5, 70 ^ 74 ^ 1 ^ 5, 'C'}));
    EXPECT_EQ(sim->sim().analogSetup('J').voltageCode, 1);
    EXPECT_EQ(w.grd1->item(4, 11)->text(), "2.5");
    EXPECT_FALSE(w.cmbVolt->isVisible());
}

TEST_F(ChannelConfTest, OkSavesTheTable)
{
    frmChannelConf w(app, table);
    chart.setGch(4, chgroup, 4);
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    // OK writes the group to the store as " 4", with a leading space.
    EXPECT_EQ(stored("4A_group"), " 4");
    EXPECT_EQ(w.result(), QDialog::Accepted);
}

} // namespace
} // namespace kv::channels::test
