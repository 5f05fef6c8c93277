// A configuration file read line by line on a bench whose controller is on
// a real port (a pseudo-terminal): what each line takes, in force, in the
// store, in the dialog and on the wire, and what it refuses.
#include "CfgLines.h"
#include "ConfigFixture.h"

#include "BenchSimHarness.h"
#include "WindowShot.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/common/tests/ModalAnswer.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>

#include <map>
#include <set>

namespace kv::config::test
{
namespace
{

using namespace kv::chart;

class ImportLinesTest : public ConfigTest
{
protected:
    void SetUp() override
    {
        app.cfg.auto_model = 0;
        app.cfg.device_model = 5;
        app.cfg.prescaler = 1;
        app.cfg.firmware_ver = 5;
        chart.setOffsetY(0.9f);
        // The controller's frame was read: the program's copy and the
        // controller's values of every stored key.
        for (int key = kFirstConfigKey; key <= kLastConfigKey; ++key) {
            if (key == CTRL_CONFIG_CRC || ConfigName(key)[0] == '\0')
                continue;
            // At rest the keys it does not store (the throttles, the mode,
            // the relays) hold 0.
            if (ConfigKeyTable(key).level <= 0) {
                report(key, 0);
                continue;
            }
            const float v =
                float(HeldValue(key, HeldSpan(key).most / 3, kv::common::ParamBoxDecimals(key)));
            report(key, kv::common::ModelForcedParam(5, key).value_or(v));
        }
        // The parameters the program keeps beside its settings agree with them.
        const kv::common::SettingsState &c = app.cfg;
        report(CTRL_LC_ZERO, c.lcell_zero);
        report(CTRL_LC_SCALE, c.lcell_scale);
        report(CTRL_TEETH, c.roller_teeth);
        report(CTRL_PRESCALER, 1);
        report(CTRL_TEETH2, 0);
        report(CTRL_RATIO, 2.5f);
        report(CTRL_RATIO2, 2.5f);
        app.cfg.rpm_ratio = 2.5f; // the ratio in force is the controller's
        kv::benchsim::Config config;
        config.model = 5;
        config.switches.idleChatter = false;
        sim = kv::test::BenchSimHarness::onPty(7, config);
        ASSERT_EQ(chart.PortOpen(7), 1);
        link.state.link.port_open = true;
        dlg = open();
        exportTo(baseline);
        sim->pump();
        sim->sim().clearReceived();
    }
    // The program's copy and the controller's value of `key`.
    void report(int key, float v)
    {
        chart.SetConfig(CFG_CURR_VALUE, std::int16_t(key), v);
        chart.SetConfig(CFG_TEMP_VALUE, std::int16_t(key), v);
    }
    QString file(const QString &name) const
    {
        return QDir(QString::fromStdString(home.root())).filePath(name);
    }
    void exportTo(const QString &path)
    {
        this->path(path);
        dlg->cmdSave_Click();
    }
    // Imports `lines`; the text of the warning it showed ("" for none).
    QString import(const std::vector<CfgLine> &lines)
    {
        writeCfg(file("import.cfg"), lines);
        asked.clear();
        this->path(file("import.cfg"));
        dlg->cmdCargar_Click();
        QString warned;
        for (const Dialogs::Request &r : asked)
            if (r.kind == Dialogs::Kind::Warning)
                warned += r.text;
        return warned;
    }
    // Imports `lines` followed by the file text `raw`.
    void importWithRawLines(const std::vector<CfgLine> &lines, const QByteArray &raw)
    {
        writeCfg(file("import.cfg"), lines);
        QFile f(file("import.cfg"));
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(raw);
        f.close();
        asked.clear();
        path(file("import.cfg"));
        dlg->cmdCargar_Click();
    }
    // The parameter frames the controller received since the last call, by
    // key: the last raw value of each.
    std::map<int, int> framesReceived()
    {
        sim->pump();
        const kv::benchsim::Bytes bytes = sim->receivedBytes();
        sim->sim().clearReceived();
        std::map<int, int> frames;
        for (std::size_t i = 0; i + 3 < bytes.size(); ++i)
            if (bytes[i] >= 0xC0 && XorChecksum(&bytes[i], 3) == bytes[i + 3]) {
                frames[bytes[i]] = bytes[i + 1] | bytes[i + 2] << 8;
                i += 3;
            }
        return frames;
    }
    std::vector<CfgLine> exported()
    {
        exportTo(file("after.cfg"));
        return readCfg(file("after.cfg"));
    }

