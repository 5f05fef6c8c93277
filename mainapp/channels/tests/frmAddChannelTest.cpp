// The calculated channels editor on a loaded test.
#include "WindowFixture.h"

#include "mainapp/channels/frmAddChannel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kv::channels::test
{
namespace
{

// A four-channel test loaded as current test 0; grid row 1 is that test's row, with its name in
// column 1 and its channel string in column 25, one character per channel ("0123" for codes 48 to
// 51).
class AddChannelTest : public WindowTest
{
protected:
    void SetUp() override
    {
        load(kSmallTable);
        addTest({48, 49, 50, 51});
        chart.setTestSelCUR(0);
        grid[{1, 1}] = "TEST_001";
        grid[{1, 25}] = "0123";
    }
    void select(const QString &prefix)
    {
        // Combo entries read "<hex code>-<name>", so "30-" picks code 48 and "74-" code 116.
        const int at = w.cmbChannel->findText(prefix, Qt::MatchStartsWith);
        ASSERT_GE(at, 0) << prefix.toStdString();
        w.cmbChannel->setCurrentIndex(at);
    }
    frmAddChannel w{app, table};
};

TEST_F(AddChannelTest, OpensOnlyOnALoadedTestAndListsItsChannels)
{
    ASSERT_TRUE(w.showForTest());
    EXPECT_EQ(w.txtTest->text(), "TEST_001");
    EXPECT_EQ(w.cmbChannel->count(), 4);
    EXPECT_EQ(w.cmbChannel->itemText(0), "30-Roller");
    render(w, "frmAddChannel");

    // With the test gone, a new window has nothing to show, refuses to open and stays hidden.
    chart.RemoveTest(0);
    frmAddChannel other(app, table);
    EXPECT_FALSE(other.showForTest());
    EXPECT_FALSE(other.isVisible());
}

// The proposal is one past the highest code present from 116 up: 116 when none, 118 after 117, 125
// after 123 because 124 is skipped, and -1 once 255 is taken.
TEST_F(AddChannelTest, NewProposesTheNextFreeCodeFrom116)
{
    EXPECT_EQ(NextCalculatedCode(chart), 116);
    chart.AddCh(116, 0);
    chart.AddCh(117, 0);
    EXPECT_EQ(NextCalculatedCode(chart), 118);
    chart.AddCh(123, 0);
    EXPECT_EQ(NextCalculatedCode(chart), 125); // 124 is "|", never given
    chart.AddCh(212, 0);
    EXPECT_EQ(NextCalculatedCode(chart), 213);
    chart.AddCh(255, 0);
    EXPECT_EQ(NextCalculatedCode(chart), -1);

    ASSERT_TRUE(w.showForTest());
    QTest::mouseClick(w.cmdNew, Qt::LeftButton);
    // New with no free code gives only this warning.
    EXPECT_TRUE(warnings.contains("The test has no free channel code left for a new channel."));
}

TEST_F(AddChannelTest, ApplyAddsTheChannelOnceAndMarksTheTest)
{
    ASSERT_TRUE(w.showForTest());
    QTest::mouseClick(w.cmdNew, Qt::LeftButton);
    EXPECT_EQ(w.cmbChannel->currentText(), "74-Wheel power");
    // New selects code 116 from the table and fills the editor from that row.
    EXPECT_EQ(w.txtFormula->text(), "C2*2"); // the table row's fields
    w.txtName->setText("Double power");
    w.txtDecs->setText("3");
    w.txtFormula->clear();
    QTest::keyClicks(w.txtFormula, "C2*2,5");
    // A comma typed in the formula arrives as a decimal point.
    EXPECT_EQ(w.txtFormula->text(), "C2*2.5");
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    // The second Accept must not add the channel again: four channels plus one make five.
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    const std::int16_t idx = chart.FindCh(116);
    ASSERT_GE(idx, 0);
    EXPECT_EQ(chart.Test(TD_Channels).toInt(), 5);
    EXPECT_EQ(chart.Info(idx, chname).toString(), "Double power");
    EXPECT_EQ(chart.Info(idx, chdecs).toInt(), 3);
    EXPECT_EQ(chart.Info(idx, chcalculated).toInt(), 1);
    EXPECT_EQ(chart.Info(idx, chformula).toString(), "C2*2.5");
    // The new code 116 is appended to the grid's channel string as 't', and the hook marks column
    // 43.
    EXPECT_EQ((grid[{1, 25}]), "0123t");
    EXPECT_EQ((grid[{1, 43}]), "*");
    // One full refresh per Accept click.
    EXPECT_EQ(refreshes, (std::vector<bool>{true, true}));

    // An existing channel becomes calculated without being added again.
    select("31-");
    w.txtFormula->setText("C0*3");
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(chart.Test(TD_Channels).toInt(), 5);
    EXPECT_EQ(chart.Info(chart.FindCh(49), chcalculated).toInt(), 1);
    // Making code 49 calculated leaves its load factor at 1.
    EXPECT_EQ(chart.Info(chart.FindCh(49), chloadfactor).toFloat(), 1.0f);
}

// A pipe in any field would break the pipe-separated file, so Accept warns once and adds nothing.
TEST_F(AddChannelTest, TextsThatCannotTravelInAFileAreRefused)
{
    ASSERT_TRUE(w.showForTest());
    QTest::mouseClick(w.cmdNew, Qt::LeftButton);
    w.txtUnit->setText("a|b");
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(chart.FindCh(116), -1);
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(AddChannelTest, RemoveAsksAndNeverTakesTheFirstChannel)
{
    chart.AddCh(116, 0);
    grid[{1, 25}] = "0123t";
    ASSERT_TRUE(w.showForTest());
    QStringList asked;
    bool answer = false;
    w.ask = [&](const QString &q) {
        asked << q;
        return answer;
    };
    select("30-");
    // The first channel of the test is never offered for removal: no question is even asked.
    QTest::mouseClick(w.cmdRemove, Qt::LeftButton);
    EXPECT_TRUE(asked.isEmpty());
    select("74-");
    QTest::mouseClick(w.cmdRemove, Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0],
              "Are you sure to remove channel:\r\n'Wheel power'\r\n\r\nfrom test: \r\n'TEST_001'");
    // A "no" answer keeps the channel.
    EXPECT_GE(chart.FindCh(116), 0);
    answer = true;
    select("74-");
    QTest::mouseClick(w.cmdRemove, Qt::LeftButton);
    EXPECT_EQ(chart.FindCh(116), -1);
    // Removing code 116 takes 't' back out of the grid string, marks the row and leaves four
    // entries in the combo.
    EXPECT_EQ((grid[{1, 25}]), "0123");
    EXPECT_EQ((grid[{1, 43}]), "*");
    EXPECT_EQ(w.cmbChannel->count(), 4);
}

} // namespace
} // namespace kv::channels::test
