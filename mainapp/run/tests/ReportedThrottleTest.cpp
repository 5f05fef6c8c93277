// A throttle the controller reports open, against the bench simulator on a
// pseudo-terminal: the simulator's console opens it and reports it (a
// checked item from model 4, a plain one below), and the program closes it
// by F9, by every way out of the program, by F9 or an alarm during a brake
// map (which ends the transfer and says so) and by an alarm during a loss
// (owed, and paid once the controller is back). A close during a loss that
// cut a transfer pays the transfer's end the controller may not have heard.
#include "BenchRun.h"

#include "mainapp/controllerwin/TableTransfer.h"
#include "mainapp/controllerwin/frmRoadSimul.h"
#include "mainapp/gauges/Alarms.h"

#include "chartcontrol/link/LinkTypes.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kv::run::test
{
namespace
{

using kv::chart::CTRL_BRAKE_TABLE;
using kv::chart::CTRL_SECURE_MODE;
using kv::chart::CTRL_THR1;
using kv::chart::CTRL_THR2;
using Write = std::pair<int, int>;

constexpr int kSecureOff = 0x5A;

class ReportedThrottle : public BenchRun
{
protected:
    // Connected to the simulator of `model`, the main window shown; armed
    // where the gauges are kept.
    void connect(int model, bool gaugesKept = false)
    {
        store("main", "enable_road_simulation", "1");
        store("roadsimul", "valve_file",
              QString::fromStdString(home.writeFile("valve.txt", "0,0,0,0\r\n10,40,.01,0\r\n"
                                                                 "20,80,.02,0\r\n")));
        kv::benchsim::Config config;
        config.model = model;
        begin(config);
        pinAutomaticStop();
        app().cfg.keep_gauges = gaugesKept ? 1 : 0;
        // Esc's question answered Yes; every box recorded.
        program.dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
            asked << r.text;
            kv::common::Dialogs::Reply reply;
            reply.button = r.text == app().lang_text(146) ? QMessageBox::Yes : QMessageBox::No;
            return reply;
        });
        w().resize(1000, 700);
        w().show();
        if (gaugesKept) {
            ASSERT_NO_FATAL_FAILURE(arm());
        } else {
            kv::devicelink::DeviceLinkState &s = program.link.state;
            ASSERT_TRUE(run(8000, [&] { return s.link.link_state >= 3 && s.link.connected != 0; }));
        }
        run(1500);
    }
    // At the simulator's console the controller opens its throttle wide
    // and reports it; nobody else wrote it.
    void controllerOpens()
    {
        kv::benchsim::runConsoleLine("set 212 100", sim->sim());
        run(500);
        ASSERT_EQ(sim->sim().params().raw(CTRL_THR1), 255);
        ASSERT_FLOAT_EQ(program.link.ReadParam(CTRL_THR1), 100) << "the report reached the program";
    }
    void pressF9()
    {
        QApplication::setActiveWindow(&w());
        QTest::keyClick(&w(), Qt::Key_F9);
    }
    // The parameter writes the controller received from `from` on, but
    // the brake map's own.
    std::vector<Write> writes(std::size_t from) const
    {
        std::vector<Write> out;
        const auto &all = sim->sim().commands();
        for (std::size_t i = from; i < all.size(); ++i) {
            const Command &c = all[i].command;
            if (c.kind == Command::Kind::ParamWrite && c.bytes[0] != CTRL_BRAKE_TABLE)
                out.push_back({c.bytes[0], c.bytes[1] + 256 * c.bytes[2]});
        }
        return out;
    }
    // A brake map on its way: the road window's Send, until the controller
    // has a hundred of its writes.
    kv::controllerwin::frmRoadSimul *sendBrakeMap()
    {
        // The Options menu opened, its road entry clicked.
        emit w().menus.mnOpciones->aboutToShow();
        w().menus.mnRoadSimul->trigger();
        kv::controllerwin::frmRoadSimul *road = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *r = dynamic_cast<kv::controllerwin::frmRoadSimul *>(top))
                road = r;
        if (road == nullptr)
            return nullptr;
        QTest::mouseClick(road->cmdSendBrake, Qt::LeftButton);
        run(60000, [&] { return paramWrites(CTRL_BRAKE_TABLE).size() >= 100; });
        return road->transfer->running() ? road : nullptr;
    }
    int toldCut() const
    {
        return int(asked.filter("The brake map was not sent whole: a command that stops the bench "
                                "ended its transfer after ")
                       .size());
    }
};

