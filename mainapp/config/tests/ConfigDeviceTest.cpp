/*
 * Tests of the roller-teeth entry, of the controller model choices, and of TeethFrameSender, which
 * sends a frame's bytes one per tick and queues the frames that follow. TeethTest starts with
 * model detection off and model 1. Each test sets the model in app.cfg before open(), because the
 * dialog reads it when opened. Links, questions and controller parameters go through the fixture's
 * link, replies and params.
 */
#include "ConfigFixture.h"

#include "BenchSimHarness.h"
#include "WaitUntil.h"

#include "platform/MonoClock.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace kv::config::test
{
namespace
{

using Bytes = kv::benchsim::Bytes;
using kv::devicelink::TeethFrameSender;

class TeethTest : public ConfigTest
{
protected:
    // Auto-detect off and model 1 give every test the same starting model; tests that need another
    // set it themselves before opening.
    void SetUp() override
    {
        app.cfg.auto_model = 0;
        app.cfg.device_model = 1;
    }
    // Returns the controller parameter writes, as (parameter, value) pairs in their order, that
    // validating the teeth entry makes under the given model; earlier writes from opening are
    // cleared first.
    std::vector<std::pair<int, float>> sentAfterValidate(int model, const QString &teeth)
    {
        app.cfg.device_model = static_cast<std::int16_t>(model);
        auto dlg = open();
        params.changes.clear();
        dlg->txtDientes->setText(teeth);
        dlg->txtDientes_Validate();
        return params.changes;
    }
};

// Models 1 and 3 choose the prescaler from the teeth: 12 gives 1, 13 and 49 give 4, 50 gives 16.
// Input that is empty, zero, negative or not a number becomes 1 tooth, and 300 is cut to 255.
// Model 5 with 134 teeth keeps prescaler 1.
TEST_F(TeethTest, TeethGiveThePrescalerAndAreKeptWithinOneByte)
{
    struct Case {
        int model;
        QString typed;
        QString teeth, prescaler;
    };
    for (const Case &c :
         {Case{1, "12", "12", "1"}, Case{1, "13", "13", "4"}, Case{3, "49", "49", "4"},
          Case{1, "50", "50", "16"}, Case{1, "0", "1", "1"}, Case{1, "-7", "1", "1"},
          Case{1, "", "1", "1"}, Case{1, "300", "255", "16"}, Case{1, "abc", "1", "1"},
          Case{5, "134", "134", "1"}}) {
        app.cfg.device_model = static_cast<std::int16_t>(c.model);
        auto dlg = open();
        dlg->txtDientes->setText(c.typed);
        emit dlg->txtDientes->editingFinished();
        EXPECT_EQ(dlg->txtDientes->text(), c.teeth) << c.typed.toStdString();
        EXPECT_EQ(dlg->txtPrescaler->text(), c.prescaler) << c.typed.toStdString();
        EXPECT_EQ(app.cfg.roller_teeth, c.teeth.toInt());
        EXPECT_EQ(stored("dyno1", "teeth"), c.teeth);
    }
}

// The comparison is order-sensitive. Model 4 sends the load-cell scale and zero, the teeth, then
// prescaler 16. Model 5 adds parameter 238 = 0 before prescaler 1. Model 3 sends nothing.
TEST_F(TeethTest, NewerModelsTakeTheTeethAsParameters)
{
    using P = std::pair<int, float>;
    app.cfg.lcell_scale = 5000;
    app.cfg.lcell_zero = 32000;
    EXPECT_EQ(sentAfterValidate(4, "134"),
              (std::vector<P>{{219, 5000}, {218, 32000}, {206, 134}, {197, 16}}));
    EXPECT_EQ(sentAfterValidate(5, "134"),
              (std::vector<P>{{219, 5000}, {218, 32000}, {206, 134}, {238, 0}, {197, 1}}));
    EXPECT_TRUE(sentAfterValidate(3, "134").empty());
}

// The two frames go out back to back. Ticks 1 to 6 give a, ab, ab, abc, abcd, abcd: one byte per
// tick, and one idle tick after each frame before the next one starts.
TEST(TeethFrameSenderTest, FramesGoOneBytePerTickAndWaitTheirTurn)
{
    QByteArray out;
    int done = 0;
    TeethFrameSender sender([&](char b) { out.append(b); });
    QObject::connect(&sender, &TeethFrameSender::frameDone, [&] { ++done; });
    sender.send("ab");
    sender.send("cd"); // while the first is going out
    EXPECT_TRUE(out.isEmpty());
    const char *expected[] = {"a", "ab", "ab", "abc", "abcd", "abcd"};
    for (const char *e : expected) {
        sender.tick();
        EXPECT_EQ(out, QByteArray(e));
    }
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(sender.busy());
}

// Real clock: each byte, the first one included, leaves at least 45 ms after the one before, which
// allows some slack below 50 ms.
TEST(TeethFrameSenderTest, BytesLeave50MsApart)
{
    std::vector<std::int64_t> times;
    TeethFrameSender sender([&](char) { times.push_back(kv::platform::nowMs()); });
    const std::int64_t start = kv::platform::nowMs();
    sender.send(QByteArray("X\x86\x10\x01", 4));
    QTRY_VERIFY_WITH_TIMEOUT(!sender.busy(), kv::test::generousMs(3000));
    ASSERT_EQ(times.size(), 4u);
    EXPECT_GE(times[0] - start, 45);
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 45) << i;
}

// A simulated model 1 controller on port 7, with idle chatter off, so that the received bytes are
// only the two teeth frames.
TEST_F(TeethTest, TheFrameReachesTheController)
{
    kv::benchsim::Config config;
    config.model = 1;
    config.switches.idleChatter = false;
    auto sim = kv::test::BenchSimHarness::onPty(7, config);
    ASSERT_EQ(chart.PortOpen(7), 1);
    link.state.link.port_open = true;
    QWidget owner;
    auto dlg = open(&owner);
    dlg->txtDientes->setText("134");
    emit dlg->txtDientes->editingFinished();
    sim->syncToClock();
    sim->sim().clearReceived();
    yes();
    dlg->cmdSendTeeth_Click();
    yes();
    dlg->txtDientes->setText("12");
    emit dlg->txtDientes->editingFinished();
    dlg->cmdSendTeeth_Click(); // queued behind the first frame
    // Two sends, each with a question and an informative reply, make four messages.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[1].kind, Dialogs::Kind::Information);
    // The dialog may close before the frames are out.
    dlg.reset();
    // Waits until both four-byte frames have arrived and the sender is idle, which shows the queue
    // keeps running after the dialog is destroyed.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            sim->syncToClock();
            return sim->receivedBytes().size() >= 8 && !link.teethSetUp.busy();
        }(),
        kv::test::generousMs(3000));
    sim->pump();
    EXPECT_EQ(sim->receivedBytes(), (Bytes{0x58, 0x86, 0x10, 0x01, 0x58, 0x0C, 0x01, 0x01}));
}

