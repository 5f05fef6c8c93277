// A configuration imported while the controller is away (detached behind an
// open pseudo-terminal, or behind a TCP socket that is closed), the program
// started again before the controller is back: the file's values reach the
// controller at the connect, byte for byte, and are in the store at exit.
#include "CfgLines.h"
#include "ConfigFixture.h"
#include "LinkRun.h"

#include "BenchSimHarness.h"
#include "LoopbackPeers.h"

#include "mainapp/common/NumberText.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QDir>

#include <sys/socket.h>

#include <algorithm>

namespace kv::config::test
{
namespace
{

using namespace kv::chart;

constexpr int kCom = 7;

enum class Transport { Pty, Tcp };

// The file's lines and the controller keys they set, in key order.
struct Imported {
    const char *section, *key, *value;
    int controllerKey;
    // The controller's count of the line's value.
    int raw() const { return RawParameterValue(controllerKey, kv::common::readSingle(value)); }
};
const Imported kImported[] = {
    {"KVX_data", "TD", ".7", CTRL_TD},
    {"KVX_data", "KP", "2.5", CTRL_KP},
    {"cell", "zero", "32100", CTRL_LC_ZERO},
    {"KVX_data", "Brake Panic", "10", CTRL_BRAKE_PANIC},
};

// The line's parameter frame as the program writes it.
std::vector<int> paramFrame(const Imported &line)
{
    const int raw = line.raw();
    const std::uint8_t bytes[] = {std::uint8_t(line.controllerKey), std::uint8_t(raw & 0xFF),
                                  std::uint8_t(raw >> 8)};
    return {bytes[0], bytes[1], bytes[2], XorChecksum(bytes, 3)};
}

class ImportAwayTest : public ConfigTest, public ::testing::WithParamInterface<Transport>
{
protected:
    void SetUp() override
    {
        app.cfg.auto_model = 0;
        app.cfg.device_model = 5;
        app.cfg.firmware_ver = 5;
        app.cfg.prescaler = 1;
        kv::benchsim::Config config;
        config.model = 5;
        config.firmware = 5;
        config.switches.idleChatter = false;
        kv::benchsim::normalize(config);
        sim = GetParam() == Transport::Pty ? kv::test::BenchSimHarness::onPty(kCom, config)
                                           : kv::test::BenchSimHarness::onTcp(config);
        ASSERT_TRUE(sim);
        app.cfg.roller_teeth = std::int16_t(sim->sim().teeth());
        for (const Imported &i : kImported)
            ASSERT_NE(i.raw(), sim->sim().params().raw(i.controllerKey))
                << i.key << ": the controller holds another value";
    }
    QString file(const QString &name) const
    {
        return QDir(QString::fromStdString(home.root())).filePath(name);
    }
    // The file's lines imported through the dialog, nothing refused.
    void import()
    {
        std::vector<CfgLine> lines;
        for (const Imported &i : kImported)
            lines.push_back({i.section, i.key, i.value});
        writeCfg(file("import.cfg"), lines);
        const auto dlg = open();
        path(file("import.cfg"));
        asked.clear();
        dlg->cmdCargar_Click();
        for (const Dialogs::Request &r : asked)
            EXPECT_NE(r.kind, Dialogs::Kind::Warning) << r.text.toStdString();
    }
    // The program exits: it saves its settings and closes the port.
    static void exit(kv::common::App &app, KVView38 &chart)
    {
        kv::common::SaveSettings(app);
        chart.PortClose();
    }