    const QString baseline = file("baseline.cfg");
    std::unique_ptr<kv::test::BenchSimHarness> sim;
    std::unique_ptr<frmConfiguration> dlg;
};

TEST_F(ImportLinesTest, EveryNumberALineSpoilsIsRefusedByItsLineAndNothingChanges)
{
    const std::vector<CfgLine> before = readCfg(baseline);
    const std::vector<CfgLine> numbers = numberLines(before);
    ASSERT_GT(numbers.size(), 150u);
    for (const Spoiled &spoiled : spoiledValues()) {
        SCOPED_TRACE(spoiled.name);
        expectEachLineRefused(import(withValues(numbers, spoiled.value)), numbers);
        EXPECT_EQ(changedLines(before, exported()), "") << "nothing in force changed";
        EXPECT_TRUE(framesReceived().empty()) << "the controller is sent nothing";
    }
}

// Each number the export wrote, imported as written: taken without a word,
// and every controller parameter goes out as the dialog sends it, whatever
// its level (the emergency-stop brake, the second gains and the options
// are stored from model 6).
TEST_F(ImportLinesTest, EveryPlainNumberIsTakenAndEveryParameterGoesOut)
{
    const std::vector<CfgLine> before = readCfg(baseline);
    EXPECT_EQ(import(withValues(numberLines(before),
                                [](const QString &v) { return "  " + v.trimmed() + " "; }))
                  .toStdString(),
              "");
    const std::map<int, int> frames = framesReceived();
    for (int key = kFirstConfigKey; key <= kLastConfigKey; ++key) {
        if (ConfigKeyTable(key).level <= 0 || key == CTRL_CONFIG_CRC)
            continue;
        SCOPED_TRACE(ConfigName(key));
        ASSERT_TRUE(frames.count(key)) << key;
        EXPECT_EQ(frames.at(key), RawParameterValue(key, link.ReadParam(std::int16_t(key))));
    }
    EXPECT_EQ(changedLines(before, exported()), "");
}

// Changed values: taken at the decimals of the dialog's boxes (what the box
// shows is what is stored and sent); the lines the file lacks change nothing.
TEST_F(ImportLinesTest, ChangedValuesAreInForceStoredShownAndSentAsTheBoxWritesThem)
{
    const std::vector<CfgLine> before = readCfg(baseline);
    const struct {
        const char *section, *key, *value, *exported;
        int controllerKey, raw;
    } cases[] = {
        {"main", "inertia", "5.5", " 5.5", 0, 0},
        {"main", "max_roller", " 9000", " 9000", 0, 0},
        {"KVX_data", "TD", ".7", " .7", CTRL_TD, 179},
        {"KVX_data", "Brake Offset", "5", " 5", CTRL_BRAKE_OFFSET, 51},
        {"KVX_data", "Brake Panic", "10", " 10", CTRL_BRAKE_PANIC, 102},
        {"KVX_data", "KP2", "1.5", " 1.5", CTRL_KP2, 384},
        {"KVX_data", "KVx options", "3", " 3", CTRL_KVX_OPTIONS, 3},
    };
    std::vector<CfgLine> lines;
    for (const auto &c : cases)
        lines.push_back({c.section, c.key, c.value});
    EXPECT_EQ(import(lines).toStdString(), "");
    const std::map<int, int> frames = framesReceived();
    std::vector<CfgLine> expected = before;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        if (c.controllerKey != 0) {
            ASSERT_TRUE(frames.count(c.controllerKey));
            EXPECT_EQ(frames.at(c.controllerKey), c.raw);
        }
        for (CfgLine &l : expected)
            if (l.section == c.section && l.key == c.key)
                l.value = c.exported;
        EXPECT_EQ(stored(c.section, c.key), c.exported);
    }
    // The selected profile follows the inertia in force.
    for (CfgLine &l : expected)
        if (l.section == "dyno1" && l.key == "inertia")
            l.value = "5.5";
    EXPECT_EQ(frames.size(), 5u) << "only the file's parameters go out";
    EXPECT_EQ(changedLines(expected, exported()), "");
    EXPECT_FLOAT_EQ(app.cfg.roller_inertia, 5.5f);
    EXPECT_EQ(app.cfg.max_roller, 9000);
    EXPECT_FLOAT_EQ(link.ReadParam(CTRL_TD), 0.7f);
    EXPECT_FLOAT_EQ(link.ReadParam(CTRL_BRAKE_PANIC), 10);
    EXPECT_EQ(dlg->txtInercia->text(), "5.5");
    EXPECT_EQ(dlg->txtMaxRoller->text(), "9000");
    EXPECT_EQ(dlg->txtD->text(), "0.70");
    EXPECT_EQ(dlg->txtBrakeOffset->text(), "5.0");
    EXPECT_EQ(dlg->txtBrakePanic->text(), "10.0");
}

// Each number the export wrote, replaced by one its setting's type holds but
// its meaning does not: refused by its line, nothing sent, and the value in
// force stays in force, in the store and in the dialog's boxes.
TEST_F(ImportLinesTest, EveryValueBeyondItsMeaningIsRefusedByItsLineAndNothingIsSent)
{
    const std::vector<CfgLine> before = readCfg(baseline);
    const std::vector<CfgLine> numbers = numberLines(before);
    for (const CfgLine &l : numbers)
        ASSERT_FALSE(beyondMeaning(l).isEmpty()) << (l.section + '/' + l.key).toStdString();
    const QString inertia = dlg->txtInercia->text(), zero = dlg->txtLoadCell_zero->text(),
                  scale = dlg->txtLoadCell_scale->text(), percent = dlg->txtOffsetY->text();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<CfgLine> lines;
        std::vector<QString> inForce, wasStored;
        for (const CfgLine &l : numbers)
            if (const QStringList bad = beyondMeaning(l); bad.size() > round) {
                lines.push_back({l.section, l.key, bad[round]});
                inForce.push_back(l.value);
                wasStored.push_back(stored(l.section, l.key));
            }
        expectEachLineRefused(import(lines), lines);
        EXPECT_EQ(changedLines(before, exported()), "") << "nothing in force changed";
        EXPECT_TRUE(framesReceived().empty()) << "the controller is sent nothing";
        // The store keeps what it held, or what is in force.
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const QString now = stored(lines[n].section, lines[n].key);
            EXPECT_TRUE(now == wasStored[n] || now == inForce[n])
                << (lines[n].section + '/' + lines[n].key + " " + now).toStdString();
        }
        EXPECT_EQ(dlg->txtInercia->text(), inertia);
        EXPECT_EQ(dlg->txtLoadCell_zero->text(), zero);
        EXPECT_EQ(dlg->txtLoadCell_scale->text(), scale);
        EXPECT_EQ(dlg->txtOffsetY->text(), percent);
    }
}

