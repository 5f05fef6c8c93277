// What the controller's report changes, against the bench simulator on a
// pseudo-terminal: a late answer to the return's handshake still pays what
// a loss left owed, and a parameter frame asked for before the program's
// last write of an output leaves that output as the program wrote it, in
// the copy and in every window.
#include "BenchRun.h"

#include "mainapp/controllerwin/frmThrottle.h"
#include "mainapp/mainwindow/BenchNote.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include "ShownWindow.h"
#include "WindowShot.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kv::run::test
{
namespace
{

using kv::chart::CTRL_THR1;

class ControllerReport : public BenchRun
{
protected:
    // Connected to the simulator of `model`, the main window shown.
    void connect(int model)
    {
        kv::benchsim::Config config;
        config.model = model;
        begin(config);
        pinAutomaticStop();
        w().resize(1000, 700);
        w().show();
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state >= 3 && s.link.connected != 0; }));
        run(1500);
    }
    void pressF9()
    {
        QApplication::setActiveWindow(&w());
        QTest::keyClick(&w(), Qt::Key_F9);
    }
    // The commands the controller received from `from` on: a letter as
    // itself, a parameter write as "key=raw" (its check byte right).
    std::vector<std::string> received(std::size_t from) const
    {
        std::vector<std::string> out;
        const auto &all = sim->sim().commands();
        for (std::size_t i = from; i < all.size(); ++i) {
            const Command &c = all[i].command;
            if (c.kind == Command::Kind::Letter)
                out.emplace_back(1, char(c.bytes[0]));
            else if (c.kind == Command::Kind::ParamWrite && c.checkOk)
                out.push_back(std::to_string(c.bytes[0]) + "=" +
                              std::to_string(c.bytes[1] + 256 * c.bytes[2]));
            else
                out.push_back("other");
        }
        return out;
    }
    static std::string write(int key, int raw)
    {
        return std::to_string(key) + "=" + std::to_string(raw);
    }
    QString comment() { return w().estado->text(QStringLiteral("comment")); }
};

// A model that sends no parameter frame at the handshake, its answer to the
// return's "C" held back `heldMs`.
class LateAnswer : public ControllerReport, public ::testing::WithParamInterface<int>
{
};

// F9 opened the throttle, the link is lost and returns, and the controller
// answers the return's "C" late: the closing owed at the loss goes out once
// the answer has come (never into the silence before it), the bench holds
// the throttle shut ten seconds on, and the status bar says the link is
// back.
TEST_P(LateAnswer, PaysTheClosingOwedAtTheLoss)
{
    ASSERT_NO_FATAL_FAILURE(connect(3));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    pressF9();
    run(500);
    ASSERT_EQ(sim->sim().params().raw(CTRL_THR1), 255);

    sim->sim().setLinkLost(true);
    ASSERT_TRUE(run(4000, [&] { return s.link.connected == 0; })) << "the loss is seen";
    run(2000);
    sim->sim().setLinkLost(false);
    const std::size_t back = sim->sim().commands().size();
    ASSERT_TRUE(run(20000, [this] { return program.linkMachine.handshakeRunning(); }))
        << "the return's handshake begins";
    // Its "C" is on its way: what the controller sends from here waits.
    sim->sim().faults().pause(GetParam());
    ASSERT_TRUE(run(2000, [this] { return !program.linkMachine.handshakeRunning(); }));
    for (const std::string &sent : received(back))
        EXPECT_TRUE(sent == "S" || sent == "C") << sent << ": nothing owed goes into the silence";
    EXPECT_TRUE(program.link.gate.awaitingReport());
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 255);

    ASSERT_TRUE(run(2000, [this] { return !program.link.gate.awaitingReport(); }))
        << "the late answer counts";
    run(1500);
    EXPECT_EQ(comment(), kv::mainwindow::BenchNote::backText());
    run(10000);
    EXPECT_EQ(received(back), (std::vector<std::string>{"S", "C", "S", write(CTRL_THR1, 0)}));
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 0) << "the bench's throttle shut";
    EXPECT_NE(s.link.connected, 0);
    EXPECT_TRUE(program.link.gate.held()) << "nobody acted since the return";
    EXPECT_EQ(comment(), kv::mainwindow::BenchNote::backText());
}

