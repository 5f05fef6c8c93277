// A bench that misbehaves at each stage of a run: the link cut and back
// (also with the controller's parameters changed meanwhile), the controller
// restarted, a second of noise on the line, the program closed; and a
// profile the operator stops over a run armed under it. Each is worked
// through the operator's entry points against the simulator on a
// pseudo-terminal, on the test clock, and checked by what was saved, what
// the controller received and what the operator was told.
#include "BenchRun.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/automation/Automation.h"
#include "mainapp/automation/Sequencer.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/automation/frmSequencer.h"
#include "mainapp/automation/frmSequencerStatus.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/devicelink/Relays.h"
#include "mainapp/gauges/Alarms.h"
#include "mainapp/mainwindow/RelayPanel.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/setup/frmTestData.h"

#include "TestFileHeader.h"
#include "WindowShot.h"

#include "chartcontrol/link/LinkTypes.h"
#include "chartcontrol/model/ChartTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <map>
#include <random>

namespace kv::run::test
{
namespace
{

// Cut: the line between program and controller; Lost: the simulator's own
// "lost" and "back".
enum class Fault { Cut, Restart, Noise, Close, ParamsChanged, ProfileStop, ProfileTail, Lost };
enum class Stage {
    Idle,
    Armed,
    Inertial,
    StepTest,
    Ramp,
    Sequencer,
    Profile,
    // Steady chosen, armed while a profile runs (its set points refused),
    // the profile in its ramp.
    ArmedUnderProfile,
    // Idle but for what the operator or an alarm switched: the throttle
    // opened with F9, a relay on its 15 s timer, the Start relay held
    // towards its 10 s limit, the ignition on and every alarm action once
    // the link is back.
    OpenThrottle,
    RelayTimer,
    StartRelay,
    Alarms,
    // Armed for a ramp, a set-up field holding the focus.
    FieldFocused,
    // Switched before the loss and closed while it lasts: F9 again, Fan1
    // clicked off, the Start relay let go.
    ThrottleClosedInLoss,
    RelayOffInLoss,
    StartReleasedInLoss,
    // Fan1 on its timer, Fan2 clicked on while the link is lost.
    RelayClickedInLoss,
    // Fan1 on its timer, which runs out while the link is lost, after an
    // alarm switched Fan2 on.
    AlarmFanBesideTimer,
    // The second throttle open at the loss.
    Thr2Open,
    // The throttle opened with F9, and F9 again a moment into the silence,
    // before the loss is judged or about then.
    ThrottleClosedIntoSilence,
};

struct Case {
    Fault fault;
    Stage stage;
    // Options, "Keep Gauges visible": the set-up panel stays open throughout.
    bool gaugesKept = false;
    // The profile's "Stop engine?" and its end throttle.
    bool stopEngine = true;
    int endThrottle = 0;
    // How long into the silence F9 closes the throttle.
    int intoSilenceMs = 0;
    // Losses during the return's handshake, before the controller answers.
    int handshakeLosses = 0;
};

std::string caseName(const Case &c)
{
    static const char *const faults[] = {"Cut",           "Restart",     "Noise",
                                         "Close",         "ParamsChanged", "ProfileStop",
                                         "ProfileTail",   "Lost"};
    static const char *const stages[] = {"Idle",
                                         "Armed",
                                         "Inertial",
                                         "StepTest",
                                         "Ramp",
                                         "Sequencer",
                                         "Profile",
                                         "ArmedUnderProfile",
                                         "OpenThrottle",
                                         "RelayTimer",
                                         "StartRelay",
                                         "Alarms",
                                         "FieldFocused",
                                         "ThrottleClosedInLoss",
                                         "RelayOffInLoss",
                                         "StartReleasedInLoss",
                                         "RelayClickedInLoss",
                                         "AlarmFanBesideTimer",
                                         "Thr2Open",
                                         "ThrottleClosedIntoSilence"};
    std::string name = std::string(faults[int(c.fault)]) + "_" + stages[int(c.stage)] +
                       (c.gaugesKept ? "_GaugesKept" : "");
    if (c.fault == Fault::ProfileTail)
        name += (c.stopEngine ? "_StopEngine" : "_EngineOn") + std::string("_EndThrottle") +
                std::to_string(c.endThrottle);
    if (c.intoSilenceMs > 0)
        name += "_At" + std::to_string(c.intoSilenceMs) + "ms";
    if (c.handshakeLosses > 0)
        name += "_LostInHandshake" + std::to_string(c.handshakeLosses);
    return name;
}

// A stage of what the operator or an alarm switched, with no run.
bool switched(Stage stage)
{
    return stage == Stage::OpenThrottle || stage == Stage::RelayTimer ||
           stage == Stage::StartRelay || stage == Stage::Alarms ||
           stage >= Stage::ThrottleClosedInLoss;
}

// A test records at the stage.
bool recording(Stage stage)
{
    return stage != Stage::Idle && stage != Stage::Armed && stage != Stage::Profile &&
           stage != Stage::ArmedUnderProfile && stage != Stage::FieldFocused && !switched(stage);
}

// The program drives the bench at the stage: a loss owes it a closed throttle.
bool driven(Stage stage)
{
    return recording(stage) || stage == Stage::Profile || stage == Stage::ArmedUnderProfile;
}

bool underProfile(Stage stage)
{
    return stage == Stage::Profile || stage == Stage::ArmedUnderProfile;
}

class Interruption : public BenchRun, public ::testing::WithParamInterface<Case>
{
protected:
    void SetUp() override
    {
        storeStepTest(2000, 4000);
        const Stage stage = GetParam().stage;
        if (stage == Stage::RelayTimer || stage == Stage::RelayClickedInLoss)
            store("relays", "timer_3", "15"); // Fan1 switches off after 15 s
        if (stage == Stage::AlarmFanBesideTimer)
            store("relays", "timer_3", "8");  // while the link is lost
        begin({});                            // the simulator's own model, as a new user gets it
        playDriver();
        w().resize(1000, 700);
        w().show();
        // Every message the operator is told, and whether a test still ran
        // when a question came.
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            told << r.text;
            if (program.link.state.run.test_running)
                askedWhileRunning = true;
            kv::common::Dialogs::Reply reply;
            reply.button = QMessageBox::No;
            return reply;
        });
        folder = QString::fromStdString(home.root()) + "/runs/";
        QDir().mkpath(folder);
        app().cfg.test_folder = folder;
        app().cfg.popup_message = 0;
        app().cfg.keep_gauges = GetParam().gaugesKept ? 1 : 0;
    }