// The numbers of the lines a notice names: "12 lines of the file (3, 5 to
// 7 and 9) hold ..." names 3, 5, 6, 7 and 9.
std::vector<int> namedLines(const QString &notice)
{
    const QString list = notice.section('(', 1).section(')', 0, 0);
    std::vector<int> lines;
    for (const QString &span : list.split(QRegularExpression(", | and "))) {
        const QStringList ends = span.split(" to ");
        for (int n = ends.first().toInt(); n <= ends.last().toInt(); ++n)
            lines.push_back(n);
    }
    return lines;
}

// The whole export imported: every line is taken, or named in one line as
// a setting the program keeps to itself (the comment, the profiles, the
// prescaler it works out, the scales the channel table keeps, the
// sequencer's window).
TEST_F(ImportLinesTest, EveryLineOfAnExportIsTakenOrNamed)
{
    const std::vector<CfgLine> before = readCfg(baseline);
    const QStringList told = import(before).split('\n', Qt::SkipEmptyParts);
    std::vector<int> kept;
    for (std::size_t n = 0; n < before.size(); ++n)
        if (keptByTheProgram(before[n]))
            kept.push_back(int(n) + 1);
    EXPECT_GE(kept.size(), 15u);
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].startsWith(QStringLiteral("%1 lines of the file (").arg(kept.size())))
        << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(") hold settings the program keeps for this computer alone: they "
                                 "are not taken from a configuration file; the values in force "
                                 "stay."))
        << told[0].toStdString();
    EXPECT_EQ(namedLines(told[0]), kept) << told[0].toStdString();
}

