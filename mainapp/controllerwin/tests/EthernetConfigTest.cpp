// The network settings window against the bench simulator on a loopback
// TCP link: the settings read, a changed and confirmed value sent and
// acknowledged, unchanged, refused and unconfirmed values kept back, and a
// controller that does not answer.
#include "ControllerWinFixture.h"

#include "mainapp/controllerwin/frmEthernetConfig.h"

#include "BenchSimHarness.h"
#include "WaitUntil.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace kv::controllerwin::test
{
namespace
{

// Each test gets a fresh bench simulator behind a loopback TCP socket, so the window talks to it
// over the same path a networked controller would use.
class EthernetConfigTest : public ControllerWinTest
{
protected:
    void SetUp() override
    {
        // Idle chatter is switched off before normalize, so the settings answers are the only
        // traffic the simulator puts on the link.
        kv::benchsim::Config config;
        config.switches.idleChatter = false;
        kv::benchsim::normalize(config);
        sim = kv::test::BenchSimHarness::onTcp(config);
        ASSERT_TRUE(sim);
        // Socket type 2 and the simulator's port, together with the loopback host, point the link
        // at the harness. PortOpen returning 1 is taken as opened.
        chart.setSocket(kv::chart::SC_Socket_Type, 2);
        chart.setSocket(kv::chart::SC_TCP_port, std::int16_t(sim->tcpPort()));
        chart.setRemoteHost(QStringLiteral("127.0.0.1"));
        ASSERT_EQ(chart.PortOpen(0), 1);
        // The link state is marked open by hand, the same way connect() in the fixture sets the
        // link state.
        link.state.link.port_open = true;
        // The simulator has to be pumped while polling so that it accepts the incoming connection.
        // The wait gives up after 2000 ms.
        ASSERT_TRUE(kv::test::waitUntil(
            [this] {
                sim->pump();
                return sim->tcpConnected();
            },
            2000));
    }
    void TearDown() override { chart.PortClose(); }

    // Moves bytes both ways until `done` holds (real time: the link reads
    // in its own thread).
    bool exchange(const std::function<bool()> &done)
    {
        // Each round runs the simulator for 20 ms and then lets the link consume what arrived,
        // before done is checked. The 2000 ms limit turns a silent controller into a failed
        // assertion instead of a hang.
        return kv::test::waitUntil(
            [&] {
                sim->step(20);
                link.Oncom();
                return done();
            },
            2000);
    }

    // The network setting frames the simulator received: id and value bytes.
    std::vector<kv::benchsim::Bytes> settingsSent()
    {
        std::vector<kv::benchsim::Bytes> out;
        for (const auto &c : sim->sim().commands())
            if (c.command.kind == kv::benchsim::Command::Kind::Setting)
                out.emplace_back(c.command.bytes.begin() + 1, c.command.bytes.end() - 1);
        return out;
    }

    void leave(frmEthernetConfig &w, QLineEdit *box, const QString &text)
    {
        box->setText(text);
        // The box is mapped to its setting id (port 2, IP 4, MAC 6). These are the same ids that
        // NetAnswerText and NetValidated use.
        w.leaveBox(box == w.txtPort ? 2 : box == w.txtIP ? 4 : 6);
    }

    std::unique_ptr<kv::test::BenchSimHarness> sim;
};

TEST_F(EthernetConfigTest, ReadsTheSettingsAndSendsAConfirmedChange)
{
    auto *w = new frmEthernetConfig(env());
    EXPECT_TRUE(link.state.windows.frmEthernetConfig_open);
    EXPECT_EQ(w->txtPort->text(), "") << "empty until the answers come";
    // The window is opened without waiting for any answers, so this flag and the empty port box
    // show the state before anything has come back.
    EXPECT_TRUE(link.state.link.network_answer_waiting) << "answer bytes are taken as such";
    ASSERT_TRUE(exchange([w] { return !w->txtMAC->text().isEmpty(); }));
    EXPECT_EQ(w->txtPort->text(), QString::number(sim->tcpPort()));
    EXPECT_EQ(w->txtIP->text(), "127.0.0.1");
    EXPECT_EQ(w->txtMAC->text(), "00-1A-2B-3C-4D-5E");
    EXPECT_FALSE(w->tmrAnswer->isActive());
    EXPECT_TRUE(link.state.live.ch_raw[40] < 0) << "no answer byte was taken for a data frame";
    EXPECT_FALSE(link.state.link.network_answer_waiting) << "from now on they are data keys";

    // Leaving the box with its known value sends nothing and asks nothing, so the single question
    // counted below belongs to 10.0.0.7.
    leave(*w, w->txtIP, "127.0.0.1"); // unchanged: nothing goes out
    leave(*w, w->txtIP, "10.0.0.7");
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(w->tmrAnswer->isActive()) << "waits for the acknowledgement";
    ASSERT_TRUE(exchange([w] { return !w->tmrAnswer->isActive(); }));
    // Exactly one frame goes out, and the simulator now holds the new address as its setting 4.
    EXPECT_EQ(settingsSent(), (std::vector<kv::benchsim::Bytes>{{4, 10, 0, 0, 7}}));
    EXPECT_EQ(sim->sim().networkSetting(4), (kv::benchsim::Bytes{10, 0, 0, 7}));
    EXPECT_EQ(w->lblStatus->text(), "The controller took the new IP.");

    leave(*w, w->txtIP, "10.0.0.7"); // now the known value
    // After the acknowledgement the new value counts as known, so leaving the box with it asks no
    // second question.
    EXPECT_EQ(asked.size(), 1);

    // A fresh read shows what the controller keeps.
    w->cmdChannels->click();
    // The MAC box empties and fills again, so waiting for it to fill means the reread has
    // finished.
    ASSERT_TRUE(exchange([w] { return !w->txtMAC->text().isEmpty(); }));
    EXPECT_EQ(w->txtIP->text(), "10.0.0.7");
    finish(w);
    EXPECT_FALSE(link.state.windows.frmEthernetConfig_open);
    EXPECT_FALSE(link.hooks.NetworkAnswer) << "the answers go nowhere once it closed";
}

TEST_F(EthernetConfigTest, InvalidOrUnconfirmedValuesAreNotSent)
{
    auto *w = new frmEthernetConfig(env());
    ASSERT_TRUE(exchange([w] { return !w->txtMAC->text().isEmpty(); }));
    // 70000 is above the port range, which tops out at 65535. The only question asked is the
    // error, and the box keeps the text instead of reverting.
    leave(*w, w->txtPort, "70000");
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("not a valid Port")) << asked[0].toStdString();
    EXPECT_EQ(w->txtPort->text(), "70000") << "the typed text stays";
    // A five-group MAC is invalid too. The Yes answer still in force does not cause it to be sent.
    leave(*w, w->txtMAC, "00-1A-2B-3C-4D");
    answer = QMessageBox::No;
    leave(*w, w->txtMAC, "02-00-00-00-00-01");
    EXPECT_EQ(w->txtMAC->text(), "00-1A-2B-3C-4D-5E") << "refused: the known value again";
    answer = QMessageBox::Yes;
    // The lowercase "0a" is accepted and goes out as byte 0x0A. The single frame checked below
    // shows that the invalid port, the short MAC and the refused MAC never left.
    leave(*w, w->txtMAC, "02-00-00-00-00-0a");
    ASSERT_TRUE(exchange([w] { return !w->tmrAnswer->isActive(); }));
    EXPECT_EQ(settingsSent(), (std::vector<kv::benchsim::Bytes>{{6, 2, 0, 0, 0, 0, 0x0A}}));
    finish(w);
}

TEST_F(EthernetConfigTest, AControllerThatDoesNotAnswerIsReported)
{
    // With the link lost the simulator answers nothing, so the timer started on opening stays
    // armed.
    sim->sim().setLinkLost(true);
    auto *w = new frmEthernetConfig(env());
    EXPECT_TRUE(w->tmrAnswer->isActive());
    for (int i = 0; i < 5; ++i) {
        sim->step(20);
        link.Oncom();
    }
    // The timer slot is called directly in place of its timeout. It reports every setting still
    // unanswered, in the order port, IP, MAC.
    w->tmrAnswer_Timer();
    EXPECT_EQ(w->lblStatus->text(), "The controller did not answer for: Port, IP, MAC.");
    // The same text is shown in a dialog as well as in the status label.
    EXPECT_EQ(asked, QStringList{w->lblStatus->text()});
    EXPECT_EQ(w->txtIP->text(), "");
    finish(w);
}

} // namespace
} // namespace kv::controllerwin::test
