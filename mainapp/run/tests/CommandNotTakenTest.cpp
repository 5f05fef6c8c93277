// A command the gate does not take against the bench simulator: relay
// writes that wait for a table transfer keep every bit as it was last set,
// and the panel shows what waits; a value refused during a transfer, a loss
// or a sequence leaves every window showing the value in force, and the
// status bar says why until that state ends (after a loss: that the link is
// back and the bench waits for the operator).
#include "BenchRun.h"
#include "ShownWindow.h"
#include "WindowShot.h"

#include "mainapp/automation/Sequencer.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/controllerwin/TableTransfer.h"
#include "mainapp/controllerwin/frmRoadSimul.h"
#include "mainapp/controllerwin/frmThrottle.h"
#include "mainapp/devicelink/PidParamTabs.h"
#include "mainapp/devicelink/Relays.h"
#include "mainapp/devicelink/frmPIDMonitor.h"
#include "mainapp/mainwindow/BenchNote.h"
#include "mainapp/mainwindow/RelayPanel.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/postrun/frmRatio.h"
#include "mainapp/setup/frmTestData.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>

namespace kv::run::test
{
namespace
{

using kv::controllerwin::frmRoadSimul;

class NotTaken : public BenchRun
{
protected:
    // Model 4 with the road simulation on, `timers` (relay bit, seconds)
    // stored, connected, the window shown.
    void connect(const std::vector<std::pair<int, int>> &timers = {})
    {
        store("main", "enable_road_simulation", "1");
        store("roadsimul", "valve_file",
              QString::fromStdString(home.writeFile("valve.txt", "0,0,0,0\r\n10,40,.01,0\r\n")));
        for (const auto &[bit, seconds] : timers)
            store("relays", "timer_" + QString::number(bit), QString::number(seconds));
        kv::benchsim::Config config;
        config.model = 4;
        begin(config);
        pinAutomaticStop();
        w().resize(1000, 700);
        w().show();
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    }
    // "Send" of the brake map in the road window, opened from its menu;
    // `sentFrom`: what the window sends as it opens reaches the simulator
    // first, and the count of its commands then.
    frmRoadSimul *sendBrakeMap(std::size_t *sentFrom = nullptr)
    {
        emit w().menus.mnOpciones->aboutToShow();
        w().menus.mnRoadSimul->trigger();
        frmRoadSimul *road = kv::test::ShownWindow<frmRoadSimul>();
        if (road == nullptr)
            return nullptr;
        if (sentFrom != nullptr) {
            run(200);
            *sentFrom = sim->sim().commands().size();
        }
        QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
        return road->transfer->running() ? road : nullptr;
    }
    // Parameter writes of `key` from the command `from` on.
    std::vector<int> writesOf(int key, std::size_t from) const
    {
        std::vector<int> out;
        const auto &all = sim->sim().commands();
        for (std::size_t i = from; i < all.size(); ++i) {
            const Command &c = all[i].command;
            if (c.kind == Command::Kind::ParamWrite && c.bytes[0] == key)
                out.push_back(c.bytes[1] + 256 * c.bytes[2]);
        }
        return out;
    }
    QString comment() { return w().estado->text(QStringLiteral("comment")); }
};

// Relays switched before a brake map goes out, and what happens to them
// during it: each relay's own timer runs out, the operator clicks.
struct RelayCase {
    const char *name;
    std::vector<std::pair<int, int>> timers; // bit, seconds
    std::vector<int> switchedOn;             // bits, in order
    std::vector<int> clickedOff;             // bits, during the transfer
};

class RelaysDuringATransfer : public NotTaken, public ::testing::WithParamInterface<RelayCase>
{
protected:
    // Where the panel's buttons and its start area lie, once laid out.
    static std::vector<QRect> buttonPlaces(kv::mainwindow::RelayPanel &panel)
    {
        QCoreApplication::sendPostedEvents();
        std::vector<QRect> out{panel.picStart->geometry()};
        for (const QPushButton *b : panel.chkRelay)
            if (b != nullptr)
                out.push_back(b->geometry());
        return out;
    }
};

// What waits for the transfer keeps every bit as last set: afterwards one
// mask goes out with each relay as it was last set, the bench holds it ten
// seconds on, each timer is spent, and while it waited the panel showed
// it waiting, its buttons where they were.
TEST_P(RelaysDuringATransfer, EachBitAsLastSet)
{
    const RelayCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connect(c.timers));
    w().menus.mnRelays->trigger();
    kv::mainwindow::RelayPanel &panel = *w().fraRelay;
    kv::devicelink::Relays &relays = program.relays;
    int on = 0;
    for (const int bit : c.switchedOn) {
        panel.chkRelay[std::size_t(bit)]->click();
        on |= 1 << bit;
    }
    run(500);
    ASSERT_EQ(sim->sim().params().value(kv::chart::CTRL_RELAYS), on);
    ASSERT_FALSE(panel.lblRelayWaiting->isVisible());
    const std::vector<QRect> placed = buttonPlaces(panel);
    kv::test::SaveShot(panel, QStringLiteral("relay-panel-before-") + c.name);
    const std::size_t from = sim->sim().commands().size();
    frmRoadSimul *road = sendBrakeMap();
    ASSERT_NE(road, nullptr);
    run(3000); // every timer runs out
    ASSERT_TRUE(road->transfer->running()) << "the timers ran out during the transfer";
    for (const int bit : c.clickedOff)
        panel.chkRelay[std::size_t(bit)]->click();
    EXPECT_EQ(relays.relay_bits, on) << "the bench holds what went out";
    for (const int bit : c.switchedOn) {
        QPushButton *button = panel.chkRelay[std::size_t(bit)];
        EXPECT_TRUE(button->isChecked()) << "bit " << bit << " on until it goes off";
        EXPECT_TRUE(button->property("waits").toBool()) << "bit " << bit << " waits off";
        EXPECT_EQ(relays.relay_off_at[std::size_t(bit)], 0) << "timer " << bit << " spent";
    }
    EXPECT_TRUE(panel.lblRelayWaiting->isVisible());
    EXPECT_EQ(buttonPlaces(panel), placed) << "the buttons stay where they were";
    kv::test::SaveShot(panel, QStringLiteral("relay-panel-waiting-") + c.name);
    EXPECT_TRUE(writesOf(kv::chart::CTRL_RELAYS, from).empty()) << "nothing into the transfer";