// A box lists the file's refusals first, in the file's order, and sums the
// lines the program keeps for this computer in one line after them.
TEST_F(ImportLinesTest, RefusalsComeFirstAndTheNoticesAreSummedInOneLine)
{
    const std::vector<CfgLine> lines = {
        {"KVX_data", "THR1", "0"},    {"main", "temperature", "200"},
        {"KVX_data", "Mode", "0"},    {"main", "comment", "kept here"},
        {"main", "no_such_key", "1"}, {"sequencer", "ShowSequencerStatus", "0"},
        {"KVX_data", "Relays", "0"}};
    EXPECT_EQ(import(lines).toStdString(),
              "Line 2 of the file: the setting main/temperature = \"200\" is not an air "
              "temperature in \u00b0C (-60 to 100): 25 stays.\n"
              "Line 5 of the file holds no setting the program reads.\n"
              "5 lines of the file (1, 3, 4, 6 and 7) hold settings the program keeps for this "
              "computer alone: they are not taken from a configuration file; the values in force "
              "stay.");
    EXPECT_EQ(import({{"KVX_data", "THR1", "0"}}).toStdString(),
              "Line 1 of the file holds a setting the program keeps for this computer alone: it "
              "is not taken from a configuration file; the value in force stays.");

    // The whole export with one value spoiled: the refusal shows first, in
    // the box's visible part, the dozens of notices in one line after it.
    std::vector<CfgLine> spoiled = readCfg(baseline);
    for (CfgLine &l : spoiled)
        if (l.section == "cell" && l.key == "scale")
            l.value = "0";
    const QStringList told = import(spoiled).split('\n');
    ASSERT_EQ(told.size(), 2) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains("the setting cell/scale = \"0\" is not")) << told[0].toStdString();
    EXPECT_TRUE(told[1].contains("keeps for this computer alone")) << told[1].toStdString();
    bool looked = false;
    kv::common::test::answerNextModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        ASSERT_NE(box, nullptr);
        looked = true;
        EXPECT_EQ(box->text(), told.join('\n'));
        EXPECT_TRUE(box->detailedText().isEmpty());
        kv::test::SaveShot(*box, "import-refusal-then-notices");
        box->close();
    });
    Dialogs::Request request;
    request.kind = Dialogs::Kind::Warning;
    request.title = "Configuration";
    request.text = told.join('\n');
    Dialogs::showModal(request);
    EXPECT_TRUE(looked);
}

// The program's own export comes back whole: what the dialogs keep and the
// controller holds (a second load cell's scale of 0, a bench without a
// second cell) is taken by the import without a refusal.
TEST_F(ImportLinesTest, TheProgramsOwnExportComesBackWithoutARefusal)
{
    report(251, 0); // "LoadCell2 Scale"
    sim->sim().params().setRaw(251, 0);
    app.cfg.max_tests = 0; // the set-up panel's box: every test kept
    // Set without leaving the boxes: OK holds them to what they take.
    dlg->txtPostCount->setText("21");
    dlg->txtThermoFilter->setText("101");
    dlg->txtAnalogFilter->setText("250");
    dlg->txtFixed->setText("11");
    asked.clear();
    dlg->cmdAceptar_Click();
    QStringList warned;
    for (const Dialogs::Request &r : asked)
        if (r.kind == Dialogs::Kind::Warning)
            warned << r.text;
    EXPECT_EQ(warned.join('\n').toStdString(),
              "The fixed correction factor: \"11\" is not a correction factor (above 0, up to "
              "10): 1 stays.");
    EXPECT_EQ(app.cfg.post_count, 20);
    EXPECT_EQ(app.cfg.thermo_filter, 101);
    EXPECT_EQ(app.cfg.analog_filter, 250);
    EXPECT_FLOAT_EQ(app.cfg.fixed_factor, 1);

    exportTo(file("own.cfg"));
    const std::vector<CfgLine> own = readCfg(file("own.cfg"));
    const QStringList told = import(own).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told[0].contains("keeps for this computer alone")) << told[0].toStdString();
    // This bench has no profile name and no language: the import fills
    // them in as a start does.
    const auto named = [](std::vector<CfgLine> lines) {
        std::erase_if(lines, [](const CfgLine &l) {
            return l.key == "dyno_name" || (l.section == "menu" && l.key == "language");
        });
        return lines;
    };
    EXPECT_EQ(changedLines(named(own), named(exported())), "") << "everything came back";
    EXPECT_EQ(app.cfg.max_tests, 0);
    EXPECT_EQ(link.ReadParam(251), 0);
}

// A refusal's bound reads as the values its setting takes: the first load
// cell's scale takes neither 0 nor a fraction.
TEST_F(ImportLinesTest, ABoundWithout0ReadsAsTheValuesItTakes)
{
    const QString scale = kv::common::plainSingle(app.cfg.lcell_scale);
    EXPECT_EQ(import({{"cell", "scale", "0"}}).toStdString(),
              ("Line 1 of the file: the setting cell/scale = \"0\" is not a count of the load "
               "cell's scale (-65535 to -1 or 1 to 65535): " +
               scale + " stays.")
                  .toStdString());
    EXPECT_EQ(import({{"KVX_data", "LoadCell Scale", "0"}}).toStdString(),
              ("Line 1 of the file: the setting KVX_data/LoadCell Scale = \"0\" is not a value "
               "its controller parameter holds (-65535 to -1 or 1 to 65535): " +
               kv::common::plainSingle(link.ReadParam(CTRL_LC_SCALE)) + " stays.")
                  .toStdString());
}