    kv::platform::TestClock clock;
    std::unique_ptr<kv::test::BenchSimHarness> sim;
};

TEST_P(ImportAwayTest, TheFilesValuesReachTheControllerAtTheConnectAfterARestart)
{
    const bool pty = GetParam() == Transport::Pty;
    {
        // Away: on a pseudo-terminal the controller was read, then detached
        // behind the open port; on TCP its socket is closed.
        LinkRun run(app, chart, link, clock, *sim);
        if (pty) {
            ASSERT_TRUE(run.open(kCom));
            ASSERT_TRUE(run.connect());
            sim->sim().setLinkLost(true);
        } else {
            run.open(0, kv::chart::test::UnusedPort(SOCK_STREAM));
        }
        import();
        run.run(1000);
        exit(app, chart);
    }
    sim->sim().setLinkLost(false);
    sim->sim().clearReceived();

    Restarted again(QString::fromStdString(home.configDir()));
    ASSERT_EQ(again.app.store.filePath(kv::common::kAppSettings),
              app.store.filePath(kv::common::kAppSettings));
    LinkRun run(again.app, again.chart, again.link, clock, *sim);
    ASSERT_TRUE(pty ? run.open(kCom) : run.open(0, sim->tcpPort()));
    ASSERT_TRUE(run.connect());
    run.run(1000);

    // The handshake, the file's values where the controller's frame differed
    // from them, the frame asked again (by the resend and by the handshake),
    // the handshake's end.
    std::vector<int> expected = {'S', 'S', 'C', 'V', '&'};
    for (const Imported &i : kImported) {
        const std::vector<int> frame = paramFrame(i);
        expected.insert(expected.end(), frame.begin(), frame.end());
    }
    expected.insert(expected.end(), {'&', '&', 'S'});
    const kv::benchsim::Bytes received = sim->receivedBytes();
    EXPECT_EQ(std::vector<int>(received.begin(), received.end()), expected);
    for (const Imported &i : kImported) {
        SCOPED_TRACE(i.key);
        EXPECT_EQ(sim->sim().params().raw(i.controllerKey), i.raw());
        EXPECT_EQ(RawParameterValue(i.controllerKey,
                                    again.link.ReadParam(std::int16_t(i.controllerKey))),
                  i.raw());
    }
    EXPECT_TRUE(again.link.state.params.owed.empty()) << "the controller reported them";

    exit(again.app, again.chart);
    // Each value as the store holds it, read as the program reads it.
    const auto stored = [&](const QString &section, const QString &key, int controllerKey) {
        return RawParameterValue(controllerKey,
                                 kv::common::readSingle(again.app.store.read(
                                     kv::common::kAppSettings, section, key, "-999999")));
    };
    for (const Imported &i : kImported) {
        SCOPED_TRACE(i.key);
        EXPECT_EQ(stored(i.section, i.key, i.controllerKey), i.raw());
        EXPECT_EQ(stored("KVX_data", ConfigName(i.controllerKey), i.controllerKey), i.raw());
    }
    EXPECT_EQ(again.app.store.read(kv::common::kAppSettings, "KVX_data", "owed", "<none>"),
              "<none>");
}

// Whether the controller received `frame`, byte for byte.
bool receivedFrame(const kv::benchsim::Bytes &received, const std::vector<int> &frame)
{
    const std::vector<int> bytes(received.begin(), received.end());
    return std::search(bytes.begin(), bytes.end(), frame.begin(), frame.end()) != bytes.end();
}

// The parameter writes among `received` (the handshake's letters passed).
int paramWrites(const kv::benchsim::Bytes &received)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < received.size(); ++i)
        if (received[i] >= 0xC0 && XorChecksum(&received[i], 3) == received[i + 3]) {
            ++n;
            i += 3;
        }
    return n;
}