    ASSERT_TRUE(run(60000, [&] { return !road->transfer->running(); }));
    run(10000);
    EXPECT_EQ(writesOf(kv::chart::CTRL_RELAYS, from), std::vector<int>{0});
    EXPECT_EQ(sim->sim().params().value(kv::chart::CTRL_RELAYS), 0);
    EXPECT_EQ(relays.relay_bits, 0);
    for (const int bit : c.switchedOn) {
        EXPECT_FALSE(panel.chkRelay[std::size_t(bit)]->isChecked()) << "bit " << bit;
        EXPECT_FALSE(panel.chkRelay[std::size_t(bit)]->property("waits").toBool());
    }
    EXPECT_FALSE(panel.lblRelayWaiting->isVisible());
    road->close();
}

INSTANTIATE_TEST_SUITE_P(Bench, RelaysDuringATransfer,
                         ::testing::Values(
                             // Fan2 on, Fan1 on its timer, which runs out; Fan2 clicked off.
                             RelayCase{"TimerAndClick", {{3, 2}}, {2, 3}, {2}},
                             // Fan2 and Fan1 on timers that run out together.
                             RelayCase{"TwoTimers", {{2, 2}, {3, 2}}, {2, 3}, {}}),
                         [](const auto &info) { return std::string(info.param.name); });

// The windows that send a value the gate refuses, and what refuses it.
enum class Sender { ThrottleSlider, TestDataField, PidTab, RatioWindow };
enum class Holds { Transfer, Loss, Sequence };

struct RefusedCase {
    Sender sender;
    Holds holds;
};

std::string refusedName(const RefusedCase &c)
{
    static const char *const senders[] = {"ThrottleSlider", "TestDataField", "PidTab",
                                          "RatioWindow"};
    static const char *const holds[] = {"Transfer", "Loss", "Sequence"};
    return std::string(senders[int(c.sender)]) + "_" + holds[int(c.holds)];
}

class RefusedCommand : public NotTaken, public ::testing::WithParamInterface<RefusedCase>
{
protected:
    // The key the sender's value is for.
    static int keyOf(Sender sender)
    {
        switch (sender) {
        case Sender::ThrottleSlider:
            return kv::chart::CTRL_THR1;
        case Sender::TestDataField:
            return kv::chart::CTRL_PID_REF;
        case Sender::PidTab:
        case Sender::RatioWindow:
            return kv::chart::CTRL_RATIO;
        }
        return 0;
    }
    // The sender's window open, its value in force sent: the throttle at
    // 20 %, the Steady target, the ratio of 3 (the ratio window measuring
    // 2 meanwhile).
    void prepare(Sender sender)
    {
        if (sender != Sender::RatioWindow)
            arm();
        kv::setup::frmTestData *panel = program.testDataPanel();
        switch (sender) {
        case Sender::ThrottleSlider: {
            w().menus.mnThrottleConfig->trigger();
            auto *throttle = kv::test::ShownWindow<kv::controllerwin::frmThrottle>();
            ASSERT_NE(throttle, nullptr);
            run(1500); // the frame the window asked for has come
            pageUp(throttle->vThrottle);
            ASSERT_EQ(throttle->vThrottle->value(), 20);
            break;
        }
        case Sender::TestDataField:
            ASSERT_NE(panel, nullptr);
            panel->optTestType[1]->click();
            break;
        case Sender::PidTab:
            w().menus.mnPIDmonitor->trigger();
            ASSERT_NE(kv::test::ShownWindow<kv::devicelink::frmPIDMonitor>(), nullptr);
            break;
        case Sender::RatioWindow: {
            w().menus.mnRatio->trigger();
            auto *tool = kv::test::ShownWindow<kv::postrun::frmRatio>();
            ASSERT_NE(tool, nullptr);
            measureRatio(*tool);
            ASSERT_NE(tool->lblRatio->text(), QStringLiteral("***"));
            break;
        }
        }
        run(1000);
    }
    // The bench held by a transfer, a loss, or a profile run from the
    // sequencer window (armed under it, the Steady target refused).
    void hold(Holds holds, Sender sender)
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        switch (holds) {
        case Holds::Transfer:
            road = sendBrakeMap();
            ASSERT_NE(road, nullptr);
            run(200);
            break;
        case Holds::Loss:
            sim->sim().setLinkLost(true);
            ASSERT_TRUE(run(4000, [&] { return s.link.connected == 0; })) << "the loss is seen";
            break;
        case Holds::Sequence: {
            ASSERT_EQ(sender, Sender::TestDataField);
            program.gauges->CloseGaugesWindow();
            run(500);
            w().menus.mnSequencer->trigger();
            kv::automation::frmSequencer *win = program.sequencer->window();
            ASSERT_NE(win, nullptr);
            win->tabs->setCurrentIndex(0);
            win->tbRun->trigger();
            ASSERT_TRUE(program.sequencer->seq_running());
            runSeq(1500);
            break;
        }
        }
    }
    // The operator sends a new value from the sender's window.
    void send(Sender sender, Holds holds)
    {
        switch (sender) {
        case Sender::ThrottleSlider:
            pageUp(kv::test::ShownWindow<kv::controllerwin::frmThrottle>()->vThrottle);
            break;
        case Sender::TestDataField:
            if (holds == Holds::Sequence) {
                press(); // arms: the Steady target goes nowhere
                ASSERT_TRUE(program.link.state.windows.gauges_open);
                return;
            }
            type(program.testDataPanel()->txtSteady, "5000");
            break;
        case Sender::PidTab:
            type(kv::test::ShownWindow<kv::devicelink::frmPIDMonitor>()->stab->txtRatio, "2.5");
            break;
        case Sender::RatioWindow:
            kv::test::ShownWindow<kv::postrun::frmRatio>()->cmdTerminar->click();
            break;
        }
    }
    // A page up, as a click on the slider's track above its handle gives.
    static void pageUp(QScrollBar *bar) { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }
    // Typed into its box, on its tab, and entered.
    static void type(QLineEdit *box, const char *text)
    {
        for (QWidget *page = box; page->parentWidget() != nullptr; page = page->parentWidget())
            if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()))
                tabs->setCurrentWidget(page);
        QApplication::setActiveWindow(box->window());
        // Clicked into; again where the box left took the focus back.
        for (int click = 0; click < 2 && !box->hasFocus(); ++click)
            QTest::mouseClick(box, Qt::LeftButton);
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
        box->clearFocus();
    }
    // Every window that shows the sender's output shows the value in force.
    void expectInForce(Sender sender)
    {
        const float inForce = program.link.KeptValue(std::int16_t(keyOf(sender)));
        kv::setup::frmTestData *panel = program.testDataPanel();
        switch (sender) {
        case Sender::ThrottleSlider: {
            auto *throttle = kv::test::ShownWindow<kv::controllerwin::frmThrottle>();
            ASSERT_NE(throttle, nullptr);
            const int percent = int(inForce);
            EXPECT_EQ(throttle->vThrottle->value(), percent);
            EXPECT_EQ(throttle->lblTHR->text(), QString::number(percent) + "%");
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->vThrottle->value(), percent) << "the set-up panel's slider";
            break;
        }
        case Sender::TestDataField:
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->txtSteady->text().toFloat(), inForce);
            break;
        case Sender::PidTab:
            EXPECT_EQ(
                kv::test::ShownWindow<kv::devicelink::frmPIDMonitor>()->stab->txtRatio->text(),
                "3.000");
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->txtRatio->text(), "3.000") << "the set-up panel's ratio";
            break;
        case Sender::RatioWindow:
            EXPECT_NE(kv::test::ShownWindow<kv::postrun::frmRatio>(), nullptr) << "stays open";
            break;
        }
        if (keyOf(sender) == kv::chart::CTRL_RATIO) {
            EXPECT_EQ(app().cfg.rpm_ratio, 3.0f) << "the ratio in force";
        }
    }

    frmRoadSimul *road = nullptr;
};

