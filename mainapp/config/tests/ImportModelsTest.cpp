// An import against the controller's own rules, on a simulated controller
// behind a pseudo-terminal, every byte it received decoded: the program's
// own export comes back whole on models 3, 4 and 5; the model the controller
// announced decides what is written; what is owed is settled only by its
// count, and is paid however the handshake ends.
#include "CfgLines.h"
#include "ConfigFixture.h"
#include "LinkRun.h"

#include "mainapp/common/ParamHold.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QDir>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <tuple>

namespace kv::config::test
{
namespace
{

using namespace kv::chart;
using kv::common::HowParamKept;
using kv::common::ParamKept;

constexpr int kCom = 7;
constexpr float kNoValue = -999999.0f;

using Command = std::vector<int>;

// The commands the controller received, read as its parser reads them: a
// letter, the teeth set-up ("X", teeth, prescaler, 1) or a parameter write
// (key, low, high, check). Whatever is none of them, or a set-up or write
// whose end or check is wrong, goes to `bad`.
std::vector<Command> decoded(const kv::benchsim::Bytes &bytes, QStringList &bad)
{
    std::vector<Command> commands;
    for (std::size_t i = 0; i < bytes.size();) {
        const int first = bytes[i];
        const std::size_t length =
            first != 0 && std::strchr("SRCV&DLK", first) ? 1 : first == 'X' || first >= 0x80 ? 4 : 0;
        if (length == 0 || i + length > bytes.size()) {
            bad << QStringLiteral("byte %1 (%2) starts no command").arg(i).arg(first, 0, 16);
            ++i;
            continue;
        }
        const Command command(bytes.begin() + std::ptrdiff_t(i),
                              bytes.begin() + std::ptrdiff_t(i + length));
        if (first == 'X' && command[3] != 1)
            bad << QStringLiteral("the set-up at byte %1 ends with %2").arg(i).arg(command[3]);
        if (first >= 0x80 && (command[0] ^ command[1] ^ command[2]) != command[3])
            bad << QStringLiteral("the write of key %1 at byte %2 has a wrong check")
                       .arg(first)
                       .arg(i);
        commands.push_back(command);
        i += length;
    }
    return commands;
}

// The teeth of every set-up among `commands`.
std::vector<int> setUpTeeth(const std::vector<Command> &commands)
{
    std::vector<int> teeth;
    for (const Command &c : commands)
        if (c[0] == 'X')
            teeth.push_back(c[1]);
    return teeth;
}

// The keys written among `commands`, each with the last count written.
std::map<int, int> writes(const std::vector<Command> &commands)
{
    std::map<int, int> written;
    for (const Command &c : commands)
        if (c[0] >= 0x80)
            written[c[0]] = c[1] | c[2] << 8;
    return written;
}

int keyOf(const char *name)
{
    for (int key = kFirstConfigKey; key <= kLastConfigKey; ++key)
        if (std::strcmp(ConfigName(key), name) == 0)
            return key;
    ADD_FAILURE() << name;
    return 0;
}

// The program started over the test's settings, its link opened on the
// controller's port.
struct Started : Restarted {
    Started(const QString &folder, kv::platform::TestClock &clock, kv::test::BenchSimHarness &sim)
        : Restarted(folder), run(app, chart, link, clock, sim)
    {
        opened = run.open(kCom);
    }
    LinkRun run;
    bool opened = false;
};

class ImportModelsTest : public ConfigTest
{
protected:
    // A controller of `model`; the store is on Auto and has never met it.
    void startController(int model)
    {
        kv::benchsim::Config config;
        config.model = model;
        config.firmware = model;
        config.switches.idleChatter = false;
        kv::benchsim::normalize(config);
        sim = kv::test::BenchSimHarness::onPty(kCom, config);
        ASSERT_TRUE(sim);
        app.cfg.auto_model = 1;
        app.cfg.device_model = 1;
        app.cfg.firmware_ver = 0;
        app.cfg.roller_teeth = std::int16_t(sim->sim().teeth());
        kv::common::SaveSettings(app);
    }
    QString file(const QString &name) const
    {
        return QDir(QString::fromStdString(home.root())).filePath(name);
    }
    // Imports `path` through the dialog of `p`; the warnings it showed.
    QString import(Restarted &p, const QString &path)
    {
        const auto dlg = std::make_unique<frmConfiguration>(p.app, dialogs, p.link, table, hooksOf(p), &window);
        this->path(path);
        asked.clear();
        dlg->cmdCargar_Click();
        QString warned;
        for (const Dialogs::Request &r : asked)
            if (r.kind == Dialogs::Kind::Warning)
                warned += r.text + '\n';
        return warned;
    }
    QString import(Restarted &p, const std::vector<CfgLine> &lines)
    {
        writeCfg(file("import.cfg"), lines);
        return import(p, file("import.cfg"));
    }
    void exportTo(Restarted &p, const QString &path)
    {
        const auto dlg = std::make_unique<frmConfiguration>(p.app, dialogs, p.link, table, hooksOf(p), &window);
        this->path(path);
        dlg->cmdSave_Click();
    }
    static ConfigHooks hooksOf(Restarted &p)
    {
        ConfigHooks h;
        h.SaveSettings = [&p] { kv::common::SaveSettings(p.app); };
        return h;
    }
    std::unique_ptr<Started> start()
    {
        return std::make_unique<Started>(QString::fromStdString(home.configDir()), clock, *sim);
    }
    // The program started and connected; what the controller received so
    // far is cleared.
    std::unique_ptr<Started> connected()
    {
        auto p = start();
        EXPECT_TRUE(p->opened);
        EXPECT_TRUE(p->run.connect());
        sim->pump();
        sim->sim().clearReceived();
        return p;
    }
    // The program started while the controller does not answer; `act`
    // imports; the program exits, and the controller is back.
    void away(const std::function<void(Restarted &)> &act)
    {
        sim->sim().setLinkLost(true);
        auto p = start();
        p->run.run(1000);
        EXPECT_FALSE(p->run.connected());
        EXPECT_EQ(p->link.ControllerModel(), 0);
        act(*p);
        p->run.finishSetUp();
        exit(*p);
        sim->sim().setLinkLost(false);
        sim->sim().clearReceived();
    }
    static void exit(Restarted &p)
    {
        kv::common::SaveSettings(p.app);
        p.chart.PortClose();
    }
    // What the controller received since it was last cleared, decoded;
    // nothing malformed.
    std::vector<Command> wire()
    {
        sim->pump();
        QStringList bad;
        const std::vector<Command> commands = decoded(sim->receivedBytes(), bad);
        EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
        return commands;
    }
    // The controller holds every value of the program's that its model keeps.
    void expectHeldByTheController(Restarted &p, int model)
    {
        EXPECT_EQ(sim->sim().teeth(), p.app.cfg.roller_teeth);
        for (int key = kFirstConfigKey; key <= kLastConfigKey; ++key) {
            float value = p.link.ReadParam(std::int16_t(key));
            if (HowParamKept(key, std::int16_t(model)) != ParamKept::ByKey || value <= kNoValue)
                continue;
            if (key == CTRL_LC_SCALE)
                value = std::fabs(value);
            EXPECT_EQ(sim->sim().params().raw(key), RawParameterValue(key, value)) << ConfigName(key);
        }
    }