    // Brings the bench to `stage` through the start button and the set-up
    // panel.
    void reach(Stage stage)
    {
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
        model = app().cfg.device_model;
        firmware = app().cfg.firmware_ver;
        ASSERT_GE(model, 4);
        if (stage == Stage::Idle)
            return;
        if (switched(stage)) {
            ASSERT_NO_FATAL_FAILURE(switchOn(stage));
            return;
        }
        if (underProfile(stage)) {
            // From the sequencer window, the bench idle: into its braked
            // phase at full throttle (a run armed under it meanwhile).
            if (stage == Stage::ArmedUnderProfile) {
                app().cfg.test_type_mode = 1;
                typeChosen = 1;
            }
            w().menus.mnSequencer->trigger();
            kv::automation::frmSequencer *win = program.sequencer->window();
            ASSERT_NE(win, nullptr);
            win->tabs->setCurrentIndex(0);
            win->chkStop->setChecked(GetParam().stopEngine);
            win->txtThrottle_off->setText(QString::number(GetParam().endThrottle));
            win->tbRun->trigger();
            ASSERT_TRUE(program.sequencer->seq_running());
            if (stage == Stage::ArmedUnderProfile) {
                ASSERT_NO_FATAL_FAILURE(armUnderAProfile());
            }
            ASSERT_TRUE(step(5000, [this] { return sim->sim().params().value(key::kMode) == 2; }))
                << "the profile brakes";
            return;
        }
        arm();
        ASSERT_TRUE(s.windows.gauges_open);
        if (stage == Stage::Armed)
            return;
        kv::setup::frmTestData *panel = program.testDataPanel();
        ASSERT_NE(panel, nullptr);
        if (stage == Stage::FieldFocused) {
            // The ramp's Max RPM edited, the focus still in it.
            panel->optTestType[2]->click();
            ASSERT_EQ(app().cfg.test_type_mode, 2);
            typeChosen = 2;
            QApplication::setActiveWindow(panel->window());
            panel->txtRAMP_RPM_end->setFocus();
            panel->txtRAMP_RPM_end->selectAll();
            QTest::keyClicks(panel->txtRAMP_RPM_end, "7000");
            ASSERT_TRUE(panel->txtRAMP_RPM_end->hasFocus());
            return;
        }
        if (stage == Stage::StepTest || stage == Stage::Ramp || stage == Stage::Sequencer) {
            const int type = stage == Stage::StepTest ? 6 : stage == Stage::Ramp ? 2 : 5;
            if (stage == Stage::Sequencer) {
                ASSERT_TRUE(program.sequencer->SeqOpenFile(
                    script("RECORD=ON\nTHR=60\nPID_REF=2500\nMODE=2\nTIME=60\nRECORD=OFF\n")));
            }
            ASSERT_TRUE(panel->optTestType[type]->isEnabled()) << type;
            panel->optTestType[type]->click();
            ASSERT_EQ(app().cfg.test_type_mode, type);
            typeChosen = type;
        }
        if (stage == Stage::Ramp)
            app().cfg.auto_rpm_stop = 100000; // no automatic stop
        press();
        ASSERT_TRUE(step(3000, [&] { return s.run.test_running; }));
        // Well into the run: a step recorded, the engine running up.
        if (stage == Stage::StepTest) {
            ASSERT_TRUE(step(30000, [this] {
                return program.automation->stepTest->status().step >= 1;
            })) << "a step recorded";
        }
        pass(4000);
        ASSERT_TRUE(s.run.test_running) << "the run goes on";
        if (stage == Stage::StepTest) {
            ASSERT_TRUE(program.automation->stepTest->status().running);
        }
        if (stage == Stage::Sequencer) {
            ASSERT_TRUE(program.sequencer->seq_running());
        }
    }

    // Controller time; the sequencer's timer ticks in a sequencer stage.
    bool step(int ms, const std::function<bool()> &until)
    {
        const Stage stage = GetParam().stage;
        return stage == Stage::Sequencer || underProfile(stage) ? runSeq(ms, until)
                                                                : run(ms, until);
    }
    void pass(int ms)
    {
        step(ms, [] { return false; });
    }

    // The commands the controller received from `from` on.
    std::vector<Command> since(std::size_t from) const
    {
        const auto &all = sim->sim().commands();
        std::vector<Command> out;
        for (std::size_t i = from; i < all.size(); ++i)
            out.push_back(all[i].command);
        return out;
    }
    static bool isWrite(const Command &c, int key)
    {
        return c.kind == Command::Kind::ParamWrite && c.bytes[0] == key;
    }
    static int raw(const Command &c) { return c.bytes[1] + 256 * c.bytes[2]; }
    static double valueOf(const Command &c)
    {
        return raw(c) * kv::benchsim::ParamTable::scaleOf(c.bytes[0]);
    }
    // The simulated bench's ratio of 3, or none measured yet.
    static bool benchRatioOrNone(float ratio) { return ratio == 0 || std::fabs(ratio - 3) < 0.1; }
    static bool isLetter(const Command &c, char letter)
    {
        return c.kind == Command::Kind::Letter && c.bytes[0] == std::uint8_t(letter);
    }
    int linkLostMessages() const
    {
        int n = 0;
        for (const QString &t : told)
            n += t.startsWith(QStringLiteral("Link lost at")) ? 1 : 0;
        return n;
    }
    // The `lenght` line of a saved test file; -1 without one.
    static int savedLength(const QString &path)
    {
        return kv::test::TestFileHeaderValue(path, "lenght").value_or("-1").toInt();
    }
    static QString savedValue(const QString &path, const char *name)
    {
        return kv::test::TestFileHeaderValue(path, name).value_or(QString());
    }

    void silence(bool silent);
    void switchOn(Stage stage);
    void actDuringLoss(Stage stage);
    void actAfterReturn(Stage stage);
    std::vector<std::pair<int, int>> writesExpectedAfterReturn(Stage stage) const;
    void loseTheLink();
    void addNoise();
    void closeTheProgram();
    void armUnderAProfile();
    void stopTheProfile();
    void armInTheTail();
    void recordsItsType();
    void keepsItsParameters();