// The value refused: nothing goes out for it, every window showing it
// shows the value in force at once, and the status bar says why until the
// state ends; after a loss it says the link is back and the bench waits for
// the operator. Ten seconds on, the bench holds the value in force.
TEST_P(RefusedCommand, ShowsTheValueInForce)
{
    const RefusedCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(prepare(c.sender));
    const int key = keyOf(c.sender);
    ASSERT_NO_FATAL_FAILURE(hold(c.holds, c.sender));
    const float inForce = program.link.KeptValue(std::int16_t(key));
    const std::size_t from = sim->sim().commands().size();
    ASSERT_NO_FATAL_FAILURE(send(c.sender, c.holds));
    const QString reason = comment();
    EXPECT_TRUE(reason.startsWith(c.holds == Holds::Transfer ? "A table transfer is running"
                                  : c.holds == Holds::Loss   ? "The link to the controller is lost"
                                                             : "A sequence is running"))
        << reason.toStdString();
    ASSERT_NO_FATAL_FAILURE(expectInForce(c.sender));
    if (c.holds != Holds::Sequence) {
        EXPECT_EQ(program.link.KeptValue(std::int16_t(key)), inForce) << "nothing kept of it";
    }
    if (c.sender == Sender::ThrottleSlider && c.holds == Holds::Transfer) {
        kv::test::SaveShot(*kv::test::ShownWindow<kv::controllerwin::frmThrottle>(),
                           "throttle-refused-during-a-transfer");
    }
    run(2000);
    EXPECT_EQ(comment(), reason) << "while the state lasts";
    EXPECT_TRUE(writesOf(key, from).empty()) << "nothing went out for it";

    kv::devicelink::DeviceLinkState &s = program.link.state;
    switch (c.holds) {
    case Holds::Transfer:
        ASSERT_TRUE(run(60000, [&] { return !road->transfer->running(); }));
        EXPECT_NE(comment(), reason) << "the transfer ended";
        road->close();
        break;
    case Holds::Loss:
        sim->sim().setLinkLost(false);
        ASSERT_TRUE(run(20000, [&] { return s.link.connected != 0 && s.link.link_state >= 3; }))
            << "the link returns";
        run(1500);
        EXPECT_EQ(comment(), kv::mainwindow::BenchNote::backText());
        EXPECT_TRUE(w().estado->text(QStringLiteral("connect")).startsWith("Connected"))
            << w().estado->text(QStringLiteral("connect")).toStdString();
        break;
    case Holds::Sequence:
        program.sequencer->window()->tbStop->trigger();
        ASSERT_TRUE(runSeq(30000, [this] { return !program.sequencer->timerEnabled(); }));
        run(1500);
        EXPECT_NE(comment(), reason) << "the sequence ended";
        break;
    }
    ASSERT_NO_FATAL_FAILURE(expectInForce(c.sender));
    run(10000);
    if (c.holds != Holds::Sequence) {
        // Only the value in force goes out (a return's owed closing).
        const int raw =
            kv::chart::RawParameterValue(key, program.link.KeptValue(std::int16_t(key)));
        for (const int sent : writesOf(key, from))
            EXPECT_EQ(sent, raw) << "only the value in force";
        EXPECT_EQ(sim->sim().params().raw(key), raw) << "the bench holds it";
    }
}

