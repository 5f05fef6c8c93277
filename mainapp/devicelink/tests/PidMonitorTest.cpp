// The PID monitor window offscreen: its life cycle, boxes, traces, export,
// firmware label and full-scale input, against the bench simulator.
#include "PidMonitorFixture.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/devicelink/TracePicture.h"

#include "gaugecontrols/number.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include <cmath>

namespace kv::devicelink::test
{
namespace
{

using namespace kv::chart;

// Tests of the PID monitor window run offscreen through the fixture, with the window built and
// loaded by open(). Most tests advance the window by calling UpdateChannels directly: each call
// with no handshake running moves the trace column on by one. Dialogs are answered from `answer`
// and recorded in `asked`. Tests that need real controller traffic call startSim() before open();
// run() then steps the simulator and feeds what it sent into the link's decoder. Two helpers read
// a number box's label text and count pixels of one exact colour in a trace picture.
QString boxText(kv::gauges::number *box)
{
    // findChild returns null when no child has that object name, so this helper relies on every
    // number gauge holding a label called lblValue.
    return box->findChild<QLabel *>(QStringLiteral("lblValue"))->text();
}

// fromX is inclusive and toX exclusive; a negative toX means the full width, so countColour(img,
// kBlue, 50) counts columns 50 to width - 1 in every row.
int countColour(const QImage &image, QRgb colour, int fromX = 0, int toX = -1)
{
    if (toX < 0)
        toX = image.width();
    int n = 0;
    // Pixels are matched exactly against an opaque qRgb value, so anti-aliased or blended pixels
    // are not counted.
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

// In these tests the red pixels come from live channel 60 and the blue ones from the engine trace,
// which is fed by channel 49.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// The window reads the stored values and the channel names when it opens. It asks for the link
// state once on opening and once on closing, and box keys set before closing come back on the next
// open.
TEST_F(PidMonitorTest, OpensStreamingFilledAndClosesSavingTheBoxes)
{
    stored(CTRL_KP, 1.5f);
    stored(CTRL_PID_REF, 3000);
    chart.setGch(2, chname, QStringLiteral("Thermo 1"));
    link.state.identity.fw_version_text = QStringLiteral("5.12");
    open();
    EXPECT_TRUE(link.state.windows.frmPIDMonitor_open);
    EXPECT_EQ(linkRequests, 1) << "the stream is asked for as the window opens";
    EXPECT_EQ(w->stab->txtP->text(), QStringLiteral("1.50")) << "filled by the broadcast";
    EXPECT_EQ(w->stab->txtRPM->text(), QStringLiteral("3000"));
    EXPECT_EQ(w->lblFW_ver->text(), QStringLiteral("5.12"));
    EXPECT_FALSE(w->stab->isTabVisible(1));
    EXPECT_FALSE(w->stab->isTabVisible(2));
    // A new window starts tracing at the first column after the label margin.
    EXPECT_EQ(w->traces.trace_x, PidTraces::kLabelMargin);
    link.SendParamValue(CTRL_TD, 0.25f);
    EXPECT_EQ(w->stab->txtD->text(), QStringLiteral("0.25")) << "a change elsewhere reaches it";

    w->number[3]->setKey(QStringLiteral("A"));
    w->close();
    EXPECT_FALSE(link.state.windows.frmPIDMonitor_open);
    EXPECT_EQ(linkRequests, 2);
    link.SendParamValue(CTRL_TD, 0.5f);
    EXPECT_EQ(w->stab->txtD->text(), QStringLiteral("0.25")) << "out of the broadcast once closed";
    w.reset();

    open();
    EXPECT_EQ(w->number[3]->Key(), QStringLiteral("A"));
    EXPECT_EQ(w->number[3]->Caption(), QStringLiteral("Thermo 1")) << "the live channel's name";
    EXPECT_EQ(w->number[10]->Key(), QStringLiteral("1")) << "design keys come back";
    EXPECT_EQ(w->number[0]->Key(), QString());
}

// 600 ms of simulator time, taken as 30 steps of 20 ms; every byte sent is decoded before the next
// step.
TEST_F(PidMonitorTest, BoxesAndTracesFollowTheSimulatorsStream)
{
    startSim();
    app.cfg.rpm_ratio = 2;
    open();
    chart.PortOutput(QStringLiteral("R"), 1);
    sim->sim().startInertialRun(6000);
    run(600);
    const LiveValues &live = link.state.live;
    ASSERT_GT(live.ch_value[49], 100.0f) << "the engine turns";
    const int columns = w->traces.trace_x - PidTraces::kLabelMargin;
    EXPECT_GE(columns, 25) << "one column per roller frame";
    // Setting channel 61 to one decimal before the forced update shows that box 6 formats with
    // that channel's decimals.
    chart.setGch(chart.FindGch(61), chdecs, 1);
    w->UpdateChannels(true);
    EXPECT_EQ(boxText(w->number[10]), kv::common::FormatNum(live.ch_value[49], 0));
    EXPECT_EQ(boxText(w->number[6]), kv::common::FormatNum(live.ch_value[61], 1))
        << "with the channel's decimals";
    EXPECT_EQ(boxText(w->number[0]), QStringLiteral("- ")) << "a box without a key";
    EXPECT_FALSE(w->number[0]->Enabled());
    const QImage rpm = w->picRPM->image();
    EXPECT_GT(countColour(rpm, kBlue, 50), 10) << "the engine trace";
    // Only the columns drawn so far hold traces.
    EXPECT_EQ(countColour(rpm, kBlue, w->traces.trace_x + 1), 0);
}

// There is no previous point at the first column, so that call draws nothing. The second call
// joins the two points across columns 50 and 51, which puts the label margin at 50, and trace_x is
// left at 52.
TEST_F(PidMonitorTest, FirstColumnAfterTheAxesDrawsNothingTheSecondJoinsColumns50And51)
{
    open();
    auto &live = link.state.live;
    live.ch_value[60] = 7000;
    w->UpdateChannels(false);
    EXPECT_EQ(countColour(w->picRPM->image(), kRed), 0);
    live.ch_value[60] = 7000;
    w->UpdateChannels(false);
    const QImage img = w->picRPM->image();
    const int y = PidTraces::Row(7000, w->traces.rpm_scale, img.height());
    EXPECT_EQ(img.pixel(50, y), kRed);
    EXPECT_EQ(img.pixel(51, y), kRed);
    EXPECT_EQ(countColour(img, kRed, 52), 0);
    EXPECT_EQ(w->traces.trace_x, 52);
}

// Unchecking chkEngine stops the blue drawing, but prev_engine_y keeps following the last value
// (9000). Checking the box again would therefore go on from the current row.
TEST_F(PidMonitorTest, EngineTraceHiddenStillTracksItsPoint)
{
    open();
    w->chkEngine->click(); // unchecked: the axes are drawn again
    auto &live = link.state.live;
    for (float rpm : {1000.0f, 5000.0f, 9000.0f}) {
        live.ch_value[49] = rpm;
        w->UpdateChannels(false);
    }
    EXPECT_EQ(countColour(w->picRPM->image(), kBlue), 0);
    EXPECT_EQ(w->traces.prev_engine_y,
              PidTraces::Row(9000, w->traces.rpm_scale, w->picRPM->height()));
}

// Row puts NaN and both infinities on the bottom row (height - 1 = 99). A huge finite value gives
// -16000 instead of an overflowed int.
TEST_F(PidMonitorTest, ValuesThatAreNoNumbersDrawOnTheBottomRow)
{
    for (const double v : {std::nan(""), double(INFINITY), -double(INFINITY)})
        EXPECT_EQ(PidTraces::Row(v, 0.5, 100), 99) << v;
    EXPECT_EQ(PidTraces::Row(1e30, 1, 100), -16000) << "far above stays a small number";
}

// With width w, the loop makes w - 51 calls. The last one draws column w - 2 and reaches w - 1,
// where the pictures shift left by three. That shift gives trace_x = w - 4, moves the last drawn
// column to w - 5, and leaves a white strip on the right.
TEST_F(PidMonitorTest, AtTheRightEdgeTheTracesScrollThreeColumns)
{
    open();
    w->resize(600, 656);
    const int width = w->picRPM->width();
    ASSERT_EQ(width, 600 - w->picRPM->x() - 20);
    auto &live = link.state.live;
    live.ch_value[60] = 5000;
    // Column x is drawn while trace_x is x; at width - 1 the pictures scroll.
    for (int x = PidTraces::kLabelMargin; x <= width - 2; ++x)
        w->UpdateChannels(false);
    EXPECT_EQ(w->traces.trace_x, width - 4);
    EXPECT_EQ(w->traces.scroll_count, 3);
    const int y = PidTraces::Row(5000, w->traces.rpm_scale, w->picRPM->height());
    const QImage img = w->picRPM->image();
    EXPECT_EQ(img.pixel(width - 5, y), kRed) << "the last column moved left by three";
    EXPECT_NE(img.pixel(width - 4, y), kRed);
    EXPECT_EQ(img.pixel(width - 1, y), qRgb(255, 255, 255)) << "a fresh white strip";
    EXPECT_NE(img.pixel(40, 0), kRed) << "the label margin stays";

    // A resize below the minimum leaves both the picture size and the trace column as they were.
    const QSize picture = w->picRPM->size();
    const auto x = w->traces.trace_x;
    w->resize(150, 300);
    EXPECT_EQ(w->picRPM->size(), picture) << "too small: left as it was";
    EXPECT_EQ(w->traces.trace_x, x);
}

// DrawAxes corrects max_engine_rpm in place and picks the grid step: 500 becomes 12000 (step
// 2000), 40000 becomes 30000 (step 3000), while 14000 (step 2000) and 1500 (step 250) stay as set.
TEST_F(PidMonitorTest, FullScaleIsBoundedAndSetsTheGrid)
{
    open();
    struct Case {
        std::int32_t set, expected;
        std::int16_t step;
    } cases[] = {{500, 12000, 2000}, {40000, 30000, 3000}, {14000, 14000, 2000}, {1500, 1500, 250}};
    for (const Case &c : cases) {
        app.cfg.max_engine_rpm = c.set;
        w->DrawAxes();
        EXPECT_EQ(app.cfg.max_engine_rpm, c.expected) << c.set;
        EXPECT_EQ(w->traces.rpm_grid_step, c.step) << c.set;
    }
    // Even though the last case left 1500, the full scale reads 12000 after the cancelled prompt.
    answer.clear(); // cancelled
    w->picRPM_MouseDown(10);
    EXPECT_EQ(app.cfg.max_engine_rpm, 12000);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, kv::common::Dialogs::Kind::Input);
    EXPECT_EQ(asked.back().text, QStringLiteral("Enter new Max RPM"));
    answer = QStringLiteral("9000");
    w->picRPM_MouseDown(10);
    EXPECT_EQ(app.cfg.max_engine_rpm, 9000);
    // Only a click inside the label margin (x = 10) opens the prompt; a click at x = 60 does not.
    const std::size_t n = asked.size();
    w->picRPM_MouseDown(60);
    EXPECT_EQ(asked.size(), n) << "only the label margin asks";
}

// A raw value of -1 marks lost data. The box then shows "- " but stays enabled, while a box whose
// key matches no live channel keeps the value last set on it.
TEST_F(PidMonitorTest, LinkLossShowsDashesUnknownChannelKeepsItsText)
{
    open();
    auto &live = link.state.live;
    live.ch_value[49] = 4321;
    live.ch_raw[49] = 100;
    w->number[4]->setKey(QStringLiteral("z")); // no such live channel
    w->number[4]->setEnabled(true);
    w->number[4]->setValue(12);
    w->UpdateChannels(true);
    EXPECT_EQ(boxText(w->number[10]), QStringLiteral("4321"));
    live.ch_value.fill(0);
    live.ch_raw.fill(-1);
    w->UpdateChannels(true);
    EXPECT_EQ(boxText(w->number[10]), QStringLiteral("- "));
    EXPECT_TRUE(w->number[10]->Enabled()) << "in its normal colour";
    EXPECT_EQ(boxText(w->number[4]), QStringLiteral("12"));
}

// While the handshake hook returns true, neither the traces nor the setting fields change. An open
// progress window alone does not stop the updates.
TEST_F(PidMonitorTest, NothingChangesWhileTheHandshakeRunsWhateverTheProgressWindow)
{
    open();
    auto &live = link.state.live;
    live.ch_value[49] = 1000;
    live.ch_raw[49] = 1;
    handshake = true;
    const auto x = w->traces.trace_x;
    w->UpdateChannels(true);
    EXPECT_EQ(w->traces.trace_x, x);
    const QString kp = w->stab->txtP->text();
    link.SendParamValue(CTRL_KP, 2);
    EXPECT_EQ(w->stab->txtP->text(), kp);
    handshake = false;
    link.state.windows.frmConnecting_open = true; // the progress window alone does not freeze it
    w->UpdateChannels(true);
    EXPECT_EQ(w->traces.trace_x, x + 1);
    EXPECT_EQ(boxText(w->number[10]), QStringLiteral("1000"));
}

// The save writes both bitmaps into the chosen folder and reports the rpm picture's path. A folder
// that does not exist gives a warning, and a cancelled folder question shows no other dialog.
TEST_F(PidMonitorTest, PicturesAreSavedInTheChosenFolderAndFailuresReported)
{
    open();
    answer = QString::fromStdString(home.configDir());
    w->cmdSave_Click();
    const QString rpm = answer + QStringLiteral("/monitor_rpm.bmp");
    EXPECT_TRUE(QFile::exists(answer + QStringLiteral("/monitor_control.bmp")));
    ASSERT_TRUE(QFile::exists(rpm));
    EXPECT_EQ(QImage(rpm).size(), w->picRPM->size());
    EXPECT_EQ(asked.back().kind, kv::common::Dialogs::Kind::Information);
    EXPECT_EQ(asked.back().text, QStringLiteral("picture: ") + rpm);

    answer = QString::fromStdString(home.configDir()) + QStringLiteral("/missing/folder");
    w->cmdSave_Click();
    EXPECT_EQ(asked.back().kind, kv::common::Dialogs::Kind::Warning);
    EXPECT_TRUE(asked.back().text.contains(QStringLiteral("could not be written")));

    answer.clear();
    const std::size_t n = asked.size();
    w->cmdSave_Click();
    EXPECT_EQ(asked.size(), n + 1) << "only the folder question";
}

// received() is called first to drop the bytes sent while the window opened. A click then clears
// the label and the stored text and sends the single letters S and V. The simulator's reply fills
// the text again within 100 ms.
TEST_F(PidMonitorTest, FirmwareLabelAsksTheControllerAgain)
{
    startSim();
    link.state.identity.fw_version_text = QStringLiteral("old");
    open();
    received();
    QTest::mouseClick(w->lblFW_ver, Qt::LeftButton);
    EXPECT_EQ(w->lblFW_ver->text(), QString());
    EXPECT_EQ(link.state.identity.fw_version_text, QString());
    EXPECT_EQ(received(), (std::vector<std::string>{"S", "V"}));
    run(100);
    EXPECT_FALSE(link.state.identity.fw_version_text.isEmpty()) << "the answer fills it again";
}

// A left double-click or a right press on a box hands that box to the ShowBoxProperties hook.
// Ctrl+F1 in a field shows tabs 1 and 2, and Escape hides the window and clears its open flag.
TEST_F(PidMonitorTest, BoxChoiceAndWindowKeys)
{
    open();
    QTest::mouseDClick(w->number[7], Qt::LeftButton);
    EXPECT_EQ(propertiesOf, w->number[7]);
    QTest::mousePress(w->number[8], Qt::RightButton);
    EXPECT_EQ(propertiesOf, w->number[8]);

    w->stab->txtRPM->setFocus();
    QTest::keyClick(w->stab->txtRPM, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_TRUE(w->stab->isTabVisible(1));
    EXPECT_TRUE(w->stab->isTabVisible(2));
    QTest::keyClick(w->stab->txtRPM, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(link.state.windows.frmPIDMonitor_open);
}

// The wheel switch is saved as "1" under PID/mouse_wheel in the app settings. Closing the window
// unhooks the wheel, and reopening it restores both the check and the hook.
TEST_F(PidMonitorTest, MouseWheelSwitchIsKeptAndHooksTheWindow)
{
    open();
    EXPECT_FALSE(w->chkMouseWheel->isChecked());
    w->chkMouseWheel->click();
    EXPECT_TRUE(kv::common::IsWheelHooked(w.get()));
    EXPECT_EQ(app.store.read(kv::common::kAppSettings, "PID", "mouse_wheel"), QStringLiteral("1"));
    w->close();
    EXPECT_FALSE(kv::common::IsWheelHooked(w.get()));
    w.reset();
    open();
    EXPECT_TRUE(w->chkMouseWheel->isChecked());
    EXPECT_TRUE(kv::common::IsWheelHooked(w.get()));
}

} // namespace
} // namespace kv::devicelink::test