    kv::platform::TestClock clock;
    std::unique_ptr<kv::test::BenchSimHarness> sim;
    // The main window the dialog opens over.
    QWidget window;
};

// The program's own export imported again, with the controller there and
// with the controller away (the program started again before it is back):
// every command it receives is whole, and it holds every value.
class OwnExportTest : public ImportModelsTest, public ::testing::WithParamInterface<std::tuple<int, bool>>
{
};

TEST_P(OwnExportTest, ComesBackWholeOnTheController)
{
    const auto [model, away] = GetParam();
    ASSERT_NO_FATAL_FAILURE(startController(model));
    auto p = connected();
    ASSERT_EQ(p->link.ControllerModel(), model);
    // The program holds other values than the controller: teeth and level 1
    // keys of its own.
    p->app.cfg.roller_teeth = std::int16_t(sim->sim().teeth() + 4);
    const std::pair<const char *, float> own[] = {
        {"Max Roller", 2700}, {"Min Roller", 48}, {"4x4 Mode", 1}};
    for (const auto &[name, value] : own)
        p->link.SetParamLocal(std::int16_t(keyOf(name)), value);
    exportTo(*p, file("own.cfg"));
    sim->pump();
    sim->sim().clearReceived();
    if (away) {
        exit(*p);
        p.reset();
        this->away([&](Restarted &a) { import(a, file("own.cfg")); });
        p = start();
        ASSERT_TRUE(p->run.connect());
    } else {
        import(*p, file("own.cfg"));
    }
    p->run.finishSetUp();
    const std::vector<int> setUps =
        model < 4 ? std::vector<int>{p->app.cfg.roller_teeth} : std::vector<int>{};
    EXPECT_EQ(setUpTeeth(wire()), setUps);
    expectHeldByTheController(*p, model);
    if (away) {
        EXPECT_TRUE(p->link.state.params.owed.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Models, OwnExportTest,
                         ::testing::Combine(::testing::Values(3, 4, 5), ::testing::Bool()),
                         [](const auto &info) {
                             return "model" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "_away" : "_connected");
                         });

// With the model on Auto, the model the controller announced decides what
// is written, whatever model the file was written for; what that model
// does not keep is named.
TEST_F(ImportModelsTest, AModel5FileOnAModel3ControllerWritesForModel3)
{
    ASSERT_NO_FATAL_FAILURE(startController(3));
    auto p = connected();
    const int teeth = sim->sim().teeth() + 3;
    const QString warned = import(
        *p, {{"main", "auto_kvx", "1"},
             {"main", "model", "5"},
             {"main", "teeth", QString::number(teeth)},
             {"KVX_data", "Config ID", "4321"},
             {"KVX_data", "KP", "3"},
             {"KVX_data", "Target RPM", "6000"},
             {"KVX_data", "Brake Panic", "20"},
             {"KVX_data", "Teeth", QString::number(teeth)},
             {"KVX_data", "Prescaler", "1"},
             {"KVX_data", "Max Roller", "2600"}});
    p->run.finishSetUp();
    EXPECT_EQ(p->app.cfg.device_model, 3);
    EXPECT_EQ(p->link.ControllerModel(), 3);
    const std::vector<Command> commands = wire();
    EXPECT_EQ(setUpTeeth(commands), std::vector<int>{teeth});
    for (const auto &[key, raw] : writes(commands))
        EXPECT_EQ(HowParamKept(key, 3), ParamKept::ByKey) << ConfigName(key) << " written";
    EXPECT_EQ(writes(commands).count(keyOf("Max Roller")), 1u);
    EXPECT_EQ(sim->sim().teeth(), teeth);
    for (const char *name : {"Config ID", "KP", "Target RPM", "Brake Panic"})
        EXPECT_TRUE(warned.contains(QStringLiteral("KVX_data/%1 = ").arg(name)))
            << name << " named in: " << warned.toStdString();
    EXPECT_TRUE(warned.contains("main/model")) << warned.toStdString();
    exit(*p);
    EXPECT_EQ(p->app.store.read(kv::common::kAppSettings, "main", "model").trimmed(), "3");
}

TEST_F(ImportModelsTest, AModel3FileOnAModel5ControllerWritesForModel5)
{
    ASSERT_NO_FATAL_FAILURE(startController(5));
    auto p = connected();
    const int teeth = sim->sim().teeth() + 4;
    import(*p, {{"main", "auto_kvx", "1"},
                {"main", "model", "3"},
                {"main", "teeth", QString::number(teeth)}});
    p->run.finishSetUp();
    EXPECT_EQ(p->app.cfg.device_model, 5);
    const std::vector<Command> commands = wire();
    EXPECT_TRUE(setUpTeeth(commands).empty()) << "no teeth set-up on model 5";
    ASSERT_EQ(writes(commands).count(CTRL_TEETH), 1u);
    EXPECT_EQ(writes(commands).at(CTRL_TEETH), teeth);
    EXPECT_EQ(sim->sim().teeth(), teeth);
    exit(*p);
    EXPECT_EQ(p->app.store.read(kv::common::kAppSettings, "main", "model").trimmed(), "5");
    EXPECT_EQ(p->app.store.read(kv::common::kAppSettings, "dyno1", "kvx", "5").trimmed(), "5");
}

// Imported away within 1 and 2 counts of what the controller holds, each
// value is owed until the controller reports its very count: written at the
// connect, held by the controller, owed no more.
class WithinCountsTest : public ImportModelsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(WithinCountsTest, AnOwedValueNearTheControllersIsWrittenAtTheConnect)
{
    const int counts = GetParam();
    ASSERT_NO_FATAL_FAILURE(startController(5));
    exit(*connected());
    const std::map<int, int> owed = {
        {CTRL_TEETH, sim->sim().params().raw(CTRL_TEETH) + counts},
        {keyOf("THR1 Open Rate"), sim->sim().params().raw(keyOf("THR1 Open Rate")) + counts},
        {keyOf("KVx options"), sim->sim().params().raw(keyOf("KVx options")) + counts},
        {keyOf("4x4 Mode"), (sim->sim().params().raw(keyOf("4x4 Mode")) + counts) % 3},
    };
    std::vector<CfgLine> lines = {{"main", "teeth", QString::number(owed.at(CTRL_TEETH))}};
    for (const auto &[key, raw] : owed)
        if (key != CTRL_TEETH)
            lines.push_back({"KVX_data", ConfigName(key), QString::number(raw)});
    away([&](Restarted &p) { EXPECT_EQ(import(p, lines).toStdString(), ""); });
    auto again = start();
    ASSERT_TRUE(again->run.connect());
    again->run.run(1000);
    const std::map<int, int> written = writes(wire());
    for (const auto &[key, raw] : owed) {
        SCOPED_TRACE(ConfigName(key));
        ASSERT_EQ(written.count(key), 1u) << "written at the connect";
        EXPECT_EQ(written.at(key), raw);
        EXPECT_EQ(sim->sim().params().raw(key), raw);
        EXPECT_EQ(RawParameterValue(key, again->link.ReadParam(std::int16_t(key))), raw);
    }
    EXPECT_EQ(again->app.cfg.roller_teeth, owed.at(CTRL_TEETH));
    EXPECT_TRUE(again->link.state.params.owed.empty());
}

INSTANTIATE_TEST_SUITE_P(Counts, WithinCountsTest, ::testing::Values(1, 2),
                         [](const auto &info) { return std::to_string(info.param) + "counts"; });

// Teeth imported before the controller said its model, then a model 3
// controller that answers the handshake's "C" within the same millisecond
// (and sends nothing after), or 150 ms late: the teeth go out by the
// set-up, and nothing stays owed.
class TeethBeforeTheModelTest : public ImportModelsTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(TeethBeforeTheModelTest, ReachAModel3ControllerByTheSetUp)
{
    const int lateMs = GetParam();
    ASSERT_NO_FATAL_FAILURE(startController(3));
    const int teeth = sim->sim().teeth() + 5;
    away([&](Restarted &p) { import(p, {{"main", "teeth", QString::number(teeth)}}); });
    auto again = start();
    LinkRun &run = again->run;
    ASSERT_TRUE(again->opened);
    for (int i = 0; i < 200 && again->link.ControllerModel() == 0; ++i)
        lateMs == 0 ? run.runAnswering(20) : run.run(20);
    ASSERT_EQ(again->link.ControllerModel(), 3);
    if (lateMs == 0) {
        // Its answer to the "C" is the last byte it sends: the closing "S"
        // goes unanswered.
        sim->sim().switches().answerStop = false;
        run.runAnswering(4000);
    } else {
        // Its answer to the "C" comes after the handshake stopped waiting.
        sim->sim().faults().pause(lateMs);
        run.run(4000);
    }
    ASSERT_TRUE(run.connected());
    run.finishSetUp();
    EXPECT_EQ(setUpTeeth(wire()), std::vector<int>{teeth});
    EXPECT_EQ(sim->sim().teeth(), teeth);
    EXPECT_TRUE(again->link.state.params.owed.empty());
    exit(*again);
    EXPECT_EQ(again->app.store.read(kv::common::kAppSettings, "KVX_data", "owed", "<none>"),
              "<none>");
}

INSTANTIATE_TEST_SUITE_P(Answers, TeethBeforeTheModelTest, ::testing::Values(0, 150),
                         [](const auto &info) {
                             return info.param == 0 ? "sameMillisecond" : "late150ms";
                         });

} // namespace
} // namespace kv::config::test
