// The on-line channels window against the bench simulator: which channels
// it lists, the marks and values of the channels that arrive, the channel
// switch it sends, and the confirmation before the roller goes off.
#include "ControllerWinFixture.h"

#include "mainapp/controllerwin/frmOnLine.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace kv::controllerwin::test
{
namespace
{

using namespace kv::chart;

class OnLineTest : public ControllerWinTest
{
protected:
    void SetUp() override
    {
        // Rows: roller 48, engine 49, thermocouple 65, load cell 73, analog
        // 74 measured; power 50 and torque 51 calculated.
        const char *const names[] = {"Roller", "Engine", "Exhaust", "Load cell", "Analog 1",
                                     "Power", "Torque"};
        for (std::int16_t row = 0; row < app.channels.ch_count; ++row) {
            chart.setGch(row, chname, QString::fromLatin1(names[row]));
            chart.setGch(row, chavailable, row == 2 ? 0 : 2);
            chart.setGch(row, chcalculated, row >= 5 ? 1 : 0);
            chart.setGch(row, chdecs, row == 4 ? 2 : 0);
        }
    }

    frmOnLine *open()
    {
        auto *w = new frmOnLine(env());
        w->Timer1->stop(); // the test ticks it
        return w;
    }

    QStringList column(frmOnLine &w, int col)
    {
        QStringList out;
        for (int r = 0; r < w.grd->rowCount(); ++r)
            out << w.grd->item(r, col)->text();
        return out;
    }

    // The "F" set-up frames the simulator received: code, voltage, frequency.
    std::vector<std::vector<int>> channelSwitches()
    {
        std::vector<std::vector<int>> out;
        for (const auto &c : controller.sim().commands())
            if (c.command.kind == kv::benchsim::Command::Kind::AnalogSetup) {
                EXPECT_TRUE(c.command.checkOk);
                out.push_back({c.command.bytes[1], c.command.bytes[2], c.command.bytes[3]});
            }
        return out;
    }
};

TEST_F(OnLineTest, ListsMeasuredAvailableChannelsAndStreamsWhileOpen)
{
    connect();
    frmOnLine *w = open();
    EXPECT_EQ(column(*w, 0), (QStringList{"30", "31", "49", "4A"}));
    EXPECT_EQ(column(*w, 2), (QStringList{"Roller", "Engine", "Load cell", "Analog 1"}));
    EXPECT_TRUE(link.state.windows.frmOnLine_open);
    EXPECT_EQ(link.state.link.link_state, 4);
    controller.run(200);
    w->Timer1_Timer();
    EXPECT_TRUE(w->marked(0));
    EXPECT_TRUE(w->marked(2));
    EXPECT_EQ(w->grd->item(2, 3)->text(), "32000");
    EXPECT_EQ(w->grd->item(2, 4)->text(), QString::number(link.state.live.ch_value[73], 'f', 0));
    EXPECT_EQ(w->grd->item(3, 4)->text(),
              QString::number(link.state.live.ch_value[74], 'f', 2)) << "the channel's decimals";

    // Nothing new since the last tick: marks and values go.
    w->Timer1_Timer();
    EXPECT_FALSE(w->marked(0));
    EXPECT_EQ(w->grd->item(0, 3)->text(), "");
    EXPECT_EQ(w->grd->item(0, 4)->text(), "");
    finish(w);
    EXPECT_FALSE(link.state.windows.frmOnLine_open);
    EXPECT_EQ(link.state.link.link_state, 3);
    controller.run(40);
    EXPECT_EQ(letters(), "RS");
}

TEST_F(OnLineTest, StateClickSwitchesAChannelAndTheRollerOnlyWhenConfirmed)
{
    connect(5, 4);
    frmOnLine *w = open();
    link.state.live.ch_raw[48] = 100;
    link.state.live.ch_raw[73] = 32000;
    w->Timer1_Timer();
    ASSERT_TRUE(w->marked(0));
    ASSERT_TRUE(w->marked(2));
    ASSERT_FALSE(w->marked(1));

    w->grd_Click(2, 1); // load cell off
    w->grd_Click(1, 1); // engine on
    w->grd_Click(1, 2); // not the state column
    answer = QMessageBox::No;
    w->grd_Click(0, 1); // roller off, refused
    EXPECT_EQ(asked.size(), 1);
    answer = QMessageBox::Yes;
    w->grd_Click(0, 1);
    controller.run(40);
    EXPECT_EQ(channelSwitches(),
              (std::vector<std::vector<int>>{{73, 1, 0}, {49, 1, 1}, {48, 1, 0}}));
    EXPECT_EQ(asked.size(), 2);
    finish(w);
}

// A channel switched on or off changes the controller's list: the window
// asks for it again at once, and the answer is taken however recently the
// last list came.
TEST_F(OnLineTest, ASwitchAsksForTheChannelListAgain)
{
    connect(5, 4);
    frmOnLine *w = open();
    link.hooks.CargarCanales = [w] { w->CargarCanales(); };
    controller.run(40);
    link.state.link.chlist_lock = kv::platform::nowMs() + 60000;
    link.state.identity.device_channels = QStringLiteral("$01");
    forget();
    w->grd_Click(3, 1); // analog 1 on
    controller.run(200);
    EXPECT_EQ(channelSwitches(), (std::vector<std::vector<int>>{{74, 1, 1}}));
    EXPECT_EQ(letters(), "C");
    EXPECT_TRUE(link.state.identity.device_channels.contains(QLatin1Char('J')))
        << link.state.identity.device_channels.toStdString();
    EXPECT_EQ(w->grd->rowCount(), 5) << "the table follows the answer";
    finish(w);
}

TEST_F(OnLineTest, NothingIsSentWithoutTheLinkOrOnOtherFirmware)
{
    connect(5, 5);
    frmOnLine *w = open();
    w->grd_Click(2, 1);
    link.state.link.port_open = false;
    app.cfg.firmware_ver = 4;
    w->grd_Click(2, 1);
    controller.run(40);
    EXPECT_TRUE(channelSwitches().empty());
    EXPECT_TRUE(asked.isEmpty());
    link.state.link.port_open = true;
    finish(w);
}

TEST_F(OnLineTest, UpdateChannelsEmptiesTheTableAndAsksForTheList)
{
    connect();
    frmOnLine *w = open();
    link.hooks.CargarCanales = [w] { w->CargarCanales(); };
    link.state.link.chlist_lock = 12345;
    controller.run(40);
    forget();
    w->cmdChannels->click();
    EXPECT_EQ(w->grd->rowCount(), 0);
    EXPECT_EQ(link.state.link.chlist_lock, 0);
    controller.run(200);
    EXPECT_EQ(letters(), "C");
    // The controller's list marks the thermocouple available as well.
    EXPECT_EQ(w->grd->rowCount(), 5);
    finish(w);
}

} // namespace
} // namespace kv::controllerwin::test