class F9 : public ReportedThrottle, public ::testing::WithParamInterface<int>
{
};

// F9 closes the throttle the controller reports open, on every model that
// takes parameters; ten seconds on the bench holds it closed.
TEST_P(F9, ClosesTheThrottleTheControllerReportsOpen)
{
    ASSERT_NO_FATAL_FAILURE(connect(GetParam()));
    ASSERT_NO_FATAL_FAILURE(controllerOpens());
    const std::size_t from = sim->sim().commands().size();
    pressF9();
    run(10000);
    EXPECT_EQ(writes(from), (std::vector<Write>{{CTRL_THR1, 0}}));
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 0);
    EXPECT_FLOAT_EQ(program.link.ReadParam(CTRL_THR1), 0);
    // Closed now, F9 opens it again.
    pressF9();
    run(500);
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 255);
}

INSTANTIATE_TEST_SUITE_P(Bench, F9, ::testing::Values(3, 4, 5),
                         [](const auto &info) { return "model" + std::to_string(info.param); });

enum class Way { FileExit, CloseBox, Escape };

struct ExitCase {
    Way way;
    bool gaugesKept;
};

std::string exitCaseName(const ExitCase &c)
{
    static const char *const ways[] = {"FileExit", "CloseBox", "Escape"};
    return std::string(ways[int(c.way)]) + (c.gaugesKept ? "_GaugesKept" : "");
}

class Exit : public ReportedThrottle, public ::testing::WithParamInterface<ExitCase>
{
};

// Every way out closes every throttle before the close's last "S", the one
// the controller reported open among them, whether the gauges are kept or
// not: ten seconds after the program ended the bench holds both throttles
// at 0 (the fixture's way out checks that, and that nothing follows the
// last "S").
TEST_P(Exit, ClosesTheThrottleTheControllerReportsOpen)
{
    const ExitCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connect(5, c.gaugesKept));
    ASSERT_NO_FATAL_FAILURE(controllerOpens());
    std::vector<Command> sent;
    ASSERT_NO_FATAL_FAILURE(exitForGood(sent, [this, c] {
        switch (c.way) {
        case Way::FileExit:
            w().menus.mnSalir->trigger();
            break;
        case Way::CloseBox:
            w().close();
            break;
        case Way::Escape:
            QApplication::setActiveWindow(&w());
            QTest::keyClick(&w(), Qt::Key_Escape);
            break;
        }
    }));
    const auto lastStop = std::find_if(sent.rbegin(), sent.rend(), [](const Command &x) {
        return x.kind == Command::Kind::Letter && x.bytes[0] == 'S';
    });
    ASSERT_NE(lastStop, sent.rend());
    for (const int key : {CTRL_THR1, CTRL_THR2}) {
        EXPECT_NE(std::find_if(sent.begin(), lastStop.base(),
                               [key](const Command &x) {
                                   return x.kind == Command::Kind::ParamWrite &&
                                          x.bytes[0] == key && x.bytes[1] == 0 && x.bytes[2] == 0;
                               }),
                  lastStop.base())
            << "throttle " << key << " closed before the last \"S\"";
    }
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 0);
}

INSTANTIATE_TEST_SUITE_P(Bench, Exit, ::testing::ValuesIn([] {
                             std::vector<ExitCase> cases;
                             for (const Way way : {Way::FileExit, Way::CloseBox, Way::Escape})
                                 for (const bool kept : {false, true})
                                     cases.push_back({way, kept});
                             return cases;
                         }()),
                         [](const auto &info) { return exitCaseName(info.param); });

enum class Closer { F9, Alarm };

class DuringABrakeMap : public ReportedThrottle, public ::testing::WithParamInterface<Closer>
{
};