// An automatic-model store that has never met its controller (the profile
// says model 1): the program started, the file imported while the
// controller is away, the program started again; at the connect the
// controller (model 5) is sent every value and holds it.
TEST_P(ImportAwayTest, AnImportBeforeTheModelIsKnownReachesTheControllerAtTheConnect)
{
    const bool pty = GetParam() == Transport::Pty;
    app.cfg.auto_model = 1;
    app.cfg.device_model = 1;
    app.cfg.firmware_ver = 0;
    {
        kv::common::LoadSettings(app);
        app.cfg.auto_model = 1;
        app.cfg.device_model = 1;
        app.cfg.roller_teeth = std::int16_t(sim->sim().teeth());
        LinkRun run(app, chart, link, clock, *sim);
        if (pty) {
            sim->sim().setLinkLost(true);
            run.open(kCom);
        } else {
            run.open(0, kv::chart::test::UnusedPort(SOCK_STREAM));
        }
        import();
        run.run(1000);
        for (const Imported &i : kImported)
            ASSERT_NE(sim->sim().params().raw(i.controllerKey), i.raw()) << "nothing reached it yet";
        exit(app, chart);
    }
    sim->sim().setLinkLost(false);
    sim->sim().clearReceived();

    Restarted again(QString::fromStdString(home.configDir()));
    ASSERT_EQ(again.app.cfg.auto_model, 1);
    LinkRun run(again.app, again.chart, again.link, clock, *sim);
    ASSERT_TRUE(pty ? run.open(kCom) : run.open(0, sim->tcpPort()));
    ASSERT_TRUE(run.connect());
    run.run(1000);
    ASSERT_EQ(again.app.cfg.device_model, 5);
    const kv::benchsim::Bytes received = sim->receivedBytes();
    for (const Imported &i : kImported) {
        SCOPED_TRACE(i.key);
        EXPECT_TRUE(receivedFrame(received, paramFrame(i))) << "sent as the program writes it";
        EXPECT_EQ(sim->sim().params().raw(i.controllerKey), i.raw());
        EXPECT_EQ(RawParameterValue(i.controllerKey,
                                    again.link.ReadParam(std::int16_t(i.controllerKey))),
                  i.raw());
    }
    EXPECT_TRUE(again.link.state.params.owed.empty()) << "the controller reported them";
}

// A store that lacks a controller key (written by a build that had no such
// key, or edited by hand), and an owed key it holds no value for: at the
// connect the controller's values are taken, and nothing is sent for them.
TEST_P(ImportAwayTest, AControllerKeyTheStoreLacksTakesTheControllersValue)
{
    const bool pty = GetParam() == Transport::Pty;
    const auto connectOnce = [&](Restarted &p) {
        LinkRun run(p.app, p.chart, p.link, clock, *sim);
        EXPECT_TRUE(pty ? run.open(kCom) : run.open(0, sim->tcpPort()));
        EXPECT_TRUE(run.connect());
        run.run(1000);
    };
    {
        // A first start, connected: the store holds the controller's values.
        kv::common::SaveSettings(app);
        app.store.write(kv::common::kAppSettings, "dyno1", "kvx", "5");
        Restarted first(QString::fromStdString(home.configDir()));
        connectOnce(first);
        exit(first.app, first.chart);
    }
    const QString section = QStringLiteral("KVX_data");
    app.store.remove(kv::common::kAppSettings, section, QStringLiteral("THR1 Open Rate"));
    app.store.remove(kv::common::kAppSettings, section, QStringLiteral("KP"));
    app.store.write(kv::common::kAppSettings, section, QStringLiteral("owed"),
                    QString::number(CTRL_KP));
    // Without the chart's own copy of the parameters the program holds 0 for
    // them until a frame.
    ASSERT_TRUE(QDir(QString::fromStdString(home.configDir())).remove(QStringLiteral("pid_config.ini")));
    sim->sim().clearReceived();

    Restarted again(QString::fromStdString(home.configDir()));
    EXPECT_EQ(again.link.ReadParam(CTRL_THR1_OPR), -999999.0f) << "no value before the connect";
    connectOnce(again);
    const kv::benchsim::Bytes received = sim->receivedBytes();
    EXPECT_EQ(paramWrites(received), 0) << "nothing sent";
    for (const int key : {int(CTRL_THR1_OPR), int(CTRL_KP)}) {
        SCOPED_TRACE(ConfigName(key));
        EXPECT_NE(sim->sim().params().raw(key), 0);
        EXPECT_EQ(RawParameterValue(key, again.link.ReadParam(std::int16_t(key))),
                  sim->sim().params().raw(key));
    }
    EXPECT_TRUE(again.link.state.params.owed.empty());
}

INSTANTIATE_TEST_SUITE_P(Transports, ImportAwayTest,
                         ::testing::Values(Transport::Pty, Transport::Tcp),
                         [](const auto &info) {
                             return info.param == Transport::Pty ? "pty" : "tcp";
                         });

} // namespace
} // namespace kv::config::test