    QStringList told;
    bool askedWhileRunning = false;
    QString folder;
    int model = 0, firmware = 0, typeChosen = 0;
    // Commands sent up to the profile's stop or the link's return, and up
    // to the operator's arming after the return.
    std::size_t endedAt = 0, armedAt = 0;
    // The program's parameters (keys the controller stores) before a loss.
    std::map<int, float> ownParams;
};

// The operator, idle (or armed, with the gauges kept), opens the throttle
// with F9, switches Fan1 on its timer, holds the Start relay or switches
// the ignition on.
void Interruption::switchOn(Stage stage)
{
    if (GetParam().gaugesKept) {
        ASSERT_NO_FATAL_FAILURE(arm());
    }
    kv::devicelink::Relays &relays = program.relays;
    switch (stage) {
    case Stage::OpenThrottle:
    case Stage::ThrottleClosedInLoss:
    case Stage::ThrottleClosedIntoSilence:
        QApplication::setActiveWindow(&w());
        QTest::keyClick(&w(), Qt::Key_F9);
        break;
    case Stage::RelayTimer:
    case Stage::RelayOffInLoss:
    case Stage::RelayClickedInLoss:
    case Stage::AlarmFanBesideTimer:
        w().fraRelay->chkRelay[3]->click();
        break;
    case Stage::StartRelay:
    case Stage::StartReleasedInLoss:
        relays.StartPressed();
        break;
    case Stage::Alarms:
        w().fraRelay->chkRelay[7]->click();
        break;
    case Stage::Thr2Open: {
        const auto by = program.link.sentByOperator();
        program.link.SendParamValue(kv::chart::CTRL_THR2, 50);
        break;
    }
    default:
        break;
    }
    pass(500);
    const bool throttleOpen = stage == Stage::OpenThrottle ||
                              stage == Stage::ThrottleClosedInLoss ||
                              stage == Stage::ThrottleClosedIntoSilence;
    const bool fan1 = stage == Stage::RelayTimer || stage == Stage::RelayOffInLoss ||
                      stage == Stage::RelayClickedInLoss || stage == Stage::AlarmFanBesideTimer;
    const bool start = stage == Stage::StartRelay || stage == Stage::StartReleasedInLoss;
    const int throttle = sim->sim().params().value(key::kThrottle);
    const int mask = sim->sim().params().value(kv::chart::CTRL_RELAYS);
    ASSERT_EQ(throttle, throttleOpen ? 100 : 0);
    ASSERT_EQ(mask, fan1 ? 8 : start ? 64 : stage == Stage::Alarms ? 128 : 0);
    ASSERT_EQ(sim->sim().params().raw(kv::chart::CTRL_THR2) != 0, stage == Stage::Thr2Open);
}

// While the link is lost: the operator closes what was switched (F9, Fan1
// clicked off, the Start relay let go), or clicks Fan2 on, which is
// refused and shows nowhere; an alarm switches Fan2 on before Fan1's timer
// runs out.
void Interruption::actDuringLoss(Stage stage)
{
    kv::devicelink::Relays &relays = program.relays;
    kv::mainwindow::RelayPanel &panel = *w().fraRelay;
    switch (stage) {
    case Stage::ThrottleClosedInLoss:
        QApplication::setActiveWindow(&w());
        QTest::keyClick(&w(), Qt::Key_F9);
        EXPECT_EQ(program.link.ReadParam(kv::chart::CTRL_THR1), 0) << "the throttle shown closed";
        break;
    case Stage::RelayOffInLoss:
        panel.chkRelay[3]->click();
        EXPECT_EQ(relays.relay_bits, 0);
        EXPECT_FALSE(panel.chkRelay[3]->isChecked());
        break;
    case Stage::StartReleasedInLoss:
        ASSERT_TRUE(panel.StartReleased);
        panel.StartReleased();
        EXPECT_EQ(relays.relay_bits, 0);
        break;
    case Stage::RelayClickedInLoss:
        panel.chkRelay[2]->click();
        EXPECT_FALSE(panel.chkRelay[2]->isChecked()) << "a refused relay never shows on";
        EXPECT_TRUE(panel.chkRelay[3]->isChecked());
        EXPECT_EQ(relays.relay_bits, 8);
        EXPECT_TRUE(w().estado->text(QStringLiteral("comment"))
                        .startsWith("The link to the controller is lost"))
            << w().estado->text(QStringLiteral("comment")).toStdString();
        kv::test::SaveShot(w(), "relay-refused-while-lost");
        break;
    case Stage::AlarmFanBesideTimer:
        ASSERT_GT(relays.relay_off_at[3], 0) << "Fan1's timer still runs";
        program.gauges->env.alarms.AlarmAction(6, 1); // Fan2 on
        EXPECT_EQ(relays.relay_bits, 12);
        break;
    default:
        break;
    }
}

// Once the link is back and nobody has acted: an alarm switches the
// ignition off, Fan1 on and closes the throttle.
void Interruption::actAfterReturn(Stage stage)
{
    if (stage != Stage::Alarms)
        return;
    kv::gaugewin::Alarms &alarms = program.gauges->env.alarms;
    alarms.AlarmAction(1, -1);
    alarms.AlarmAction(5, -1);
    alarms.AlarmAction(2, -1);
}

// Every parameter write, in order, from the return of the link until the
// operator acts (key, raw value): what the controller reports differently
// from what is set, closing; and what relay timers and alarms send. A
// restarted controller reports its throttles closed and its relays off.
std::vector<std::pair<int, int>> Interruption::writesExpectedAfterReturn(Stage stage) const
{
    using namespace kv::chart;
    const bool restarted = GetParam().fault == Fault::Restart;
    switch (stage) {
    case Stage::OpenThrottle:
    case Stage::ThrottleClosedInLoss:
    case Stage::ThrottleClosedIntoSilence:
        return restarted ? std::vector<std::pair<int, int>>{}
                         : std::vector<std::pair<int, int>>{{CTRL_THR1, 0}};
    case Stage::RelayOffInLoss:
    case Stage::StartReleasedInLoss:
        if (restarted)
            return {};
        [[fallthrough]];
    case Stage::RelayTimer:
    case Stage::StartRelay:
    case Stage::RelayClickedInLoss:
        return {{CTRL_RELAYS, 0}};
    case Stage::AlarmFanBesideTimer:
        return {{CTRL_RELAYS, 4}};
    case Stage::Thr2Open:
        return {{CTRL_THR2, 0}};
    case Stage::Alarms:
        return {{CTRL_RELAYS, 0}, {CTRL_RELAYS, 8}, {CTRL_THR1, 0}};
    default:
        return {};
    }
}