// Lines without a section or a key are no setting: each is named by its
// line, "|||" as much as a line of words.
TEST_F(ImportLinesTest, LinesWithoutASectionOrKeyAreNamed)
{
    importWithRawLines(
        {{"main", "max_speed", " 222"}},
        "|||\r\nfirst words\r\nkv1_38\t|main\t|\t|5\r\n\r\nkv1_38\t|\t|max_speed\t|5\r\n");
    QStringList warned;
    for (const Dialogs::Request &r : asked)
        if (r.kind == Dialogs::Kind::Warning)
            warned << r.text;
    EXPECT_EQ(warned.join('\n').toStdString(),
              "Line 2 of the file holds no setting the program reads.\n"
              "Line 3 of the file holds no setting the program reads.\n"
              "Line 4 of the file holds no setting the program reads.\n"
              "Line 6 of the file holds no setting the program reads.");
    EXPECT_EQ(app.cfg.max_speed, 222);
}

// Imported while the controller is away, the file's values are owed to it:
// the next frame it sends is answered with them, whatever their level, and
// the program keeps them over the controller's.
TEST_F(ImportLinesTest, AnImportWhileTheControllerIsAwayReachesItAtTheNextConnect)
{
    chart.PortClose();
    link.state.link.port_open = false;
    EXPECT_EQ(import({{"KVX_data", "Brake Panic", "10"}, {"KVX_data", "TD", ".7"}}).toStdString(),
              "");
    ASSERT_EQ(chart.PortOpen(7), 1);
    link.state.link.port_open = true;
    EXPECT_TRUE(framesReceived().empty()) << "nothing went out while it was away";
    // Back, the controller reports its own values.
    chart.SetConfig(CFG_TEMP_VALUE, CTRL_BRAKE_PANIC, 30);
    link.ConfigFrameOK(0);
    const std::map<int, int> frames = framesReceived();
    ASSERT_TRUE(frames.count(CTRL_BRAKE_PANIC));
    EXPECT_EQ(frames.at(CTRL_BRAKE_PANIC), 102);
    ASSERT_TRUE(frames.count(CTRL_TD));
    EXPECT_EQ(frames.at(CTRL_TD), 179);
    EXPECT_FLOAT_EQ(link.ReadParam(CTRL_BRAKE_PANIC), 10);
    EXPECT_EQ(stored("KVX_data", "Brake Panic"), " 10");
    EXPECT_EQ(dlg->txtBrakePanic->text(), "10.0");
}

// Lines that are no setting the import reads are named; a file of nothing
// else (or of nothing) says so and changes nothing.
TEST_F(ImportLinesTest, LinesThatAreNoSettingAreNamedAndAFileOfNoneSaysSo)
{
    importWithRawLines({{"main", "no_such_key", " 5"}},
                       "not a setting at all\r\nkv1_38\t|main\t|max_speed\t| 222\r\n");
    QStringList texts;
    for (const Dialogs::Request &r : asked)
        texts << r.text;
    // The file chooser, the lines named, the closing word.
    ASSERT_EQ(asked.size(), 3u) << texts.join("\n|").toStdString();
    EXPECT_EQ(asked[1].kind, Dialogs::Kind::Warning);
    EXPECT_EQ(asked[1].text.toStdString(),
              "Line 1 of the file holds no setting the program reads.\n"
              "Line 2 of the file holds no setting the program reads.");
    EXPECT_EQ(app.cfg.max_speed, 222);

    for (const QByteArray &text : {QByteArray(), QByteArray("kv1_38\t|main\t|nothing\t|1\r\n")}) {
        QFile empty(file("empty.cfg"));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly | QIODevice::Truncate));
        empty.write(text);
        empty.close();
        app.cfg.max_speed = 300;
        exportTo(baseline);
        const std::vector<CfgLine> was = readCfg(baseline);
        asked.clear();
        path(file("empty.cfg"));
        dlg->cmdCargar_Click();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.back().kind, Dialogs::Kind::Information);
        EXPECT_EQ(asked.back().text, "The file holds no setting: nothing was changed.");
        EXPECT_EQ(changedLines(was, exported()), "");
    }
}

