// The throttle set-up against the bench simulator: what opening, the
// option buttons, the arrow keys and the self tune send, how a tune ends,
// and that the throttle is shut whenever a tune ends.
#include "ControllerWinFixture.h"

#include "mainapp/controllerwin/frmThrottle.h"

#include "chartcontrol/link/LinkTypes.h"

#include "SliderHand.h"
#include "WindowShot.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace kv::controllerwin::test
{
namespace
{

using namespace kv::chart;
constexpr int kSensor = 79; // "O-Analog  6"

// The controller's raw value of a throttle percentage (100 / 255 a count).
int thr(float percent)
{
    // 255 counts are 100 %: the nearest whole count.
    return static_cast<int>(std::nearbyint(double(percent) * 255.0 / 100.0));
}

class ThrottleTest : public ControllerWinTest
{
protected:
    void SetUp() override
    {
        // The sensor input in volts from the controller's millivolts.
        const auto row = static_cast<std::int16_t>(app.channels.ch_count);
        chart.setGch(row, chkey, kSensor);
        chart.setGch(row, chfactor, 0.001f);
        chart.setGch(row, chmaxv, 100000.0f);
        app.channels.ch_count = static_cast<std::int16_t>(row + 1);
        app.cfg.analog_filter = 0;
        chart.Process(-1, -1);
        connect();
    }

    // `settle`: the controller's parameter frame, asked at opening, has
    // arrived and shows before the test goes on.
    frmThrottle *open(bool settle = true)
    {
        auto *w = new frmThrottle(env());
        w->tmrTune->stop(); // the test ticks it
        if (settle) {
            controller.run(100);
            forget();
        }
        return w;
    }

    // Ticks until the tune ends (at most `limit` ticks); the controller
    // runs 50 ms per tick when `live`.
    int tuneToEnd(frmThrottle &w, bool live, int limit = 2000)
    {
        int ticks = 0;
        while (w.tuneState() != 0 && ticks < limit) {
            if (live)
                controller.run(60);
            w.tmrTune_Timer();
            ++ticks;
        }
        return ticks;
    }
};

TEST_F(ThrottleTest, OpeningShowsStoredValuesAndOnlyAsksForTheFrame)
{
    link.SetParamLocal(CTRL_THR1_MIN, 12.5f);
    link.SetParamLocal(CTRL_THR1_MAX, 87.25f);
    link.SetParamLocal(CTRL_THR2_MIN, 3);
    link.SetParamLocal(CTRL_THR2_MAX, kv::devicelink::kNoValue);
    link.SetParamLocal(CTRL_THR1, 40);
    link.SetParamLocal(CTRL_THR1_OPR, 200);
    frmThrottle *w = open(false);
    EXPECT_EQ(w->txtTHR1min->text(), "12.5");
    EXPECT_EQ(w->txtTHR1max->text(), "87.3");
    EXPECT_EQ(w->txtTHR2min->text(), "3.0");
    EXPECT_EQ(w->txtTHR2max->text(), "") << "absent shows empty";
    EXPECT_EQ(w->txtThr1_opr->text(), "200.0");
    EXPECT_EQ(w->vThrottle->value(), 40);
    EXPECT_EQ(w->lblTHR->text(), "40%");
    EXPECT_EQ(w->cmbInputChannel->currentText(), "O-Analog  6");
    controller.run(100);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(letters(), "&R") << "the frame, and the inputs streamed";
    EXPECT_TRUE(link.state.windows.frmThrottle_open);
    EXPECT_EQ(link.state.link.link_state, 4) << "the sensor's voltage streams while open";

    // A broadcast shows in the window; a throttle above 100 is stored as 100.
    link.SendParamValue(CTRL_THR1, 150);
    EXPECT_EQ(w->vThrottle->value(), 100);
    EXPECT_EQ(link.ReadParam(CTRL_THR1), 100.0f);
    w->close();
    EXPECT_FALSE(link.state.windows.frmThrottle_open);
    finish(w);
}

// The slider, 100 at the top, moves the way its arrows, its trough, the
// wheel and the keys point, by its steps (the trough 20): up raises, on the
// wire as in the window.
TEST_F(ThrottleTest, TheSliderMovesTheWayItsArrowsTroughWheelAndKeysPoint)
{
    using kv::test::SliderMove;
    frmThrottle *w = open();
    w->show();
    const int notch = QApplication::wheelScrollLines();
    const struct {
        SliderMove move;
        int to;
    } cases[] = {{SliderMove::ArrowUp, 41},          {SliderMove::ArrowDown, 39},
                 {SliderMove::TroughAbove, 60},      {SliderMove::TroughBelow, 20},
                 {SliderMove::WheelUp, 40 + notch},  {SliderMove::WheelDown, 40 - notch},
                 {SliderMove::KeyUp, 41},            {SliderMove::KeyDown, 39}};
    for (const auto &c : cases) {
        SCOPED_TRACE(kv::test::SliderMoveName(c.move));
        w->vThrottle->setValue(40);
        controller.run(40);
        forget();
        const int top = kv::test::SliderPart(*w->vThrottle, QStyle::SC_ScrollBarSlider).top();
        kv::test::MoveSlider(*w->vThrottle, c.move);
        controller.run(40);
        EXPECT_EQ(w->vThrottle->value(), c.to);
        EXPECT_EQ(w->lblTHR->text(), QString::number(c.to) + "%");
        EXPECT_EQ(writes(), (std::vector<Write>{{CTRL_THR1, thr(float(c.to))}}));
        const int moved = kv::test::SliderPart(*w->vThrottle, QStyle::SC_ScrollBarSlider).top();
        EXPECT_EQ(moved < top, kv::test::PointsUp(c.move)) << "the thumb goes the same way";
    }
    w->vThrottle->setValue(80);
    kv::test::SaveShot(*w, "throttle-slider-at-80");
    finish(w);
}

TEST_F(ThrottleTest, ArrowsStepTheLimitsAndTheOptionsMoveTheThrottle)
{
    frmThrottle *w = open();
    w->show();
    w->txtTHR1min->setText("0.2");
    QTest::keyClick(w->txtTHR1min, Qt::Key_Down);
    EXPECT_EQ(w->txtTHR1min->text(), "0.0");
    QTest::keyClick(w->txtTHR1min, Qt::Key_Down);
    EXPECT_EQ(w->txtTHR1min->text(), "0.0");
    // 90.4 % lies between two counts: the nearer one, 231, is 90.6 %.
    w->txtTHR1max->setText("90.0");
    QTest::keyClick(w->txtTHR1max, Qt::Key_Up);
    EXPECT_EQ(w->txtTHR1max->text(), "90.6");
    w->optThrottle[2]->click();
    EXPECT_FALSE(w->vThrottle->isEnabled());
    w->optThrottle[0]->click();
    EXPECT_TRUE(w->vThrottle->isEnabled());
    w->vThrottle->setValue(30);
    controller.run(40);
    EXPECT_EQ(writes(), (std::vector<Write>{{CTRL_THR1_MIN, 0},
                                            {CTRL_THR1_MIN, 0},
                                            {CTRL_THR1_MAX, thr(90.6f)},
                                            {CTRL_THR1, 0},
                                            {CTRL_THR1, thr(100)},
                                            {CTRL_THR1, thr(30)}}));
    finish(w);
}

// A typed or stepped limit beyond what its key holds goes out as the key's
// end, and the box shows that end.
TEST_F(ThrottleTest, LimitsStayWithinWhatTheirKeysHold)
{
    frmThrottle *w = open();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    const struct {
        QLineEdit *frmThrottle::*box;
        const char *typed;
        int key, raw;
        const char *shown;
    } cases[] = {
        {&frmThrottle::txtTHR1max, "150", CTRL_THR1_MAX, thr(100), "100.0"},
        {&frmThrottle::txtTHR1min, "-5", CTRL_THR1_MIN, 0, "0.0"},
        {&frmThrottle::txtThr1_opr, "300", CTRL_THR1_OPR, 255, "255.0"},
        {&frmThrottle::txtThr1_clr, "-1", CTRL_THR1_CLR, 0, "0.0"},
    };
    for (const auto &c : cases) {
        QLineEdit *box = w->*c.box;
        box->setFocus();
        box->clear();
        controller.run(40); // what leaving the last box sent
        forget();
        QTest::keyClicks(box, c.typed);
        QTest::keyClick(box, Qt::Key_Return); // moves on, as Tab does
        QTRY_VERIFY(!box->hasFocus());
        controller.run(40);
        EXPECT_EQ(writes(), (std::vector<Write>{{c.key, c.raw}})) << c.typed;
        EXPECT_EQ(box->text(), c.shown) << c.typed;
    }
    controller.run(40);
    forget();
    QTest::keyClick(w->txtTHR1max, Qt::Key_Up);
    controller.run(40);
    EXPECT_EQ(writes(), (std::vector<Write>{{CTRL_THR1_MAX, thr(100)}}))
        << "the arrow stops at 100 %";
    EXPECT_EQ(w->txtTHR1max->text(), "100.0");
    kv::test::SaveShot(*w, QStringLiteral("frmThrottle-held-limits"));
    finish(w);
}

TEST_F(ThrottleTest, SteadySensorStillEndsTheTuneAndTheThrottleIsShut)
{
    frmThrottle *w = open();
    link.state.live.ch_value[kSensor] = 2.0f;
    w->CmdSelfTune->click();
    EXPECT_EQ(w->CmdSelfTune->text(), "Stop");
    EXPECT_EQ(link.state.link.link_state, 4);
    // The tune starts at 30 %, between two counts: 76 counts show as 29.8.
    EXPECT_EQ(w->txtTHR1min->text(), "29.8");
    tuneToEnd(*w, false);
    EXPECT_EQ(w->tuneState(), 0);
    // 22.8 % and 57.2 %, as the nearest counts: 58 and 146.
    EXPECT_EQ(w->txtTHR1min->text(), "22.7");
    EXPECT_EQ(w->txtTHR1max->text(), "57.3");
    EXPECT_EQ(w->lblVolt->text(), "-");
    for (int i = 0; i < 5; ++i)
        w->tmrTune_Timer();
    EXPECT_EQ(w->lblVolt->text(), "-") << "the timer goes on and leaves it";
    EXPECT_EQ(w->CmdSelfTune->text(), "Start Self-Tune");
    EXPECT_TRUE(w->optThrottle[0]->isChecked());
    EXPECT_EQ(link.state.link.link_state, 4) << "the open window keeps the stream";
    controller.run(40);
    EXPECT_EQ(writesOf(CTRL_THR1_MIN).back(), thr(22.8f));
    EXPECT_EQ(writesOf(CTRL_THR1_MAX).back(), thr(57.2f));
    EXPECT_EQ(writesOf(CTRL_THR1), (std::vector<int>{0, 0, thr(100), 0}))
        << "each limit's tune shuts the throttle, the maximum's opens it, the end shuts it";
    EXPECT_EQ(writes().back(), (Write{CTRL_THR1, 0}));
    EXPECT_EQ(letters(), "") << "the stream neither starts nor stops with the tune";
    link.state.live.ch_value[kSensor] = 2.0f; // the sensor holds still
    w->CmdSelfTune->click();
    w->tmrTune_Timer();
    EXPECT_EQ(w->lblVolt->text(), "2.00") << "the next tune shows the voltage again";
    finish(w);
}

TEST_F(ThrottleTest, TuneFindsTheStopsOfTheSimulatedThrottle)
{
    frmThrottle *w = open();
    controller.run(100);
    w->CmdSelfTune->click();
    const int ticks = tuneToEnd(*w, true);
    controller.run(40);
    EXPECT_EQ(w->tuneState(), 0) << "after " << ticks << " ticks";
    const double min = w->txtTHR1min->text().toDouble();
    const double max = w->txtTHR1max->text().toDouble();
    // The plate's stops are at 12 % and 88 %; each limit overshoots by the
    // ticks the sensor needs to read steady.
    EXPECT_GT(min, 7.0);
    EXPECT_LT(min, 12.0);
    EXPECT_GT(max, 88.0);
    EXPECT_LT(max, 93.0);
    EXPECT_EQ(controller.sim().params().value(CTRL_THR1), 0.0);
    EXPECT_TRUE(controller.sim().streaming()) << "the open window shows the sensor";
    finish(w);
}

TEST_F(ThrottleTest, ClosingOrStoppingMidTuneShutsTheThrottleAndKeepsTheLimits)
{
    frmThrottle *w = open();
    w->CmdSelfTune->click();
    w->CmdSelfTune->click(); // "Stop" at once
    EXPECT_EQ(w->tuneState(), 0);
    EXPECT_EQ(w->txtTHR1min->text(), "29.8") << "the limit reached stays";
    controller.run(40);
    EXPECT_EQ(writes().back(), (Write{CTRL_THR1, 0}));

    link.state.live.ch_value[kSensor] = 1.0f;
    w->CmdSelfTune->click();
    for (int i = 0; i < 60 && w->tuneState() != 2; ++i)
        w->tmrTune_Timer();
    ASSERT_EQ(w->tuneState(), 2);
    controller.run(40);
    forget();
    QTest::keyClick(w, Qt::Key_Escape);
    controller.run(40);
    EXPECT_EQ(writes(), (std::vector<Write>{{CTRL_THR1, 0}}));
    EXPECT_FALSE(link.state.windows.frmThrottle_open);
    EXPECT_EQ(link.state.link.link_state, 3);
    finish(w);
}

} // namespace
} // namespace kv::controllerwin::test