// The controller falls silent and deaf (the line cut, or the simulator's
// own "lost"), or hears and speaks again.
void Interruption::silence(bool silent)
{
    if (GetParam().fault == Fault::Lost)
        kv::benchsim::runConsoleLine(silent ? "lost" : "back", sim->sim());
    else
        sim->sim().setLinkLost(silent);
}

// The link goes (cut: the controller silent and deaf; restart: the same,
// and a controller at its power-on state comes back) and returns, perhaps
// lost again during the return's handshake before the controller answers.
void Interruption::loseTheLink()
{
    const Case c = GetParam();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const std::int32_t rowsBefore = s.rows.sample_pos;

    if (c.fault == Fault::ParamsChanged) {
        kv::chart::KVView38 &chart = *app().chart;
        for (std::int16_t key = kv::chart::CTRL_MIN_KEY; key <= kv::chart::CTRL_MAX_KEY; ++key)
            if (chart.ReadConfig(kv::chart::CFG_GET_IS_CONFIG, key) > 0)
                ownParams[key] = program.link.ReadParam(key);
        ASSERT_FLOAT_EQ(ownParams[kv::chart::CTRL_KP], 2.0f);
    }
    if (c.stage == Stage::ThrottleClosedIntoSilence) {
        // The silence begins as the controller's byte after a run timer
        // tick arrives: the loss is judged at the second tick after it.
        ASSERT_TRUE(step(2000, [this] { return msToRunTick() == kRunTimerMs; }));
        const std::int64_t tick = clock.nowMs();
        ASSERT_TRUE(step(1000, [&] { return program.link.decoder.shared.last_byte_ms >= tick; }));
    }
    silence(true);
    if (c.stage == Stage::ThrottleClosedIntoSilence) {
        pass(c.intoSilenceMs);
        ASSERT_NE(s.link.connected, 0) << "F9 before the loss is judged";
        QApplication::setActiveWindow(&w());
        QTest::keyClick(&w(), Qt::Key_F9);
    }
    // The program finds the silence within a few run timer ticks.
    ASSERT_TRUE(step(4000, [&] { return s.link.connected == 0; })) << "the loss is seen";
    ASSERT_NO_FATAL_FAILURE(actDuringLoss(c.stage));
    EXPECT_FALSE(s.run.test_running) << "the loss ends the recording";
    EXPECT_FALSE(program.sequencer->seq_running()) << "and the sequence";
    EXPECT_FALSE(program.automation->stepTest && program.automation->stepTest->status().running);
    const QPointer<kv::automation::frmSequencerStatus> status = program.sequencer->statusWindow();
    EXPECT_TRUE(!status || !status->isVisible()) << "the step window closes with the test";
    pass(6000);
    if (c.stage == Stage::AlarmFanBesideTimer) {
        ASSERT_EQ(program.relays.relay_off_at[3], 0) << "Fan1's timer ran out while lost";
        EXPECT_EQ(program.relays.relay_bits, 4);
    }
    if (c.fault == Fault::ParamsChanged)
        sim->sim().params().setRaw(kv::chart::CTRL_KP, 552); // KP 2 becomes 2.15625
    if (c.fault == Fault::Restart)
        sim->restart();
    else
        silence(false);
    const std::size_t back = sim->sim().commands().size();
    endedAt = back;
    for (int i = 0; i < c.handshakeLosses; ++i) {
        ASSERT_TRUE(step(20000, [this] { return program.linkMachine.handshakeRunning(); }))
            << "the return's handshake begins";
        silence(true);
        ASSERT_TRUE(step(20000, [&] {
            return !program.linkMachine.handshakeRunning() && s.link.connected == 0;
        })) << "lost again before the controller answered";
        pass(2000);
        silence(false);
    }
    ASSERT_TRUE(step(20000, [&] { return s.link.connected != 0 && s.link.link_state >= 3; }))
        << "the link returns";
    pass(3000);

    // The controller's identity stayed and the handshake completed with it.
    EXPECT_EQ(app().cfg.device_model, model);
    EXPECT_EQ(app().cfg.firmware_ver, firmware);
    EXPECT_EQ(w().estado->text("connect").contains(QStringLiteral("KV?")), false)
        << w().estado->text("connect").toStdString();
    const std::vector<Command> after = since(back); // a restarted one heard none before
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const Command &x) {
        return isLetter(x, 'V');
    })) << "the version asked again";
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const Command &x) {
        return isLetter(x, '&');
    })) << "the parameters asked again";
    // After the handshake, the stop's closed throttle comes first where the
    // program drove the bench, and nothing else: no set point, mode, ratio
    // or resend until the operator acts.
    if (switched(c.stage)) {
        // What closes, and every alarm action, goes out without the
        // operator; nothing else does. The bench as they left it 10 s on.
        actAfterReturn(c.stage);
        pass(10000);
        std::vector<std::pair<int, int>> writes;
        for (const Command &x : since(back)) {
            if (x.kind == Command::Kind::ParamWrite)
                writes.push_back({x.bytes[0], raw(x)});
            else
                EXPECT_TRUE(std::string("SCV&R").find(char(x.bytes[0])) != std::string::npos)
                    << "letter " << int(x.bytes[0]);
        }
        EXPECT_EQ(writes, writesExpectedAfterReturn(c.stage));
        const auto &params = sim->sim().params();
        EXPECT_EQ(params.value(key::kThrottle), 0) << "no throttle left open";
        EXPECT_EQ(params.raw(kv::chart::CTRL_THR2), 0) << "nor the second";
        EXPECT_EQ(params.value(kv::chart::CTRL_RELAYS), c.stage == Stage::Alarms ? 8
                                                        : c.stage == Stage::AlarmFanBesideTimer
                                                            ? 4
                                                            : 0);
        EXPECT_TRUE(program.link.gate.held()) << "nobody acted since the return";
        if (c.fault == Fault::Restart) {
            EXPECT_EQ(sim->sim().params().value(key::kMode), 0)
                << "the new controller brakes nothing";
        }
        EXPECT_EQ(linkLostMessages(), 0) << told.join('\n').toStdString();
        return;
    }
    const auto firstWrite = std::find_if(after.begin(), after.end(), [](const Command &x) {
        return x.kind == Command::Kind::ParamWrite;
    });
    if (driven(c.stage)) {
        ASSERT_NE(firstWrite, after.end()) << "the throttle closed";
        EXPECT_TRUE(isWrite(*firstWrite, kv::chart::CTRL_THR1) && raw(*firstWrite) == 0)
            << "first write: key " << int(firstWrite->bytes[0]) << " = " << raw(*firstWrite);
        EXPECT_EQ(sim->sim().params().value(key::kThrottle), 0) << "no throttle left open";
    }
    for (const Command &x : after) {
        if (x.kind == Command::Kind::ParamWrite) {
            EXPECT_TRUE(isWrite(x, kv::chart::CTRL_THR1) && raw(x) == 0)
                << "sent without the operator: key " << int(x.bytes[0]) << " = " << raw(x);
        }
    }
    if (c.fault == Fault::Restart) {
        EXPECT_EQ(sim->sim().params().value(key::kMode), 0) << "the new controller brakes nothing";
    }
    // The controller's changed parameters are not taken: the program keeps
    // its own, shown and stored.
    if (c.fault == Fault::ParamsChanged) {
        for (const auto &[key, value] : ownParams)
            EXPECT_EQ(program.link.ReadParam(std::int16_t(key)), value) << "key " << key;
    }
    // A run armed under a profile that a loss stopped is disarmed.
    if (c.stage == Stage::ArmedUnderProfile) {
        EXPECT_FALSE(s.windows.gauges_open) << "disarmed";
    }
    armedAt = sim->sim().commands().size();
    // The operator arms: the set-up panel's set points go out again.
    if (!s.windows.gauges_open && c.stage != Stage::Sequencer) {
        const std::size_t armed = sim->sim().commands().size();
        press();
        pass(500);
        const std::vector<Command> set = since(armed);
        EXPECT_TRUE(std::any_of(set.begin(), set.end(), [](const Command &x) {
            return isWrite(x, kv::chart::CTRL_MODE);
        })) << "the type's mode sent as the operator arms";
    }
    EXPECT_EQ(app().cfg.test_type_mode, typeChosen) << "the type chosen stays";
    EXPECT_TRUE(benchRatioOrNone(app().cfg.rpm_ratio)) << app().cfg.rpm_ratio;

    if (!recording(c.stage)) {
        EXPECT_EQ(linkLostMessages(), driven(c.stage) ? 1 : 0) << told.join('\n').toStdString();
        return;
    }
    // The test keeps the rows received before the loss, saved as any test
    // that ends, and the operator is told once.
    EXPECT_EQ(linkLostMessages(), 1) << told.join('\n').toStdString();
    kv::test::SaveShot(w(), QString::fromStdString("link-lost-" + caseName(c)));
    const kv::analysis::TestGrid &g = w().tests;
    const int length = g.TextMatrix(1, 31).toInt();
    EXPECT_GE(length, 100);
    EXPECT_LE(length, rowsBefore);
    if (c.stage != Stage::StepTest) {
        EXPECT_EQ(length, rowsBefore) << "every row up to the loss";
    }
    EXPECT_EQ(g.TextMatrix(1, 43), "") << "saved";
    EXPECT_EQ(savedLength(g.TextMatrix(1, 34)), length);
    EXPECT_FALSE(g.TextMatrix(1, 38).isEmpty()) << "the link's errors are written";
}

