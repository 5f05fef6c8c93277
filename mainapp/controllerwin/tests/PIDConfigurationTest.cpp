// The advanced configuration window: its rows, in-place edits and console
// display choices as parameter writes the simulator receives, and the
// one-second rebuild after parameter changes.
#include "ControllerWinFixture.h"

#include "mainapp/controllerwin/frmPIDConfiguration.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace kv::controllerwin::test
{
namespace
{

using namespace kv::chart;

class PIDConfigurationTest : public ControllerWinTest
{
protected:
    // Channel 2 is made unavailable and rows 5 and up calculated. This leaves roller, engine, load
    // cell and analog as the display choices behind the five combo entries. The table is set up
    // before connect.
    void SetUp() override
    {
        chart.setGch(1, chname, QStringLiteral("Engine"));
        for (std::int16_t row = 0; row < app.channels.ch_count; ++row) {
            chart.setGch(row, chavailable, row == 2 ? 0 : 2);
            chart.setGch(row, chcalculated, row >= 5 ? 1 : 0);
        }
        connect();
    }

    int rowOf(frmPIDConfiguration &w, const QString &key)
    {
        for (int r = 0; r < w.grd->rowCount(); ++r)
            if (w.grd->item(r, 0)->text() == key)
                return r;
        // −1 means no row carries that key, which the test uses to check that an unnamed key has
        // no row.
        return -1;
    }
};

TEST_F(PIDConfigurationTest, RowsForNamedKeysWithTheProgramsValues)
{
    link.SetParamLocal(CTRL_RAMP_RATE, 12.5f);
    link.SetParamLocal(CTRL_BRAKE, kv::devicelink::kNoValue);
    auto *w = new frmPIDConfiguration(env());
    EXPECT_TRUE(link.state.windows.frmPIDConfiguration_open);
    EXPECT_EQ(rowOf(*w, "CB"), -1) << "the road table transfer has no name";
    const int ramp = rowOf(*w, "C1");
    ASSERT_GE(ramp, 0);
    EXPECT_EQ(w->grd->item(ramp, 1)->text(), "Ramp Rate");
    EXPECT_EQ(w->grd->item(ramp, 2)->text(), "12.5");
    EXPECT_EQ(w->grd->item(rowOf(*w, "FD"), 2)->text(), "0") << "Config CRC has no value";
    EXPECT_EQ(w->grd->item(rowOf(*w, "C2"), 2)->text(), "") << "absent shows empty";
    EXPECT_EQ(w->grd->item(ramp, 1)->background().color(), QColor(0xE0, 0xE0, 0xE0));
    controller.run(40);
    // Opening sends only "&" and writes no parameter, so the rows show values the program already
    // holds.
    EXPECT_EQ(letters(), "&");
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(w->cmbDisplay[2]->itemText(0), "SYSTEM RPM");
    EXPECT_EQ(w->cmbDisplay[2]->count(), 5) << "roller, engine, load cell, analog";
    // No entry is selected in the display combo on opening.
    EXPECT_EQ(w->cmbDisplay[2]->currentIndex(), -1);
    finish(w);
    EXPECT_FALSE(link.state.windows.frmPIDConfiguration_open);
}

TEST_F(PIDConfigurationTest, EditingAValueSendsItAndTheRowFollowsWithinASecond)
{
    auto *w = new frmPIDConfiguration(env());
    // The window is shown so that the in-place editor's isVisible reflects real visibility.
    w->show();
    // The simulator is run and its log cleared before editing, so the only write checked is the
    // edit's.
    controller.run(100); // the controller's frame first
    forget();
    const int ramp = rowOf(*w, "C1");
    w->grd->setCurrentCell(ramp, 2);
    ASSERT_TRUE(w->txtGrd->isVisible());
    QTest::keyClicks(w->txtGrd, "5");
    QTest::keyClick(w->txtGrd, Qt::Key_Tab);
    controller.run(40);
    EXPECT_EQ(writes(), (std::vector<Write>{{CTRL_RAMP_RATE, 10}})) << "half a unit a count";
    EXPECT_TRUE(w->tmrUpdate->isActive()) << "the broadcast arms the rebuild";
    // Calling BuildGrid directly stands in for the timer tick. It both shows the new value and
    // stops the timer.
    w->BuildGrid(); // the timer's tick
    EXPECT_EQ(w->grd->item(ramp, 2)->text(), "5");
    EXPECT_FALSE(w->tmrUpdate->isActive());

    // The description is not editable.
    w->grd->setCurrentCell(ramp, 1);
    EXPECT_FALSE(w->txtGrd->isVisible());
    finish(w);
}

TEST_F(PIDConfigurationTest, ConsoleDisplayChoicesAndTheVersionRequest)
{
    auto *w = new frmPIDConfiguration(env());
    controller.run(100);
    forget();
    // Choosing engine (key 49) for display 2 writes 49 × 256 + 2 = 12546. Choosing "SYSTEM RPM" at
    // index 0 writes 0 × 256 + 2 = 2.
    w->cmbDisplay[2]->setCurrentIndex(2); // engine, key 49
    w->cmbDisplay_Click(2);
    w->cmbDisplay[2]->setCurrentIndex(0);
    w->cmbDisplay_Click(2);
    link.state.identity.fw_version_text = QStringLiteral("old");
    forget();
    // The version request sends "SV" and arms the timer that shows the answer.
    w->cmdVersion->click();
    controller.run(40);
    EXPECT_EQ(writesOf(CTRL_CONSOLE), (std::vector<int>{12546, 2}));
    EXPECT_NE(letters().find("SV"), std::string::npos);
    EXPECT_TRUE(w->tmr_FWversion->isActive());
    controller.run(200);
    const QString version = link.state.identity.fw_version_text;
    EXPECT_FALSE(version.isEmpty()) << "the controller answered";
    // The manual tick stops the timer, shows the controller's version as the only dialog text, and
    // clears it from the identity.
    w->ShowFWVersion(); // the timer's tick
    EXPECT_FALSE(w->tmr_FWversion->isActive());
    EXPECT_EQ(asked, QStringList{version});
    EXPECT_TRUE(link.state.identity.fw_version_text.isEmpty());
    finish(w);
}

} // namespace
} // namespace kv::controllerwin::test