// The throttles, the mode and the relays are the bench's state, not
// settings: their lines are named as lines the import does not take, and
// the program's copy keeps what the bench was last sent, so F9 after an
// import of an export made at rest closes the throttle F9 opened.
TEST_F(ImportLinesTest, LevelZeroLinesAreNamedAndF9ThenClosesTheThrottleItOpened)
{
    constexpr std::int16_t kF9 = 120;
    kv::platform::TestClock clock;
    link.BrakeKeyControl(kF9);
    EXPECT_EQ(framesReceived(), (std::map<int, int>{{CTRL_THR1, 255}})) << "THR1 100 %";
    clock.advance(1000);
    const std::vector<CfgLine> lines = {
        {"KVX_data", "THR1", "0"}, {"KVX_data", "Mode", "0"}, {"KVX_data", "Relays", "0"}};
    EXPECT_EQ(import(lines).toStdString(),
              "3 lines of the file (1 to 3) hold settings the program keeps for this computer "
              "alone: they are not taken from a configuration file; the values in force stay.");
    EXPECT_TRUE(framesReceived().empty()) << "the controller is sent nothing";
    EXPECT_FLOAT_EQ(link.ReadParam(CTRL_THR1), 100);
    link.BrakeKeyControl(kF9);
    EXPECT_EQ(framesReceived(), (std::map<int, int>{{CTRL_THR1, 0}})) << "THR1 0 %";
}

// The controller's count keys (one unit a count) take whole numbers within
// what their box holds: a fraction is refused by its line and nothing is
// sent; 0 goes out where the box holds it, and is refused where it does not
// (the teeth box holds 1 to 255, the first load cell's scale of 0 measures
// nothing, the second's is a bench without one; a configuration id of 0
// voids the controller's) or where
// the model keeps another value (model 5: prescaler 1). Model 5's
// teeth set-up sends the second teeth count as 0: any other is refused.
TEST_F(ImportLinesTest, CountKeysTakeWholeNumbersWithinTheirBox)
{
    std::vector<int> counts;
    for (int key = kFirstConfigKey; key <= kLastConfigKey; ++key)
        if (ConfigKeyTable(key).level > 0 && ConfigKeyTable(key).scale == 1.0f)
            counts.push_back(key);
    ASSERT_EQ(counts.size(), 12u);
    const std::set<int> zeroRefused = {CTRL_TEETH, CTRL_LC_SCALE, CTRL_CONFIG_ID, CTRL_PRESCALER};
    for (const QString value : {"5.5", "0"})
        for (const int key : counts) {
            SCOPED_TRACE(std::string(ConfigName(key)) + " = " + value.toStdString());
            const std::vector<CfgLine> line = {{"KVX_data", ConfigName(key), value}};
            const float was = link.ReadParam(std::int16_t(key));
            const QString warned = import(line);
            const std::map<int, int> frames = framesReceived();
            if (value == "0" && !zeroRefused.count(key)) {
                EXPECT_EQ(warned.toStdString(), "");
                EXPECT_EQ(frames, (std::map<int, int>{{key, 0}}));
                EXPECT_EQ(link.ReadParam(std::int16_t(key)), 0);
                continue;
            }
            expectEachLineRefused(warned, line);
            EXPECT_TRUE(frames.empty()) << "the controller is sent nothing";
            EXPECT_EQ(link.ReadParam(std::int16_t(key)), was);
        }
    const std::vector<CfgLine> teeth2 = {{"KVX_data", "Teeth2", "1"}, {"main", "teeth", "100"}};
    const QString warned = import(teeth2);
    EXPECT_EQ(warned.toStdString(),
              "Line 1 of the file: the setting KVX_data/Teeth2 = \"1\" is not "
              "what a controller of model 5 keeps (0): 0 stays.");
    EXPECT_EQ(link.ReadParam(CTRL_TEETH2), 0);
    EXPECT_EQ(framesReceived().count(CTRL_TEETH2), 1u) << "the teeth set-up sends it 0";
}