// Steady chosen, the profile running: the start button pressed in its
// first phase arms the run, its set points refused.
void Interruption::armUnderAProfile()
{
    runSeq(500);
    ASSERT_EQ(sim->sim().params().value(key::kMode), 1) << "its first phase holds a speed";
    press();
    ASSERT_TRUE(program.link.state.windows.gauges_open) << "armed";
    EXPECT_TRUE(w().estado->text(QStringLiteral("comment")).startsWith("A sequence is running"));
}

// The operator stops the profile in its ramp.
void Interruption::stopTheProfile()
{
    kv::automation::frmSequencer *win = program.sequencer->window();
    ASSERT_NE(win, nullptr);
    endedAt = sim->sim().commands().size();
    win->tbStop->trigger();
    EXPECT_FALSE(program.sequencer->seq_running());
    EXPECT_TRUE(program.link.state.windows.gauges_open) << "still armed";
}

// The operator stops the profile and, within its idle phase, presses Start:
// idle, it arms nothing; armed under the profile, it starts nothing. Either
// way the status bar says when the sequence has finished. The controller
// gets the idle phase's set points at once and the end phase's after the
// idle time, and nothing else; ten seconds on it holds them. Once the
// sequence has finished, Start arms or starts.
void Interruption::armInTheTail()
{
    const Case c = GetParam();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const bool armed = s.windows.gauges_open;
    ASSERT_EQ(armed, c.stage == Stage::ArmedUnderProfile);
    kv::automation::frmSequencer *win = program.sequencer->window();
    ASSERT_NE(win, nullptr);
    const std::size_t from = sim->sim().commands().size();
    win->tbStop->trigger();
    ASSERT_FALSE(program.sequencer->seq_running());
    runSeq(500);
    ASSERT_TRUE(program.sequencer->timerEnabled()) << "within the idle phase";
    told.clear();
    press();
    const QString comment = w().estado->text(QStringLiteral("comment"));
    EXPECT_TRUE(comment.startsWith(armed ? "The stopped sequence is still running its end: the "
                                           "test can start once it has finished, in "
                                         : "The stopped sequence is still running its end: the "
                                           "run can be armed once it has finished, in "))
        << comment.toStdString();
    EXPECT_EQ(s.windows.gauges_open, armed) << "nothing armed";
    EXPECT_FALSE(s.run.test_running) << "nothing started";
    kv::test::SaveShot(w(), QString::fromStdString("start-in-a-profiles-end-" + caseName(c)));
    ASSERT_TRUE(runSeq(10000, [this] { return !program.sequencer->timerEnabled(); }))
        << "the end phase";
    EXPECT_EQ(told, QStringList{comment}) << "told once";
    runSeq(10000);
    EXPECT_FALSE(s.run.test_running);
    // Every parameter write since the stop: the idle phase's, then the end
    // phase's (its throttle, and the relays off with "Stop engine?").
    const kv::automation::SeqProfile &profile = program.sequencer->profile;
    std::vector<std::pair<int, double>> expected;
    for (const int phase : {4, 5})
        for (const auto &[key, value] : kv::automation::SeqPhaseParams(profile, phase))
            expected.emplace_back(key, value);
    std::vector<std::pair<int, double>> writes;
    for (const Command &x : since(from)) {
        if (x.kind == Command::Kind::ParamWrite)
            writes.emplace_back(x.bytes[0], valueOf(x));
        else
            EXPECT_TRUE(isLetter(x, 'R') || isLetter(x, 'S')) << "letter " << int(x.bytes[0]);
    }
    // The run armed under the profile gets its type's set points once the
    // sequence has finished: after its end phase, never within it.
    ASSERT_GE(writes.size(), expected.size());
    EXPECT_EQ(std::vector(writes.begin(), writes.begin() + std::ptrdiff_t(expected.size())),
              expected);
    for (std::size_t i = expected.size(); i < writes.size(); ++i) {
        EXPECT_TRUE(armed && writes[i].first != kv::chart::CTRL_THR1 &&
                    writes[i].first != kv::chart::CTRL_RELAYS)
            << "after the end phase: key " << writes[i].first << " = " << writes[i].second;
    }
    const auto &params = sim->sim().params();
    EXPECT_EQ(params.value(key::kThrottle), c.endThrottle);
    EXPECT_EQ(params.value(kv::chart::CTRL_RELAYS), 0);
    EXPECT_EQ(params.value(key::kMode), 1) << "a speed held";
    if (armed) {
        kv::setup::frmTestData *panel = program.testDataPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(params.value(key::kPidRef), panel->txtSteady->text().toInt()) << "the run's";
    } else {
        EXPECT_EQ(params.value(key::kPidRef), profile.seqEnd) << "the idle phase's";
    }
    // Finished: Start arms, or starts the run armed under the profile.
    press();
    if (armed) {
        EXPECT_TRUE(run(3000, [&] { return s.run.test_running; })) << "started";
    } else {
        EXPECT_TRUE(s.windows.gauges_open) << "armed";
    }
}

