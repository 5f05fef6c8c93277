// The gauge panel in its frame: opening and closing as a live view, the
// live values in the boxes, the option lists, adding and moving boxes, keys.
#include "GaugesFixture.h"

#include <QCheckBox>
#include <QTest>
#include <QTimer>

namespace kv::gaugewin::test
{
namespace
{

using kv::gauges::GaugeBase;

// Opening in the default "gauges" mode marks the window open, asks for the link state once, sets
// gauges_only and starts Timer1. Closing undoes each of these, asks for the link state again,
// posts text 155 as the status comment and releases the frame.
TEST_F(GaugesTest, OpeningStreamsAndClosingStops)
{
    QStringList comments;
    gw.env.hooks.StatusComment = [&](const QString &t) { comments << t; };
    MDIgauge *frame = gw.ShowGaugesWindow();
    EXPECT_EQ(frame->mode, "gauges");
    EXPECT_TRUE(link.state.windows.gauges_open);
    EXPECT_EQ(linkStateAsked, 1);
    EXPECT_TRUE(gw.env.shared.gauges_only);
    EXPECT_TRUE(panel().Timer1->isActive());
    snapshot(frame, "frame");

    closeFrame();
    EXPECT_FALSE(link.state.windows.gauges_open);
    EXPECT_EQ(linkStateAsked, 2);
    EXPECT_FALSE(link.state.run.test_running);
    EXPECT_EQ(comments, QStringList{app.lang_text(155)});
    EXPECT_EQ(gw.frame(), nullptr) << "the window is released";
}

TEST_F(GaugesTest, DisconnectedLinkIsNotAskedToStream)
{
    // With link_state 0 the window still opens, but SetLinkState is never called.
    link.state.link.link_state = 0;
    gw.ShowGaugesWindow();
    EXPECT_TRUE(link.state.windows.gauges_open);
    EXPECT_EQ(linkStateAsked, 0);
}

// One roller case holds the stored roller_mode, the roller rpm fed in, and the value expected in
// mode 0.
struct RollerCase {
    std::int32_t roller_mode;
    float rpm;
    float shown;
};

class RollerGauge : public GaugesTest, public ::testing::WithParamInterface<RollerCase>
{
};

// Mode 0 shows the rpm rounded half to even, so 2.5 gives 2, 3.5 gives 4 and 1000.4 gives 1000;
// mode 1 shows floor(rpm × SpeedPerRpm) and ignores `shown`.
TEST_P(RollerGauge, ShowsRpmRoundedOrSpeedCutDown)
{
    store("menu", "roller_mode", QString::number(GetParam().roller_mode));
    gw.ShowGaugesWindow();
    link.state.live.roller_rpm = GetParam().rpm;
    // A nonzero raw reading on channel 48 is set before the update, and the dial is expected to be
    // enabled.
    link.state.live.ch_raw[48] = 5;
    panel().UpdateGauges(false);
    const float perRpm = kv::common::SpeedPerRpm(app, app.cfg.roller_diameter);
    const float expected =
        GetParam().roller_mode ? std::floor(GetParam().rpm * perRpm) : GetParam().shown;
    EXPECT_FLOAT_EQ(panel().gauge[0]->value(), expected);
    EXPECT_TRUE(panel().gauge[0]->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Modes, RollerGauge,
                         ::testing::Values(RollerCase{0, 2.5f, 2}, RollerCase{0, 3.5f, 4},
                                           RollerCase{0, 1000.4f, 1000}, RollerCase{1, 0.5f, 0},
                                           RollerCase{1, 1234.0f, 0}));

// UpdateGauges(false) refreshes only the dials; UpdateGauges(true) also fills the number boxes,
// whose sources depend on device_model.
TEST_F(GaugesTest, BoxesFollowTheLiveArrays)
{
    app.cfg.device_model = 3;
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    auto &live = link.state.live;
    live.ch_value[49] = 6500;
    live.ch_raw[49] = 1;
    live.ch_value[60] = 7000;
    live.ch_raw[48] = 1;
    live.ch_value[50] = 88;
    live.ch_raw[50] = -1; // power counts as present with the roller
    live.load_cell_torque = 12.5f;
    live.ch_value[73] = 3;
    live.ch_raw[73] = 0;

    p.UpdateGauges(false);
    EXPECT_FLOAT_EQ(p.gauge[1]->value(), 6500);
    EXPECT_FALSE(p.gauge[1]->line2Visible()) << "model 3 has no target needle";
    EXPECT_FLOAT_EQ(p.number[0]->value(), 0) << "dials only";

    p.UpdateGauges(true);
    EXPECT_FLOAT_EQ(p.number[0]->value(), 88);
    EXPECT_TRUE(p.number[0]->Enabled());
    // On model 3 the third number box shows load_cell_torque: red (255) while ch_raw[73] is 0, and
    // 0x6000 once it reads 7.
    EXPECT_FLOAT_EQ(p.number[2]->value(), 12.5f) << "load cell torque on model 3";
    EXPECT_EQ(p.number[2]->ForeColor(), 255u) << "red while the cell reads 0";
    live.ch_raw[73] = 7;
    p.UpdateGauges(true);
    EXPECT_EQ(p.number[2]->ForeColor(), 0x6000u);

    // Model 4 shows the target needle, and ch_raw[48] of -1 leaves no roller, so the power box is
    // disabled.
    app.cfg.device_model = 4;
    live.ch_raw[48] = -1;
    p.UpdateGauges(true);
    EXPECT_TRUE(p.gauge[1]->line2Visible());
    EXPECT_FALSE(p.number[0]->Enabled()) << "no roller, no power";
    app.cfg.device_model = 1;
    p.UpdateGauges(true);
    EXPECT_FLOAT_EQ(p.number[2]->value(), 3) << "model 1 shows the channel";
    snapshot(&p, "panel");
}

TEST_F(GaugesTest, ProgramSetOptionsAreNotTakenAsTheOperatorsChoice)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    // UpdateCombosAndMaxs sets the options without storing them, so roller_mode and 31_factor stay
    // unset while the engine gauge shows option 3.
    p.UpdateCombosAndMaxs();
    EXPECT_EQ(stored("menu", "roller_mode"), "");
    EXPECT_EQ(stored("channels", "31_factor"), "");
    EXPECT_EQ(p.gauge[1]->opcion(), 3);

    // The operator picks "/3" on the engine gauge and RPM on the roller.
    p.gauge[1]->setOpcion(1);
    // Only the operator's picks are stored, in the leading-space number form: factor 1/3 as "
    // .3333" and roller mode as " 0". In RPM mode the dial's max is max_roller.
    p.gauge[0]->setOpcion(0);
    EXPECT_FLOAT_EQ(chart.gch(1, kv::chart::chfactor).toFloat(), 0.3333f);
    EXPECT_EQ(stored("channels", "31_factor"), " .3333");
    EXPECT_EQ(stored("menu", "roller_mode"), " 0");
    EXPECT_EQ(p.gauge[0]->unit(), "RPM");
    EXPECT_FLOAT_EQ(p.gauge[0]->Max(), float(app.cfg.max_roller));

    reopen();
    EXPECT_EQ(panel().gauge[1]->opcion(), 1) << "/3 again after reopening";
    EXPECT_EQ(panel().roller_mode, 0);
}

TEST_F(GaugesTest, RollerDialInSpeedModeNamesTheSpeedItShows)
{
    // An engine dyno labels its speeds "RPM"; the dial still shows km/h.
    for (int miles : {0, 1}) {
        // With vehicle_dyno 0 and roller mode 1, UpdateUnits runs before reopening so the panel
        // reads the new speed unit: 0 gives KMH and 1 gives MPH.
        app.cfg.vehicle_dyno = 0;
        app.cfg.unit_speed = std::int16_t(miles);
        kv::common::UpdateUnits(app);
        store("menu", "roller_mode", "1");
        reopen();
        SCOPED_TRACE(miles);
        EXPECT_EQ(panel().gauge[0]->unit(), miles ? "MPH" : "KMH");
        EXPECT_TRUE(panel().gauge[0]->unitText().startsWith(miles ? "MPH" : "KMH"))
            << panel().gauge[0]->unitText().toStdString();
    }
}

// AddBox first shows a hidden member of the kind, placed 20 pixels right and down from the
// selected box or, with none selected, from the kind's first member. When no member is hidden, it
// appends a copy of the first member.
TEST_F(GaugesTest, AddingReusesHiddenBoxesAndDroppingSnapsToTheGrid)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    p.termo[1]->hide(); // "Remove Box"
    GaugeBase *t = p.AddBox(BoxKind::termo);
    EXPECT_EQ(t, p.termo[1]) << "the hidden member comes back";
    EXPECT_EQ(p.selected_box, p.termo[0]) << "nothing selected: the kind's first member";
    EXPECT_EQ(t->pos(), p.termo[0]->pos() + QPoint(20, 20));
    EXPECT_TRUE(t->isVisible());
    GaugeBase *t3 = p.AddBox(BoxKind::termo);
    EXPECT_EQ(p.termo.size(), 3);
    EXPECT_EQ(t3, p.termo[2]);
    EXPECT_EQ(t3->Key(), p.termo[0]->Key()) << "a copy of the first member";