// Each number is held to what its dialog box or panel field takes: a value
// the box would not take is refused by its line, never replaced, and one
// it takes is taken.
TEST_F(ImportLinesTest, EachNumberIsHeldToWhatItsBoxTakes)
{
    // A refusal reads as the box does, "°C" included.
    EXPECT_EQ(import({{"scale", "percent", "0"}}).toStdString(),
              "Line 1 of the file: the setting scale/percent = \"0\" is not a share of the chart "
              "height (.1 to 1): .9 stays.");
    EXPECT_EQ(import({{"main", "temperature", "200"}}).toStdString(),
              "Line 1 of the file: the setting main/temperature = \"200\" is not an air "
              "temperature in \u00b0C (-60 to 100): 25 stays.");
    const struct {
        const char *section, *key, *value;
        bool taken;
    } cases[] = {
        {"filter", "filterA", "0", true},       {"filter", "filterA", "1", true},
        {"filter", "filterA", "20", false},     {"filter", "filterA", "-1", false},
        {"filter", "filterA", "2", true},       {"filter", "filterA", "19", true},
        {"scale", "percent", "0", false},       {"scale", "percent", "0.05", false},
        {"scale", "percent", "0.1", true},      {"main", "max_speed", "5", false},
        {"main", "max_speed", "501", false},    {"main", "max_speed", "500", true},
        {"main", "ratio", "200", false},        {"main", "ratio", "127.5", false},
        {"modes", "decel_rate", "-500", true},  {"modes", "ramp_time", "0.5", false},
        {"modes", "ramp_time", "1", true},      {"cell", "zero", "32100.5", false},
        {"cell", "scale", "0", false},          {"cell", "scale", "5000.5", false},
        {"cell", "scale", "-4000", true},       {"modes", "auto_rpm_start", "0", false},
        {"modes", "auto_rpm_stop", "0", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key + " = " + c.value);
        const std::vector<CfgLine> line = {{c.section, c.key, c.value}};
        const std::vector<CfgLine> before = exported();
        const QString warned = import(line);
        const std::vector<CfgLine> after = exported();
        if (!c.taken) {
            expectEachLineRefused(warned, line);
            EXPECT_EQ(changedLines(before, after), "") << "nothing in force changed";
            continue;
        }
        EXPECT_EQ(warned.toStdString(), "");
        for (const CfgLine &l : after)
            if (l.section == c.section && l.key == c.key) {
                EXPECT_EQ(kv::common::readNumber(l.value), kv::common::readNumber(c.value));
            }
    }
}

// On models 3 and 4, connected: each controller line the model keeps is
// sent, and owed until the controller reports it (model 3 reports none:
// sent, it is paid); a line of a key the model does not keep is named and
// the value in force stays.
TEST_F(ImportLinesTest, OnModels3And4EachControllerLineIsSentOrNamed)
{
    kv::platform::TestClock clock;
    const auto keyOf = [](const QString &name) {
        for (int key = kFirstConfigKey; key <= kLastConfigKey; ++key)
            if (QLatin1String(ConfigName(key)) == name)
                return key;
        ADD_FAILURE() << name.toStdString();
        return 0;
    };
    for (const int model : {3, 4}) {
        SCOPED_TRACE(model);
        chart.PortClose();
        sim.reset();
        kv::benchsim::Config config;
        config.model = model;
        config.firmware = model;
        config.switches.idleChatter = false;
        sim = kv::test::BenchSimHarness::onPty(7, config);
        ASSERT_EQ(chart.PortOpen(7), 1);
        app.cfg.device_model = std::int16_t(model);
        app.cfg.firmware_ver = std::int16_t(model);
        link.state.link.link_state = 3;
        // What the model's frame reports; model 3 sends none.
        for (int key = kFirstConfigKey; key <= kLastConfigKey; ++key)
            if (model == 3 || ConfigKeyTable(key).level > model)
                chart.SetConfig(CFG_TEMP_VALUE, std::int16_t(key), -999999);
        framesReceived();
        const std::vector<CfgLine> sent = {{"KVX_data", "Max Roller", QString::number(2500 + model)},
                                           {"KVX_data", "Min Roller", QString::number(40 + model)},
                                           {"KVX_data", "4x4 Mode", model == 3 ? "2" : "0"},
                                           {"KVX_data", "KP", "3"}};
        const std::vector<CfgLine> named = {{"KVX_data", "Brake Panic", "20"},
                                            {"KVX_data", "KVx options", "5"}};
        const std::size_t sentOn = model == 3 ? 3 : 4;
        std::vector<CfgLine> lines(named);
        lines.insert(lines.end(), sent.begin(), sent.end());
        std::vector<CfgLine> refused(named);
        refused.insert(refused.end(), sent.begin() + sentOn, sent.end());
        std::map<int, float> inForce;
        for (const CfgLine &l : lines) {
            const int key = keyOf(l.key);
            inForce[key] = link.ReadParam(std::int16_t(key));
            ASSERT_NE(inForce[key], kv::common::readSingle(l.value)) << l.key.toStdString();
        }
        const QString warned = import(lines);
        for (int t = 0; t < 10; ++t) { // the pauses between the keys
            clock.advance(20);
            link.resendSteps.poll();
        }
        EXPECT_EQ(warned.count(QStringLiteral("is not kept by a controller of model %1").arg(model)),
                  qsizetype(refused.size()))
            << warned.toStdString();
        std::map<int, int> expected;
        for (std::size_t i = 0; i < sent.size(); ++i) {
            const int key = keyOf(sent[i].key);
            const float v = kv::common::readSingle(sent[i].value);
            if (i < sentOn) {
                expected[key] = RawParameterValue(key, v);
                EXPECT_EQ(link.ReadParam(std::int16_t(key)), v) << sent[i].key.toStdString();
            }
        }
        for (const CfgLine &l : refused) {
            const int key = keyOf(l.key);
            EXPECT_EQ(link.ReadParam(std::int16_t(key)), inForce[key]) << l.key.toStdString();
        }
        EXPECT_EQ(framesReceived(), expected) << "what the controller received";
        for (const auto &[key, raw] : expected)
            EXPECT_EQ(sim->sim().params().raw(key), raw) << ConfigName(key);
        EXPECT_TRUE(link.state.params.owed.empty())
            << "reported by the controller's echo, or never reported: paid";
    }
}