// The profile over (its last phase done), the operator starts the run armed
// under it, arming it again where it was disarmed: its type's set points
// (Steady: the panel's target in mode 1) went out after the profile's own
// closing ones and before the recording, nothing changes them while it
// records, the bench holds them ten seconds on, and the test saves mode 1.
void Interruption::recordsItsType()
{
    kv::devicelink::DeviceLinkState &s = program.link.state;
    ASSERT_TRUE(runSeq(30000, [this] { return !program.sequencer->timerEnabled(); }))
        << "the profile's last phase";
    if (!s.windows.gauges_open)
        press();
    ASSERT_TRUE(s.windows.gauges_open);
    ASSERT_TRUE(run(3000, [&] { return s.link.link_state == 4; }));
    kv::setup::frmTestData *panel = program.testDataPanel();
    ASSERT_NE(panel, nullptr);
    const int target = panel->txtSteady->text().toInt();
    EXPECT_GT(target, 0);
    run(500); // what went out has reached the controller
    const std::size_t started = sim->sim().commands().size();
    press();
    ASSERT_TRUE(run(3000, [&] { return s.run.test_running; }));
    run(500);
    const std::size_t recording = sim->sim().commands().size();
    run(10000);
    ASSERT_TRUE(s.run.test_running);
    // Between the profile's end (its stop or the loss) and the start: its
    // closing throttle first, then the type's target and mode.
    const std::vector<Command> before = since(endedAt);
    const std::size_t count = started - endedAt;
    std::size_t i = 0;
    while (i < count && !isWrite(before[i], kv::chart::CTRL_THR1))
        ++i;
    ASSERT_LT(i, count) << "the profile's closing throttle";
    while (i < count &&
           !(isWrite(before[i], kv::chart::CTRL_PID_REF) && valueOf(before[i]) == target))
        ++i;
    EXPECT_LT(i, count) << "the type's target after the profile's end";
    while (i < count && !(isWrite(before[i], kv::chart::CTRL_MODE) && raw(before[i]) == 1))
        ++i;
    EXPECT_LT(i, count) << "the type's mode after its target";
    for (const Command &x : since(recording)) {
        EXPECT_FALSE(x.kind == Command::Kind::ParamWrite &&
                     kv::devicelink::CommandGate::DrivesTheBench(x.bytes[0]) &&
                     !isWrite(x, kv::chart::CTRL_THR1))
            << "while recording: key " << int(x.bytes[0]) << " = " << raw(x);
    }
    EXPECT_EQ(sim->sim().params().value(key::kMode), 1);
    EXPECT_EQ(sim->sim().params().value(key::kPidRef), target);
    press();
    ASSERT_TRUE(run(5000, [&] { return !s.run.test_running; }));
    const kv::chart::ChartTest *test = app().chart->model().loadedTest(0);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->header.test_mode, 1) << "the mode the bench ran";
    EXPECT_EQ(savedValue(w().tests.TextMatrix(1, 34), "test_mode"), "1");
}