    p.selected_box = t3;
    // With grab_x 100 taken off the drop point, each left edge snaps to a multiple of 600 twips:
    // 450 and 750 give 600, 1050 gives 1200 and -150 gives 0, while the top stays 300.
    const std::pair<int, int> drops[] = {{450, 600}, {750, 600}, {1050, 1200}, {-150, 0}};
    for (auto [x, left] : drops) {
        p.grab_x = 100;
        p.DropAt(x + 100, 300);
        EXPECT_EQ(t3->x() * 15, left) << x;
        EXPECT_EQ(t3->y() * 15, 300);
    }
}

TEST_F(GaugesTest, InterchangeSwitchesTheEngineBoxes)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    // simulate_rpm 1 gives gauge[1] key 5 with no caption, and 0 restores key 1 with its caption
    // from the live table.
    app.cfg.simulate_rpm = 1;
    p.Interchange_RPM_Controls();
    EXPECT_EQ(p.gauge[1]->Key(), "5");
    EXPECT_EQ(p.gauge[1]->Caption(), "") << "code 53 is not in the live table";
    app.cfg.simulate_rpm = 0;
    p.Interchange_RPM_Controls();
    EXPECT_EQ(p.gauge[1]->Key(), "1");
    EXPECT_EQ(p.gauge[1]->Caption(), "Engine RPM");
}