// With a brake map on its way, F9 and an alarm's throttle 0 close the
// throttle the controller reports open at once: the transfer ends first
// (protected mode off), the operator is told the map was not sent whole,
// and ten seconds on the bench holds the throttle closed.
TEST_P(DuringABrakeMap, TheThrottleClosesAndEndsTheTransfer)
{
    ASSERT_NO_FATAL_FAILURE(connect(4));
    ASSERT_NO_FATAL_FAILURE(controllerOpens());
    kv::controllerwin::frmRoadSimul *road = sendBrakeMap();
    ASSERT_NE(road, nullptr) << "the brake map goes out";
    asked.clear();
    const std::size_t from = sim->sim().commands().size();
    if (GetParam() == Closer::F9)
        pressF9();
    else
        program.gauges->env.alarms.AlarmAction(2, -1);
    EXPECT_FALSE(road->transfer->running()) << "ended at once";
    EXPECT_EQ(road->lblstate->text(), "Stopped");
    run(10000);
    const std::vector<Write> sent = writes(from);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(std::vector<Write>(sent.begin(), sent.begin() + 2),
              (std::vector<Write>{{CTRL_SECURE_MODE, kSecureOff}, {CTRL_THR1, 0}}));
    EXPECT_EQ(toldCut(), 1) << asked.join('\n').toStdString();
    EXPECT_TRUE(asked.filter("A table transfer is running").isEmpty())
        << asked.join('\n').toStdString();
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 0);
    EXPECT_EQ(sim->sim().params().value(key::kSecureMode), kSecureOff);
    road->close();
}

INSTANTIATE_TEST_SUITE_P(Bench, DuringABrakeMap, ::testing::Values(Closer::F9, Closer::Alarm),
                         [](const auto &info) {
                             return info.param == Closer::F9 ? "F9" : "Alarm";
                         });

class AlarmDuringALoss : public ReportedThrottle, public ::testing::WithParamInterface<int>
{
};

// The link lost under the throttle the controller reports open, an alarm
// closes it: owed, it goes out once the controller is back (model 3 sends
// no parameter frame at the handshake, model 5 reports the throttle still
// open in its frame), and the bench holds it closed ten seconds on.
TEST_P(AlarmDuringALoss, IsOwedAndPaid)
{
    ASSERT_NO_FATAL_FAILURE(connect(GetParam()));
    ASSERT_NO_FATAL_FAILURE(controllerOpens());
    kv::devicelink::DeviceLinkState &s = program.link.state;
    sim->sim().setLinkLost(true);
    ASSERT_TRUE(run(5000, [&] { return s.link.connected == 0; })) << "the loss is seen";
    program.gauges->env.alarms.AlarmAction(2, -1);
    run(1000);
    sim->sim().setLinkLost(false);
    const std::size_t back = sim->sim().commands().size();
    ASSERT_TRUE(run(20000, [&] { return s.link.connected != 0 && s.link.link_state >= 3; }))
        << "the link returns";
    run(10000);
    EXPECT_EQ(writes(back), (std::vector<Write>{{CTRL_THR1, 0}}));
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 0);
}

INSTANTIATE_TEST_SUITE_P(Bench, AlarmDuringALoss, ::testing::Values(3, 5),
                         [](const auto &info) { return "model" + std::to_string(info.param); });

// A brake map on its way as the controller falls mute (it still hears): the
// transfer ends, its protected mode off goes out after the controller's
// last byte, and the loss is seen. The program closed then pays that end
// before its last "S", beside both throttles, the one the controller
// reported open among them.
TEST_F(ReportedThrottle, ACloseDuringALossPaysTheCutTransfersEnd)
{
    ASSERT_NO_FATAL_FAILURE(connect(4));
    ASSERT_NO_FATAL_FAILURE(controllerOpens());
    kv::controllerwin::frmRoadSimul *road = sendBrakeMap();
    ASSERT_NE(road, nullptr) << "the brake map goes out";
    kv::devicelink::DeviceLinkState &s = program.link.state;
    sim->sim().faults().setSilent(true);
    ASSERT_TRUE(run(5000, [&] { return s.link.connected == 0; })) << "the loss is seen";
    ASSERT_FALSE(road->transfer->running());
    std::vector<Command> sent;
    ASSERT_NO_FATAL_FAILURE(exitForGood(sent));
    std::vector<Write> closing;
    for (const Command &x : sent)
        if (x.kind == Command::Kind::ParamWrite)
            closing.push_back({x.bytes[0], x.bytes[1] + 256 * x.bytes[2]});
    EXPECT_NE(std::find(closing.begin(), closing.end(), Write{CTRL_SECURE_MODE, kSecureOff}),
              closing.end())
        << "protected mode off";
    EXPECT_NE(std::find(closing.begin(), closing.end(), Write{CTRL_THR1, 0}), closing.end());
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 0);
}

} // namespace
} // namespace kv::run::test