// The ratio a file holds is the ratio in force after the import: the
// program measures with it, the controller is sent it, and the store and
// the dialog's OK keep it.
TEST_F(ImportLinesTest, TheFilesRatioIsInForceAfterTheImport)
{
    ASSERT_NE(app.cfg.rpm_ratio, 127);
    EXPECT_EQ(import({{"main", "ratio", "127"}}).toStdString(), "");
    EXPECT_EQ(app.cfg.rpm_ratio, 127);
    EXPECT_EQ(link.ReadParam(CTRL_RATIO), 127);
    EXPECT_EQ(framesReceived(), (std::map<int, int>{{CTRL_RATIO, RawParameterValue(CTRL_RATIO, 127)}}));
    EXPECT_EQ(sim->sim().params().raw(CTRL_RATIO), RawParameterValue(CTRL_RATIO, 127));
    dlg->cmdAceptar_Click();
    EXPECT_EQ(app.cfg.rpm_ratio, 127);
    EXPECT_EQ(kv::common::readSingle(stored("main", "ratio")), 127);
}

// A file's ratio 0 selects the clamp, as a stored 0 does: the ratio is
// measured, nothing is sent for the ratio key (nor the file's copy of the
// controller's), and the ratio in force stays in the program, the store and
// the controller until a measurement gives one.
TEST_F(ImportLinesTest, AFilesRatio0SelectsTheClampAndSendsNoRatio)
{
    app.cfg.useclamp = 0;
    storeValue("menu", "useclamp", "0");
    const int held = sim->sim().params().raw(CTRL_RATIO);
    EXPECT_EQ(import({{"main", "ratio", " 0"}, {"KVX_data", "Ratio", " 4"}}).toStdString(), "");
    EXPECT_TRUE(framesReceived().empty()) << "nothing sent for the ratio";
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 2.5f);
    EXPECT_FLOAT_EQ(link.ReadParam(CTRL_RATIO), 2.5f);
    EXPECT_FALSE(link.state.params.owed.count(CTRL_RATIO)) << "nothing owed either";
    EXPECT_EQ(app.cfg.useclamp, -1) << "the clamp";
    EXPECT_EQ(stored("menu", "useclamp"), "-1");
    EXPECT_FLOAT_EQ(kv::common::readSingle(stored("main", "ratio")), 2.5f);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, Dialogs::Kind::Information);
    EXPECT_TRUE(asked.back().text.endsWith(
        "The file's ratio 0 selects the clamp: the ratio is measured, and nothing is sent to the "
        "controller until a measurement gives one; 2.5 stays in force until then."))
        << asked.back().text.toStdString();
    dlg->cmdAceptar_Click();
    EXPECT_TRUE(framesReceived().empty());
    EXPECT_FLOAT_EQ(app.cfg.rpm_ratio, 2.5f);
    EXPECT_EQ(sim->sim().params().raw(CTRL_RATIO), held) << "the controller keeps its ratio";
}

} // namespace
} // namespace kv::config::test