// Every key press passes through BrakeKeyControl; F5 reports button 0, and Esc sets gauges_only
// and closes the frame.
TEST_F(GaugesTest, EscClosesF5PressesStartAndEveryKeyDrivesTheBrake)
{
    QList<int> pressed, brake;
    gw.env.hooks.ButtonPressed = [&](int s) { pressed << s; };
    gw.env.hooks.VirtualKeyCode = [](const QKeyEvent &e) { return e.key() & 0xFF; };
    gw.env.hooks.BrakeKeyControl = [&](int &k) { brake << k; };
    gw.ShowGaugesWindow();
    QTest::keyClick(&panel(), Qt::Key_F5);
    EXPECT_EQ(pressed, QList<int>{0});
    EXPECT_EQ(brake.size(), 1);
    gw.env.shared.gauges_only = false;
    QTest::keyClick(&panel(), Qt::Key_Escape);
    EXPECT_TRUE(gw.env.shared.gauges_only);
    EXPECT_EQ(brake.size(), 2);
    EXPECT_FALSE(link.state.windows.gauges_open) << "the frame closed";
}

// The "running" mode starts a test and hides chkKeepVisible, and closing it while the test runs
// presses button 0.
TEST_F(GaugesTest, ClosingTheRunningViewDuringATestAsksToEndIt)
{
    QList<int> pressed;
    gw.env.hooks.ButtonPressed = [&](int s) { pressed << s; };
    gw.ShowGaugesWindow(QStringLiteral("running"));
    EXPECT_TRUE(link.state.run.test_running);
    EXPECT_TRUE(panel().chkKeepVisible->isHidden());
    gw.CloseGaugesWindow();
    EXPECT_EQ(pressed, QList<int>{0});
}

// A click stores keep_gauges in the configuration and also as "1" under main/keep_gauges_window.
TEST_F(GaugesTest, KeepVisibleIsStoredOnClick)
{
    gw.ShowGaugesWindow();
    QCheckBox *keep = panel().chkKeepVisible;
    ASSERT_TRUE(keep->isVisible());
    keep->click();
    EXPECT_EQ(app.cfg.keep_gauges, 1);
    EXPECT_EQ(stored("main", "keep_gauges_window"), "1");
}

} // namespace
} // namespace kv::gaugewin::test