INSTANTIATE_TEST_SUITE_P(Bench, RefusedCommand, ::testing::ValuesIn([] {
                             std::vector<RefusedCase> cases;
                             for (const Sender sender :
                                  {Sender::ThrottleSlider, Sender::TestDataField, Sender::PidTab,
                                   Sender::RatioWindow})
                                 for (const Holds holds : {Holds::Transfer, Holds::Loss})
                                     cases.push_back({sender, holds});
                             cases.push_back({Sender::TestDataField, Holds::Sequence});
                             return cases;
                         }()),
                         [](const auto &info) { return refusedName(info.param); });

// A wheel step over one of the set-up panel's sliders while a brake map
// goes out: the step is refused and the slider shows the value in force at
// once; the wheel's second send of that value changes nothing. The map goes
// out whole with nothing else beside it, and ten seconds on the bench holds
// what it held. The brake's mode was not taken: the next step sends it
// first.
enum class Slider { Throttle, Brake };

class WheelStepDuringATransfer : public NotTaken, public ::testing::WithParamInterface<Slider>
{
protected:
    // One notch of the wheel over `over`, as the platform gives it to the
    // panel's window.
    static void wheel(QWidget &window, QWidget *over, int delta)
    {
        const QPoint local = over->mapTo(&window, over->rect().center());
        QWheelEvent e(local, window.mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window.windowHandle(), &e);
    }
    std::vector<int> raws(const std::vector<int> &keys)
    {
        std::vector<int> out;
        for (const int k : keys)
            out.push_back(sim->sim().params().raw(k));
        return out;
    }
};