// With the link closed, only a warning is shown; once it is open, a no answer queues no frame.
TEST_F(TeethTest, SendTeethNeedsAnOpenLinkAndAYes)
{
    auto dlg = open();
    dlg->cmdSendTeeth_Click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, Dialogs::Kind::Warning);
    link.state.link.port_open = true;
    no();
    dlg->cmdSendTeeth_Click();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(link.teethSetUp.busy());
}

// Ok asks about sending only when the teeth were edited; the new count is taken even when the
// answer is no.
TEST_F(TeethTest, OkAsksToSendChangedTeethOnlyWithTheLinkOpen)
{
    link.state.link.port_open = true;
    auto dlg = open();
    dlg->cmdAceptar_Click();
    EXPECT_TRUE(asked.empty());
    dlg = open();
    dlg->txtDientes->setText("60");
    emit dlg->txtDientes->textEdited("60");
    no();
    dlg->cmdAceptar_Click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, Dialogs::Kind::Question);
    EXPECT_EQ(app.cfg.roller_teeth, 60);
}

// The hook stands in for the detection probe and resets the model to 0. Turning auto-detect on
// therefore unchecks option 4, disables the options and the zero field, and greys txtP with the
// button colour.
TEST_F(TeethTest, ModelOptionsAndAutoDetect)
{
    int probes = 0;
    hooks.SetLinkState0 = [&] {
        ++probes;
        app.cfg.device_model = 0;
    };
    auto dlg = open();
    EXPECT_TRUE(dlg->optKVx[1]->isChecked());
    EXPECT_FALSE(dlg->txtLoadCell_zero->isEnabled());
    dlg->optKVx[4]->click();
    EXPECT_EQ(app.cfg.device_model, 4);
    EXPECT_TRUE(dlg->txtLoadCell_zero->isEnabled());
    EXPECT_EQ(stored("dyno1", "kvx"), "4");
    EXPECT_EQ(dlg->txtP->palette().color(QPalette::Base), dlg->palette().color(QPalette::Base));

    dlg->chkAutoKVx->click();
    EXPECT_EQ(app.cfg.auto_model, 1);
    EXPECT_EQ(probes, 1);
    EXPECT_FALSE(dlg->optKVx[4]->isEnabled());
    EXPECT_FALSE(dlg->optKVx[4]->isChecked());
    EXPECT_FALSE(dlg->txtLoadCell_zero->isEnabled());
    EXPECT_EQ(dlg->txtP->palette().color(QPalette::Base), dlg->palette().color(QPalette::Button));

    // The controller announces its model while the dialog is open.
    link.SetDeviceModel(5);
    EXPECT_TRUE(dlg->optKVx[5]->isChecked());
    EXPECT_FALSE(dlg->cmdSendTeeth->isEnabled());
    EXPECT_EQ(dlg->txtPrescaler->text(), "1");
}

} // namespace
} // namespace kv::config::test
