// The channel list in the main window: what it lists, ticks, the four
// presets of its pop-up and the channels the chart then draws.
#include "ChartUiFixture.h"

#include "mainapp/common/Twips.h"

#include "WindowShot.h"

namespace kv::chartui::test
{
namespace
{

class ChannelListTest : public ChartUiTest
{
protected:
    // The chart's automatic scale draws a live channel only while a shown
    // test holds it: one test holds them all.
    ChannelListTest()
    {
        deliver({48, 49, 50, 51, 60, 61, 65});
        loadTest("RUN1", {48, 49, 50, 51, 60, 61, 65});
        ui->LoadChannelListCtrl();
    }
};

TEST_F(ChannelListTest, ListsAvailableChannelsWithTheStoredTicks)
{
    for (int code : {48, 49, 50, 51, 65})
        EXPECT_TRUE(listed().contains(nameOf(code))) << code;
    for (int code : {60, 61, 66})
        EXPECT_FALSE(listed().contains(nameOf(code))) << "internal or not delivered: " << code;
    // A first start: only power and torque are ticked and drawn.
    EXPECT_EQ(ticked(), (QStringList{nameOf(50), nameOf(51)}));
    EXPECT_EQ(view(50), -1);
    ui->UpdateVisibleChannels();
    for (int code : {48, 49, 65, 60})
        EXPECT_EQ(visible(code), 0) << code;
    EXPECT_NE(visible(50), 0);
    EXPECT_NE(visible(51), 0);
    EXPECT_EQ(w().lstChannels->horizontalHeaderItem(0)->text(), "channel");
    EXPECT_EQ(w().lstChannels->item(0, 1)->text(), "48") << "the code in the hidden column";

    // Ticked but neither delivered nor in a test: not listed.
    view(66) = 1;
    ui->LoadChannelListCtrl();
    EXPECT_FALSE(listed().contains(nameOf(66)));
    EXPECT_EQ(listed().indexOf(nameOf(50)) + 1, listed().indexOf(nameOf(51))) << "table order";
}

TEST_F(ChannelListTest, InternalChannelsOnlyOnRequest)
{
    view(60) = 1;
    ui->UpdateVisibleChannels();
    EXPECT_EQ(visible(60), 0) << "internal channels are not drawn";
    emit w().lstChannels->customContextMenuRequested({});
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(w().menus.mnShowPIDchannels->isVisible());

    app().cfg.show_internal_channels = 1;
    ui->LoadChannelListCtrl();
    ui->UpdateVisibleChannels();
    EXPECT_TRUE(listed().contains(nameOf(60)));
    EXPECT_NE(visible(60), 0);
    emit w().lstChannels->customContextMenuRequested({});
    EXPECT_TRUE(w().menus.mnShowPIDchannels->isVisible());
}

TEST_F(ChannelListTest, TickingSelectsAndShowsTheScaleClearingMovesTheSelection)
{
    ui->UpdateVisibleChannels();
    chart().setGch(chart().FindGch(65), chscale_visible, 0);
    listItem(nameOf(65))->setCheckState(Qt::Checked);
    EXPECT_EQ(view(65), 1);
    EXPECT_EQ(chart().SelKey(), 65);
    EXPECT_EQ(scaleShown(65), 1);
    EXPECT_NE(visible(65), 0);

    listItem(nameOf(65))->setCheckState(Qt::Unchecked);
    EXPECT_EQ(view(65), 0);
    EXPECT_EQ(visible(65), 0);
    EXPECT_EQ(scaleShown(65), 1) << "clearing a tick keeps the scale";
    EXPECT_NE(chart().SelKey(), 65);
    EXPECT_NE(chart().gch(chart().SelCh(), chvisible).toInt(), 0) << "moved to a visible channel";
}

TEST_F(ChannelListTest, PresetsOfThePopUp)
{
    app().cfg.show_internal_channels = 1;
    ui->LoadChannelListCtrl();
    chart().setSelKey(50);
    const struct {
        QAction *entry;
        QList<int> ticked;
        int viewValue;
        int selected; // -1: as before
    } cases[] = {
        {w().menus.mnShowAll, {48, 49, 50, 51, 60, 61, 65}, 1, -1},
        // The walk selects each item; the last (65) is hidden, so the
        // selection moves on to the next visible channel, wrapping.
        {w().menus.mnShowHPTQ, {50, 51}, -1, 50},
        {w().menus.mnShowPIDchannels, {49, 60, 61}, -1, 49},
        {w().menus.mnHideAll, {}, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry->text().toStdString());
        const int before = chart().SelKey();
        pick = c.entry->text();
        emit w().lstChannels->customContextMenuRequested({});
        for (int code : {48, 49, 50, 51, 60, 61, 65}) {
            const bool on = c.ticked.contains(code);
            EXPECT_EQ(listItem(nameOf(code))->checkState() == Qt::Checked, on) << code;
            EXPECT_EQ(view(code), on ? c.viewValue : 0) << code;
            EXPECT_EQ(scaleShown(code), on ? 1 : 0) << code;
            EXPECT_EQ(visible(code) != 0, on) << code;
        }
        EXPECT_EQ(chart().SelKey(), c.selected < 0 ? before : c.selected);
    }
}

TEST_F(ChannelListTest, HideAllWalksTheWholeTableAndKeepsTheSelection)
{
    ui->UpdateVisibleChannels();
    chart().setSelKey(50);
    const std::int16_t before = chart().SelCh();
    w().menus.mnHideAll->trigger();
    EXPECT_EQ(chart().SelCh(), before);
    ui->NextVisibleChannel(1);
    EXPECT_EQ(chart().SelCh(), before) << "ch_count steps around the table";
}

TEST_F(ChannelListTest, NextVisibleChannelStepsOverHiddenChannels)
{
    ui->UpdateVisibleChannels(); // 50 and 51 drawn
    chart().setSelKey(50);
    ui->NextVisibleChannel(0);
    EXPECT_EQ(chart().SelKey(), 50) << "step 0 keeps a visible channel";
    ui->NextVisibleChannel(1);
    EXPECT_EQ(chart().SelKey(), 51);
    ui->NextVisibleChannel(1);
    EXPECT_EQ(chart().SelKey(), 50) << "wraps past the last row";
    chart().setSelKey(65);
    ui->NextVisibleChannel(0);
    EXPECT_EQ(chart().SelKey(), 50) << "step 0 moves on from a hidden channel";
}

// A name longer than the list's 2500 twips widens the column (the list
// scrolls across) instead of being cut.
TEST_F(ChannelListTest, ALongNameShowsWhole)
{
    const QString name = QStringLiteral("Lambda correction (Target=12.4)");
    // The list names a channel as the shown test recorded it.
    chart().setGch(chart().FindGch(65), chname, name);
    chart().setInfo(chart().FindCh(65), chname, name);
    ui->LoadChannelListCtrl();
    QTableWidget *list = w().lstChannels;
    ASSERT_TRUE(listed().contains(name));
    const QAbstractItemView *view = list; // the table's own hint, public on the view
    EXPECT_GE(list->columnWidth(0), view->sizeHintForColumn(0)) << "the longest name fits";
    EXPECT_GE(list->columnWidth(0), kv::common::toPixels(2500));
    w().resize(1200, 800);
    w().show();
    kv::test::SaveShot(*list, "channel-list-long-name");
}

TEST_F(ChannelListTest, DecimalsOfTheLiveTableReachLoadedTests)
{
    loadTest("RUN2", {65});
    chart().setGch(chart().FindGch(65), chdecs, 3);
    w().hooks.CopyChannelDecimals();
    for (std::int16_t t : {0, 1}) {
        chart().setTestsel(t);
        EXPECT_EQ(chart().Info(chart().FindCh(65), chdecs).toInt(), 3) << t;
    }
}

TEST_F(ChannelListTest, HooksOfTheProgramArePlugged)
{
    view(65) = 1;
    program.app.hooks.UpdateVisibleChannels();
    EXPECT_NE(visible(65), 0);
    w().hooks.LoadChannelListCtrl();
    EXPECT_TRUE(ticked().contains(nameOf(65)));

    // The controller's channel list names what it delivers: the list follows.
    EXPECT_FALSE(listed().contains(nameOf(66)));
    program.link.ProcessAvailableChannels("$B"); // code 66
    EXPECT_TRUE(listed().contains(nameOf(66)));
}

} // namespace
} // namespace kv::chartui::test