TEST_P(WheelStepDuringATransfer, ChangesNothing)
{
    using namespace kv::chart;
    const bool brake = GetParam() == Slider::Brake;
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(arm());
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    QScrollBar *bar = brake ? panel->vBrake : panel->vThrottle;
    QLabel *label = brake ? panel->lblBRK : panel->lblTHR;
    ASSERT_EQ(bar->value(), 0);
    ASSERT_FALSE(program.link.gate.ThrottleOpen(CTRL_THR1));
    const std::vector<int> outputs{CTRL_THR1, CTRL_THR2, CTRL_BRAKE, CTRL_MODE, CTRL_RELAYS};
    const std::vector<int> before = raws(outputs);
    std::size_t from = 0;
    frmRoadSimul *road = sendBrakeMap(&from);
    ASSERT_NE(road, nullptr);
    run(200);
    asked.clear();

    wheel(*panel, bar, 120);
    EXPECT_TRUE(road->transfer->running()) << "the step ended the transfer";
    EXPECT_EQ(bar->value(), 0) << "the value in force";
    EXPECT_EQ(label->text().remove(u' '), "0%");
    EXPECT_TRUE(comment().startsWith("A table transfer is running")) << comment().toStdString();
    kv::test::SaveShot(*panel->window(), QStringLiteral("testdata-wheel-refused-") +
                                              (brake ? "brake" : "throttle"));

    ASSERT_TRUE(run(60000, [&] { return !road->transfer->running(); }));
    run(10000);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
    // Every command since the map's start: its frames inside protected
    // mode, and the stream's letters.
    std::vector<std::pair<int, int>> writes;
    QString letters;
    const auto &all = sim->sim().commands();
    for (std::size_t i = from; i < all.size(); ++i) {
        const Command &c = all[i].command;
        EXPECT_TRUE(c.checkOk);
        if (c.kind == Command::Kind::Letter)
            letters += QChar(c.bytes[0]);
        else if (c.kind == Command::Kind::ParamWrite)
            writes.push_back({c.bytes[0], c.bytes[1] + 256 * c.bytes[2]});
        else
            ADD_FAILURE() << "command " << i << " of kind " << int(c.kind);
    }
    // Protected mode on, the start marker and the whole map once; then
    // only protected mode as the map is read back, off at the end.
    std::vector<std::pair<int, int>> expected;
    if (!writes.empty())
        expected = {{CTRL_SECURE_MODE, writes.front().second}, {CTRL_BRAKE_TABLE, 32767}};
    for (const auto v : sim->sim().brakeMap())
        expected.push_back({CTRL_BRAKE_TABLE, v});
    ASSERT_GT(writes.size(), expected.size());
    EXPECT_NE(writes.front().second >> 8, 0) << "protected mode on";
    const auto differs = std::mismatch(expected.begin(), expected.end(), writes.begin());
    EXPECT_TRUE(differs.first == expected.end())
        << "write " << differs.second - writes.begin() << ": " << differs.second->first << " = "
        << differs.second->second;
    for (std::size_t i = expected.size(); i < writes.size(); ++i)
        EXPECT_EQ(writes[i].first, CTRL_SECURE_MODE) << "write " << i;
    EXPECT_EQ(writes.back().second >> 8, 0) << "protected mode off";
    // The stream's keep-alives, and the map read back at its end.
    EXPECT_EQ(QString(letters).remove(u'R'), "L") << letters.toStdString();
    EXPECT_EQ(raws(outputs), before) << "the bench as it was";
    EXPECT_EQ(sim->sim().params().raw(CTRL_SECURE_MODE) >> 8, 0) << "protected mode off";
    EXPECT_EQ(bar->value(), 0);

    // The operator steps the brake once the map is in: its mode goes first.
    if (brake) {
        const std::size_t after = all.size();
        wheel(*panel, bar, 120);
        run(500);
        std::vector<std::pair<int, int>> writes;
        for (std::size_t i = after; i < all.size(); ++i)
            if (all[i].command.kind == Command::Kind::ParamWrite)
                writes.push_back({all[i].command.bytes[0],
                                  all[i].command.bytes[1] + 256 * all[i].command.bytes[2]});
        ASSERT_FALSE(writes.empty());
        EXPECT_EQ(writes.front(), std::make_pair(int(CTRL_MODE), 4)) << "brake mode first";
        EXPECT_EQ(sim->sim().params().value(CTRL_MODE), 4);
        EXPECT_EQ(bar->value(), 10);
    }
    road->close();
}