INSTANTIATE_TEST_SUITE_P(Held, LateAnswer, ::testing::Values(150, 500),
                         [](const auto &info) { return std::to_string(info.param) + "ms"; });

// Who moved the throttle between the window's request for the frame and
// the frame: the operator (a step of the window's slider at once), or the
// controller itself before the request (nobody wrote it since).
enum class Mover { Operator, Controller };

struct FrameCase {
    int model;
    Mover mover;
};

class FrameAskedBefore : public ControllerReport, public ::testing::WithParamInterface<FrameCase>
{
};

// The throttle window asks for the frame as it opens, and the frame comes
// 400 ms later. A step written after the request stays the value in force:
// the window and the copy keep it, the bench holds it ten seconds on, and
// F9 reads the throttle as open. What the controller set itself, nobody
// having written it since, the frame reports and the program takes, and F9
// reads that throttle as open too.
TEST_P(FrameAskedBefore, LeavesAnOutputWrittenSinceAsWritten)
{
    const FrameCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connect(c.model));
    const int own = kv::chart::RawParameterValue(CTRL_THR1, 40);
    if (c.mover == Mover::Controller)
        sim->sim().params().setRaw(CTRL_THR1, own);
    const std::size_t from = sim->sim().commands().size();
    w().menus.mnThrottleConfig->trigger();
    auto *throttle = kv::test::ShownWindow<kv::controllerwin::frmThrottle>();
    ASSERT_NE(throttle, nullptr);
    // The request is on its way: the frame it asks for comes 400 ms late.
    sim->sim().faults().pause(400);
    if (c.mover == Mover::Operator)
        throttle->vThrottle->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    const float inForce =
        c.mover == Mover::Operator ? program.link.ReadParam(CTRL_THR1) : 40.0f;
    ASSERT_GT(inForce, 0);
    const int raw = kv::chart::RawParameterValue(CTRL_THR1, inForce);
    run(300);
    ASSERT_EQ(program.link.state.params.config_answered, 0) << "the frame is still held";
    ASSERT_TRUE(run(1000, [this] { return program.link.state.params.config_answered != 0; }))
        << "the frame came";
    run(200);

    const int percent = int(std::lround(inForce));
    EXPECT_EQ(throttle->vThrottle->value(), percent);
    EXPECT_EQ(throttle->lblTHR->text(), QString::number(int(inForce)) + "%");
    EXPECT_FLOAT_EQ(program.link.ReadParam(CTRL_THR1), inForce) << "the copy";
    kv::test::SaveShot(*throttle, QStringLiteral("throttle-frame-asked-before-model%1-%2")
                                      .arg(c.model)
                                      .arg(c.mover == Mover::Operator ? "step" : "own"));
    run(10000);
    EXPECT_EQ(throttle->vThrottle->value(), percent);
    EXPECT_FLOAT_EQ(program.link.ReadParam(CTRL_THR1), inForce);
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), raw) << "the bench";
    // The request, the stream for the window and the step; then only the
    // stream's keep-alive.
    const std::vector<std::string> sent = received(from);
    std::vector<std::string> expected{"&", "R"};
    if (c.mover == Mover::Operator)
        expected.push_back(write(CTRL_THR1, raw));
    ASSERT_GE(sent.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + expected.size()), expected);
    for (std::size_t i = expected.size(); i < sent.size(); ++i)
        EXPECT_EQ(sent[i], "R") << i;

    const std::size_t beforeF9 = sim->sim().commands().size();
    pressF9();
    run(500);
    const std::vector<std::string> closed = received(beforeF9);
    EXPECT_NE(std::find(closed.begin(), closed.end(), write(CTRL_THR1, 0)), closed.end())
        << "F9 closes the open throttle";
    run(10000);
    EXPECT_EQ(sim->sim().params().raw(CTRL_THR1), 0);
    EXPECT_EQ(throttle->vThrottle->value(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bench, FrameAskedBefore,
                         ::testing::Values(FrameCase{3, Mover::Operator},
                                           FrameCase{4, Mover::Operator},
                                           FrameCase{5, Mover::Operator},
                                           FrameCase{4, Mover::Controller}),
                         [](const auto &info) {
                             return "model" + std::to_string(info.param.model) +
                                    (info.param.mover == Mover::Operator ? "_Operator"
                                                                         : "_Controller");
                         });

} // namespace
} // namespace kv::run::test