// The operator's arming after the return brings the controller's changed
// parameter to the program's, and only that one goes out of what the
// program keeps; ten seconds on the controller holds it and the program
// still holds its own.
void Interruption::keepsItsParameters()
{
    ASSERT_GT(armedAt, endedAt) << "the operator armed";
    run(10000);
    std::vector<std::pair<int, int>> params;
    for (const Command &x : since(armedAt)) {
        if (isWrite(x, kv::chart::CTRL_RATIO)) {
            EXPECT_TRUE(benchRatioOrNone(raw(x) / 256.0f)) << "ratio " << raw(x) / 256.0;
        } else if (x.kind == Command::Kind::ParamWrite &&
                   !kv::devicelink::CommandGate::DrivesTheBench(x.bytes[0])) {
            params.emplace_back(x.bytes[0], raw(x));
        }
    }
    EXPECT_EQ(params, (std::vector<std::pair<int, int>>{{kv::chart::CTRL_KP, 512}}));
    EXPECT_EQ(sim->sim().params().raw(kv::chart::CTRL_KP), 512);
    for (const auto &[key, value] : ownParams)
        EXPECT_EQ(program.link.ReadParam(std::int16_t(key)), value) << "key " << key;
}

// Every setting of the program's store, by file, section and key, as
// the files hold them.
std::map<QString, QString> storedSettings(const QString &folder)
{
    std::map<QString, QString> out;
    for (const QFileInfo &ini :
         QDir(folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files)) {
        QFile f(ini.filePath());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QString section;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QString text = QString::fromLatin1(line).trimmed();
            if (text.startsWith(u'[') && text.endsWith(u']')) {
                section = text.mid(1, text.size() - 2);
            } else if (const int eq = text.indexOf(u'='); eq > 0) {
                out[ini.fileName() + u':' + section + u'/' + text.left(eq).toLower()] =
                    text.mid(eq + 1);
            }
        }
    }
    return out;
}

// A stored setting the run or the close itself changes, noise or none.
bool changedByTheRun(const QString &key, Stage stage)
{
    const QString name = key.section(u':', 1);
    // Window places and the running hours are written as the program closes.
    if (name.endsWith(QLatin1String("/window")) || name == QLatin1String("frmMain/bar") ||
        name == QLatin1String("frmMain/bar2") || name == QLatin1String("frmTestData/tab") ||
        key == QLatin1String("zr_common.ini:log/hour_counter"))
        return true;
    // The gauges' layouts, the chart's scales and the grid's columns follow
    // the live values and the recorded test.
    if (name.startsWith(QLatin1String("running/")) || name.startsWith(QLatin1String("gauges/")) ||
        name.startsWith(QLatin1String("scale/max_")) ||
        name.startsWith(QLatin1String("frmMain/grd_colwidth")))
        return true;
    // The torque's factor (its code in hex) follows the ratio in force,
    // which is compared.
    if (name == QLatin1String("channels/33_factor"))
        return true;
    // The step test moves its set point on; the close's stop closes the
    // throttle the script opened.
    return (stage == Stage::StepTest && name == QLatin1String("KVX_data/target rpm")) ||
           (stage == Stage::Sequencer && name == QLatin1String("KVX_data/thr1"));
}

// One second of random bytes on the line: no parameter, ratio, teeth or
// stored setting changes, and the controller is told nothing new.
void Interruption::addNoise()
{
    const Case c = GetParam();
    const kv::common::SettingsState before = app().cfg;
    const float teethParam = program.link.ReadParam(kv::chart::CTRL_TEETH);
    // The store as the program writes it at its close, before the noise.
    const QString configDir = QString::fromStdString(home.configDir());
    kv::common::SaveSettings(app());
    program.channels.SaveChannels();
    const std::map<QString, QString> storedBefore = storedSettings(configDir);
    ASSERT_TRUE(storedBefore.count("kv1_38.ini:main/teeth"));
    ASSERT_TRUE(std::any_of(storedBefore.begin(), storedBefore.end(), [](const auto &kv) {
        return kv.first.startsWith("kv1_38.ini:KVX_data/");
    })) << "the controller's parameters kept";
    const std::size_t from = sim->sim().commands().size();
    std::mt19937 random(7);
    for (int ms = 0; ms < 1000; ms += kTickMs) {
        kv::benchsim::Bytes noise(230); // 115200 baud for 20 ms
        for (std::uint8_t &b : noise)
            b = std::uint8_t(random());
        sim->inject(noise);
        step(kTickMs, {});
    }
    pass(3000);
    // The ratio is the bench's, measured, or none yet.
    EXPECT_TRUE(benchRatioOrNone(app().cfg.rpm_ratio)) << app().cfg.rpm_ratio;
    EXPECT_TRUE(benchRatioOrNone(program.link.ReadParam(kv::chart::CTRL_RATIO)));
    EXPECT_EQ(app().cfg.roller_teeth, before.roller_teeth);
    EXPECT_FLOAT_EQ(program.link.ReadParam(kv::chart::CTRL_TEETH), teethParam);
    EXPECT_EQ(program.link.state.windows.gauges_open, c.stage != Stage::Idle)
        << "noise is no start button";
    for (const Command &x : since(from)) {
        EXPECT_TRUE(!isWrite(x, kv::chart::CTRL_RATIO) || benchRatioOrNone(raw(x) / 256.0f))
            << "ratio " << raw(x) / 256.0;
        EXPECT_FALSE(isWrite(x, kv::chart::CTRL_TEETH)) << "teeth " << raw(x);
    }
    // Stored as they were, every one.
    w().close();
    const std::map<QString, QString> storedAfter = storedSettings(configDir);
    for (const auto &[key, value] : storedBefore) {
        if (changedByTheRun(key, c.stage))
            continue;
        const auto after = storedAfter.find(key);
        EXPECT_TRUE(after != storedAfter.end() && after->second == value)
            << key.toStdString() << ": " << value.toStdString() << " -> "
            << (after == storedAfter.end() ? "(gone)" : after->second.toStdString());
    }
    for (const auto &[key, value] : storedAfter) {
        EXPECT_TRUE(storedBefore.count(key) || changedByTheRun(key, c.stage))
            << key.toStdString() << " = " << value.toStdString() << " (new)";
    }
}