INSTANTIATE_TEST_SUITE_P(Bench, WheelStepDuringATransfer,
                         ::testing::Values(Slider::Throttle, Slider::Brake),
                         [](const auto &info) {
                             return std::string(info.param == Slider::Brake ? "Brake"
                                                                            : "Throttle");
                         });

// A ratio typed on a fixed ratio and left for another field by a click:
// the typed ratio goes out once and shows as the one in force, the focus
// stays where the click put it, and what is typed there is that field's.
TEST_F(NotTaken, ARatioLeftByAClickKeepsNoFocus)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(arm());
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->optPinza[1]->isChecked()) << "a fixed ratio";
    const int key = kv::chart::CTRL_RATIO;
    const std::size_t from = sim->sim().commands().size();
    panel->stab->setCurrentIndex(1);
    QApplication::setActiveWindow(panel->window());
    QTest::mouseClick(panel->txtRatio, Qt::LeftButton);
    ASSERT_TRUE(panel->txtRatio->hasFocus());
    panel->txtRatio->selectAll();
    QTest::keyClicks(panel->txtRatio, "3.1");
    QTest::mouseClick(panel->txtMax_Tests, Qt::LeftButton);
    EXPECT_TRUE(panel->txtMax_Tests->hasFocus());
    panel->txtMax_Tests->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "20");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    run(500);
    kv::test::SaveShot(*panel->window(), "testdata-ratio-left-by-a-click");
    EXPECT_EQ(panel->txtMax_Tests->text(), "20");
    EXPECT_EQ(app().cfg.max_tests, 20);
    // 3.1 as the ratio key holds it.
    EXPECT_NEAR(app().cfg.rpm_ratio, 3.1, 0.005);
    EXPECT_EQ(panel->txtRatio->text(), kv::common::FormatNum(app().cfg.rpm_ratio, 3));
    const int raw = kv::chart::RawParameterValue(key, 3.1f);
    EXPECT_EQ(writesOf(key, from), std::vector<int>{raw}) << "the typed ratio, once";
    run(10000);
    EXPECT_EQ(writesOf(key, from), std::vector<int>{raw});
    EXPECT_EQ(sim->sim().params().raw(key), raw) << "the bench holds it";
}

} // namespace
} // namespace kv::run::test