// The program is closed by File › Exit: a running or armed test ends as the
// stop ends it (the throttle closed, the stream stopped, the real length
// saved) before any question; a throttle the operator opened closes, before
// any "S", whether the gauges are kept or not; only then does the link
// close, and nothing follows the close's last "S".
void Interruption::closeTheProgram()
{
    const Case c = GetParam();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    const std::int32_t rows = s.rows.sample_pos;
    std::vector<Command> sent;
    ASSERT_NO_FATAL_FAILURE(exitForGood(sent));
    EXPECT_FALSE(w().isVisible());
    EXPECT_FALSE(askedWhileRunning) << "a question while the test ran";
    EXPECT_FALSE(s.run.test_running);
    const QPointer<kv::automation::frmSequencerStatus> status = program.sequencer->statusWindow();
    EXPECT_TRUE(!status || !status->isVisible()) << "the step window closes with the test";

    const auto closed = [&sent](int key) {
        return std::find_if(sent.begin(), sent.end(),
                            [key](const Command &x) { return isWrite(x, key) && raw(x) == 0; });
    };
    const auto stop =
        std::find_if(sent.begin(), sent.end(), [](const Command &x) { return isLetter(x, 'S'); });
    const int opened = c.stage == Stage::OpenThrottle ? kv::chart::CTRL_THR1
                       : c.stage == Stage::Thr2Open   ? kv::chart::CTRL_THR2
                                                      : 0;
    if (opened != 0) {
        EXPECT_NE(closed(opened), sent.end()) << "the throttle closed";
        EXPECT_LT(closed(opened) - sent.begin(), stop - sent.begin()) << "before the first \"S\"";
    }
    if (!recording(c.stage))
        return;
    const auto thr0 = closed(kv::chart::CTRL_THR1);
    EXPECT_NE(thr0, sent.end()) << "the throttle closed";
    EXPECT_LT(thr0 - sent.begin(), stop - sent.begin()) << "as the stop sends them, in order";
    const kv::analysis::TestGrid &g = w().tests;
    const int length = g.TextMatrix(1, 31).toInt();
    EXPECT_GE(length, 100);
    EXPECT_LE(length, rows + 1);
    EXPECT_EQ(savedLength(g.TextMatrix(1, 34)), length) << "saved with its real length";
}

TEST_P(Interruption, HoldsTheRun)
{
    ASSERT_NO_FATAL_FAILURE(reach(GetParam().stage));
    switch (GetParam().fault) {
    case Fault::Cut:
    case Fault::Lost:
    case Fault::Restart:
        ASSERT_NO_FATAL_FAILURE(loseTheLink());
        if (GetParam().stage == Stage::ArmedUnderProfile)
            recordsItsType();
        break;
    case Fault::ParamsChanged:
        ASSERT_NO_FATAL_FAILURE(loseTheLink());
        keepsItsParameters();
        break;
    case Fault::ProfileStop:
        ASSERT_NO_FATAL_FAILURE(stopTheProfile());
        recordsItsType();
        break;
    case Fault::ProfileTail:
        armInTheTail();
        break;
    case Fault::Noise:
        addNoise();
        break;
    case Fault::Close:
        closeTheProgram();
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bench, Interruption, ::testing::ValuesIn([] {
        std::vector<Case> cases;
        for (const Fault f : {Fault::Cut, Fault::Restart, Fault::Noise, Fault::Close})
            for (const Stage st : {Stage::Idle, Stage::Armed, Stage::Inertial, Stage::StepTest,
                                   Stage::Ramp, Stage::Sequencer})
                cases.push_back({f, st});
        // A profile from the sequencer window, and the set-up panel kept
        // open through a loss.
        for (const Fault f : {Fault::Cut, Fault::Restart})
            for (const Stage st :
                 {Stage::Armed, Stage::Inertial, Stage::StepTest, Stage::Ramp, Stage::Profile})
                cases.push_back({f, st, true});
        cases.push_back({Fault::Cut, Stage::Profile});
        // A run armed under a profile, the profile stopped by the operator or
        // a loss; a controller whose parameters changed while it was lost.
        for (const Fault f : {Fault::ProfileStop, Fault::Cut, Fault::Restart})
            for (const bool kept : {false, true})
                cases.push_back({f, Stage::ArmedUnderProfile, kept});
        for (const Stage st : {Stage::Idle, Stage::Inertial})
            cases.push_back({Fault::ParamsChanged, st});
        // What the operator or an alarm switched, with the gauges kept and
        // not; the close with a field holding the focus.
        for (const Fault f : {Fault::Cut, Fault::Restart})
            for (const Stage st :
                 {Stage::OpenThrottle, Stage::RelayTimer, Stage::StartRelay, Stage::Alarms})
                for (const bool kept : {false, true})
                    cases.push_back({f, st, kept});
        cases.push_back({Fault::Close, Stage::FieldFocused});
        // The throttle opened by F9, or the second throttle, as the program
        // closes.
        for (const bool kept : {false, true})
            cases.push_back({Fault::Close, Stage::OpenThrottle, kept});
        cases.push_back({Fault::Close, Stage::Thr2Open});
        // Closed while the link is lost, with the controller cut or
        // restarted; a relay clicked on while lost; an alarm's fan beside a
        // timer; the second throttle open at the loss.
        for (const Fault f : {Fault::Cut, Fault::Restart})
            for (const Stage st :
                 {Stage::ThrottleClosedInLoss, Stage::RelayOffInLoss, Stage::StartReleasedInLoss})
                for (const bool kept : {false, true})
                    cases.push_back({f, st, kept});
        for (const Stage st :
             {Stage::RelayClickedInLoss, Stage::AlarmFanBesideTimer, Stage::Thr2Open})
            cases.push_back({Fault::Cut, st});
        // F9 shuts the throttle a moment into the silence, the line cut or
        // the controller lost; the link lost again once or twice during the
        // return's handshake.
        for (const Fault f : {Fault::Cut, Fault::Lost})
            for (const int ms : {300, 700, 1300})
                for (const bool kept : {false, true})
                    cases.push_back({f, Stage::ThrottleClosedIntoSilence, kept, true, 0, ms});
        for (const int losses : {1, 2})
            for (const bool kept : {false, true})
                cases.push_back({Fault::Cut, Stage::OpenThrottle, kept, true, 0, 0, losses});
        // A run armed or started in a stopped profile's idle phase.
        for (const Stage st : {Stage::Profile, Stage::ArmedUnderProfile})
            for (const bool stopEngine : {true, false})
                cases.push_back({Fault::ProfileTail, st, false, stopEngine, 0});
        cases.push_back({Fault::ProfileTail, Stage::ArmedUnderProfile, false, true, 20});
        return cases;
    }()),
    [](const auto &info) { return caseName(info.param); });

} // namespace
} // namespace kv::run::test
