// The ratio tool: its arithmetic, and the window against the simulated
// bench, opened as the operator and the controller open it.
#include "mainapp/run/tests/BenchRun.h"

#include "ElmEmulator.h"
#include "ScopedEnv.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include "mainapp/common/NumberText.h"
#include "mainapp/common/ParamHold.h"
#include "mainapp/common/Settings.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/postrun/ObdRpm.h"
#include "mainapp/postrun/RatioRules.h"
#include "mainapp/postrun/frmRatio.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

namespace
{

using namespace kv::postrun;

// Each row is engine speed, roller speed and the text shown. 6000 / 1500 gives "4.000". A roller
// at 100 or 0 gives "***", yet 100.5 gives "59.701" (6000 / 100.5 = 59.7015), so the cut-off lies
// between 100 and 100.5. An engine at 0 still gives a ratio of "0.000", and a NaN roller gives
// stars.
TEST(RatioRules, MeasuredRatio)
{
    const struct {
        std::int32_t engine;
        float roller;
        const char *shown;
    } cases[] = {
        {6000, 1500, "4.000"},    {6000, 100, "***"},
        {6000, 100.5f, "59.701"}, {6000, 0, "***"},
        {0, 1500, "0.000"},       {6000, std::numeric_limits<float>::quiet_NaN(), "***"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RatioText(c.engine, c.roller), c.shown) << c.engine << " / " << c.roller;
}

// The expected texts match diameter / 1000 × second field × π ÷ third field. For example, 0.325 ×
// 6.1 × π ÷ 1.021 = 6.100. A zero, unreadable or overflowing divisor gives "***".
TEST(RatioRules, GearRatioPanel)
{
    EXPECT_EQ(GearRatioText(325, "6.1", "1.021"), "6.100");
    EXPECT_EQ(GearRatioText(325, "6.1", "0"), "***");
    EXPECT_EQ(GearRatioText(325, "6.1", "abc"), "***");
    EXPECT_EQ(GearRatioText(325, "1e308", "1e-308"), "***");
    // "1,5" is not read as 1.5: the expected value is the formula with the divisor taken as 1,
    // that is 0.3 × 3 × π = 2.827.
    EXPECT_EQ(GearRatioText(300, "3", "1,5"),
              kv::common::FormatNum(300 / 1000.0 * 3 * 3.1415926535, 3));
}

// Continue takes only a ratio shown: no ratio is never 1.
TEST(RatioRules, ContinueTakesOnlyARatioShown)
{
    // Rows whose ratio is not kept carry nullopt. "0.000", an overflowing "1e999" and non-numbers
    // are refused. A leading number with trailing text, such as "2.5x", is read up to the text.
    const struct {
        const char *shown;
        std::optional<float> stored;
    } cases[] = {{"4.000", 4.0f},      {"***", std::nullopt},   {"0.000", std::nullopt},
                 {"", std::nullopt},   {"1e999", std::nullopt}, {"2.5x", 2.5f},
                 {"abc", std::nullopt}};
    for (const auto &c : cases) {
        const std::optional<float> r = ContinueRatio(c.shown);
        // The presence check is fatal, so the value is compared only when both sides agree that a
        // ratio was taken.
        ASSERT_EQ(r.has_value(), c.stored.has_value()) << c.shown;
        if (r) {
            EXPECT_FLOAT_EQ(*r, *c.stored) << c.shown;
        }
    }
}

TEST(RatioRules, TypedEngineSpeedAndOffsetBytes)
{
    std::int32_t rpm = 6000;
    // A typed speed is rounded to the nearest whole rpm, so 4500.6 becomes 4501.
    EXPECT_TRUE(ReadEngineRpm("4500.6", rpm));
    EXPECT_EQ(rpm, 4501);
    EXPECT_FALSE(ReadEngineRpm("abc", rpm));
    EXPECT_FALSE(ReadEngineRpm("", rpm));
    // Failed reads leave the previous value in place rather than zeroing it.
    EXPECT_EQ(rpm, 4501);
    // Negative offsets wrap to their two's-complement byte: -2 becomes 256 - 2 = 254.
    EXPECT_EQ(OffsetByte(-2), 254);
    EXPECT_EQ(OffsetByte(-1), 255);
    EXPECT_EQ(OffsetByte(3), 3);
}

TEST(ObdRpm, AMissingLibrarySaysWhyAndGivesNothing)
{
    // The bridge is pointed at a path with no library, so loading must fail.
    kv::devicelink::OBDBridge bridge({QStringLiteral("/nonexistent")});
    QStringList reports;
    bridge.reportMissing = [&reports](const QString &why) { reports << why; };
    ObdRpm obd(bridge);
    EXPECT_FALSE(obd.loadError().isEmpty());
    EXPECT_FALSE(obd.ready());
    EXPECT_FALSE(obd.engineRpm().has_value());
    // The missing library is reported exactly once, not on every query.
    EXPECT_EQ(reports.size(), 1);
}

class RatioBench : public kv::run::test::BenchRun
{
protected:
    // Starts the simulated bench as the given controller model and waits up to 8000 ms for link
    // state 3 with the link connected. The clamp choice is set to 1 here so that tests can see
    // Continue clear it.
    void connect(int model)
    {
        kv::benchsim::Config config;
        config.model = model;
        begin(config);
        app().cfg.useclamp = 1;
        app().cfg.popup_message = 0;
        kv::devicelink::DeviceLinkState &s = program.link.state;
        ASSERT_TRUE(run(8000, [&] { return s.link.link_state == 3 && s.link.connected != 0; }));
    }
    // Finds the visible ratio window among the top-level widgets. A null result is how the tests
    // detect that the tool has closed.
    static frmRatio *ratioTool()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *r = qobject_cast<frmRatio *>(top); r && r->isVisible())
                return r;
        return nullptr;
    }
    // The roller held at `rpm` for `ms`, the tool's timer ticking meanwhile.
    void hold(double rpm, int ms)
    {
        // The predicate always returns false, so the run lasts the full `ms`. Each pass sets the
        // simulated roller speed again and ticks the tool's timer by hand.
        run(ms, [&] {
            sim->sim().model().setRollerRpm(rpm);
            if (frmRatio *r = ratioTool())
                r->Timer1_Timer();
            return false;
        });
    }
};

TEST_F(RatioBench, ControllerAsksForTheToolAndItsStartButtonContinues)
{
    connect(4);
    kv::devicelink::DeviceLinkState &s = program.link.state;
    // The controller, not the menu, asks for the tool here.
    sim->sim().sendMessage(kv::benchsim::BenchSim::Message::Ratio);
    ASSERT_TRUE(run(1000, [] { return ratioTool() != nullptr; }));
    frmRatio *tool = ratioTool();
    EXPECT_TRUE(s.windows.frmRatio_open);
    EXPECT_TRUE(s.windows.tool_window_open);
    EXPECT_TRUE(tool->windowFlags() & Qt::WindowStaysOnTopHint);
    // The bench must start streaming live data while the tool is open.
    ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); })) << "streams while open";

    tool->txtRPM->setText(QStringLiteral("6000"));
    hold(1500, 1500);
    EXPECT_NEAR(s.live.roller_rpm, 1500, 15);
    // 6000 / 1500 should read about 4.000, checked against the live roller speed actually
    // received.
    EXPECT_NEAR(kv::common::readNumber(tool->lblRatio->text()), 6000 / s.live.roller_rpm, 0.002)
        << tool->lblRatio->text().toStdString();
    // The typed engine speed is copied into the settings as it is entered.
    EXPECT_EQ(app().cfg.rpm_for_ratio, 6000);

    // The controller's start button acts as Continue: it keeps the ratio, clears the clamp choice
    // and closes the tool.
    sim->sim().pressStartButton();
    ASSERT_TRUE(run(1000, [] { return ratioTool() == nullptr; })) << "Continue closes the tool";
    EXPECT_NEAR(app().cfg.rpm_ratio, 4, 0.05);
    EXPECT_EQ(app().cfg.useclamp, 0);
    EXPECT_FALSE(s.windows.frmRatio_open);
    run(200);
    const std::vector<kv::benchsim::Command> ratio = paramWrites(kv::benchsim::key::kRatio);
    // Exactly one write of the ratio key reaches the controller.
    ASSERT_EQ(ratio.size(), 1u) << "CTRL_RATIO sent";
    EXPECT_NEAR(sim->sim().params().value(kv::benchsim::key::kRatio), app().cfg.rpm_ratio, 0.01);
    EXPECT_TRUE(s.windows.gauges_open) << "the start button's logic ran";
}

// A measured ratio beyond what the controller's ratio key holds is neither
// kept nor sent, and the tool stays open; one it holds is kept and sent as
// shown.
TEST_F(RatioBench, ContinueKeepsAndSendsOnlyARatioTheControllerHolds)
{
    connect(4);
    w().menus.mnRatio->trigger();
    frmRatio *tool = ratioTool();
    ASSERT_NE(tool, nullptr);
    const float before = app().cfg.rpm_ratio;
    // 200000 / 1500 ≈ 133.3, above the 127 the ratio key holds, so Continue must refuse it.
    tool->txtRPM->setText(QStringLiteral("200000"));
    hold(1500, 500);
    ASSERT_GT(kv::common::readNumber(tool->lblRatio->text()), 127);
    asked.clear();
    tool->cmdTerminar->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("is not an engine to roller speed ratio (0 to 127)"))
        << asked[0].toStdString();
    EXPECT_EQ(ratioTool(), tool) << "the tool stays open";
    EXPECT_EQ(app().cfg.rpm_ratio, before);
    run(200);
    EXPECT_TRUE(paramWrites(kv::benchsim::key::kRatio).empty());

    // 180000 / 1500 = 120, within the key's range, so this one is kept.
    tool->txtRPM->setText(QStringLiteral("180000"));
    hold(1500, 500);
    const double shown = kv::common::readNumber(tool->lblRatio->text());
    ASSERT_LT(shown, 127);
    tool->cmdTerminar->click();
    EXPECT_EQ(ratioTool(), nullptr);
    // The nearest whole count of the ratio key to the ratio shown, kept,
    // in the copy and in the controller alike.
    const auto count = [](float ratio) {
        return kv::chart::RawParameterValue(kv::chart::CTRL_RATIO, ratio);
    };
    EXPECT_NEAR(app().cfg.rpm_ratio, shown, 1.0 / 512 + 0.0005);
    // Comparing raw key counts rather than floats checks that the kept ratio and the shown one
    // round to the same value the controller stores.
    EXPECT_EQ(count(app().cfg.rpm_ratio), count(float(shown)));
    EXPECT_EQ(count(program.link.ReadParam(kv::chart::CTRL_RATIO)), count(float(shown)));
    run(200);
    ASSERT_EQ(paramWrites(kv::benchsim::key::kRatio).size(), 1u);
    EXPECT_EQ(sim->sim().params().raw(kv::benchsim::key::kRatio), count(float(shown)));
}

TEST_F(RatioBench, F7ThenContinueStoresTheRatioAndSendsNothingToAnOldModel)
{
    // Model 3 is the older controller, which is expected to receive no ratio write.
    connect(3);
    w().show();
    QApplication::setActiveWindow(&w());
    // F7 on the active main window opens the tool.
    QTest::keyClick(&w(), Qt::Key_F7);
    frmRatio *tool = ratioTool();
    ASSERT_NE(tool, nullptr);
    tool->txtRPM->setText(QStringLiteral("4500"));
    hold(1500, 500);
    const float shown = float(kv::common::readNumber(tool->lblRatio->text()));
    // 4500 / 1500 = 3.
    ASSERT_NEAR(shown, 3, 0.05);
    tool->cmdTerminar->click();
    EXPECT_EQ(ratioTool(), nullptr);
    // The expected kept value is the shown ratio as held for CTRL_RATIO under model 3.
    const float kept = kv::common::HeldParam(kv::chart::CTRL_RATIO, shown, 3, 3);
    EXPECT_NEAR(kept, shown, 1.0 / 512 + 0.0005);
    EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, kept);
    EXPECT_FLOAT_EQ(program.link.ReadParam(kv::chart::CTRL_RATIO), kept);
    run(200);
    EXPECT_TRUE(paramWrites(kv::benchsim::key::kRatio).empty()) << "model 3 keeps its own";
}

// Armed with a ratio in force: with no ratio shown ("0.000" for an engine
// speed of 0, "***" with the roller at rest), neither Continue nor the
// controller's start button takes one. Each says why, the tool stays open,
// nothing is sent or started, and the ratio and the clamp choice stay, in
// the program and in the stored settings.
TEST_F(RatioBench, WithNoRatioShownContinueAndTheStartButtonChangeNothing)
{
    connect(4);
    app().cfg.rpm_ratio = 3;
    // Arming happens with ratio 3 in force, and the assertion below checks that arming did not
    // change it.
    ASSERT_NO_FATAL_FAILURE(arm());
    // The set-up panel's clamp measures nothing meanwhile.
    ASSERT_NE(program.testDataPanel(), nullptr);
    // The set-up panel's timer is stopped so the clamp cannot change the settings while the
    // refusals are checked.
    program.testDataPanel()->tmrWeather->stop();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    w().menus.mnRatio->trigger();
    frmRatio *tool = ratioTool();
    ASSERT_NE(tool, nullptr);
    const float ratio = app().cfg.rpm_ratio;
    const kv::common::i16 clamp = app().cfg.useclamp;
    ASSERT_FLOAT_EQ(ratio, 3) << "arming keeps the ratio in force";
    program.testDataPanel()->stab->setCurrentIndex(1);
    kv::test::SaveShot(*program.testDataPanel(), QStringLiteral("setup-panel-clamp-ratio-in-force"));
    // What would take a ratio or start a test: a ratio, a mode, "S".
    const auto starting = [&] {
        int n = 0;
        for (const auto &c : sim->sim().commands()) {
            const auto first = c.command.bytes[0];
            n += c.command.kind == kv::benchsim::Command::Kind::ParamWrite
                     ? (first == kv::benchsim::key::kRatio || first == kv::benchsim::key::kMode)
                     : (c.command.kind == kv::benchsim::Command::Kind::Letter && first == 'S');
        }
        return n;
    };
    const int before = starting();

    const struct {
        const char *engine;
        double roller;
        const char *shown;
        bool startButton;
    } cases[] = {{"0", 1500, "0.000", false},
                 {"6000", 50, "***", false},
                 {"0", 1500, "0.000", true},
                 {"6000", 50, "***", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.shown) + (c.startButton ? " start button" : " Continue"));
        tool->txtRPM->setText(QString::fromLatin1(c.engine));
        hold(c.roller, 500);
        ASSERT_EQ(tool->lblRatio->text(), c.shown);
        asked.clear();
        if (c.startButton) {
            sim->sim().pressStartButton();
            // The start button goes through the bench link, so the test waits up to 1000 ms for
            // the message. Clicking Continue asks synchronously.
            run(1000, [&] { return !asked.isEmpty(); });
        } else {
            tool->cmdTerminar->click();
        }
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains("No ratio is shown")) << asked[0].toStdString();
        kv::test::SaveShot(*tool, QStringLiteral("ratio-tool-refuses-") +
                                      (c.startButton ? "start-button" : "continue") + "-" +
                                      (c.roller > 100 ? "zero" : "stars"));
        EXPECT_EQ(ratioTool(), tool) << "the tool stays open";
        EXPECT_FLOAT_EQ(app().cfg.rpm_ratio, ratio);
        EXPECT_EQ(app().cfg.useclamp, clamp);
        EXPECT_FALSE(s.run.test_running);
    }
    run(200);
    EXPECT_EQ(starting(), before) << "no ratio, mode or start sent";
    QTest::keyClick(tool, Qt::Key_Escape);
    // Settings are saved after the tool closes, so the stored ratio and clamp prove that nothing
    // was written during the refusals.
    kv::common::SaveSettings(app());
    EXPECT_FLOAT_EQ(kv::common::readSingle(app().store.read(kv::common::kAppSettings, "main", "ratio")),
                    ratio);
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "menu", "useclamp"),
              QString::number(clamp));
}

TEST_F(RatioBench, ClosingStopsTheStreamAndTheToolbarOpensIt)
{
    connect(4);
    QAction *button = w().toolButtons.value("ratio");
    ASSERT_TRUE(button->isEnabled());
    // The toolbar's "ratio" action opens the same tool as the menu.
    button->trigger();
    frmRatio *tool = ratioTool();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(run(2000, [&] { return sim->sim().streaming(); }));
    QTest::keyClick(tool, Qt::Key_Escape);
    EXPECT_EQ(ratioTool(), nullptr);
    EXPECT_FALSE(program.link.state.windows.frmRatio_open);
    EXPECT_FALSE(program.link.state.windows.tool_window_open);
    // Closing with Escape clears both window flags, and the stream must stop within 2000 ms.
    EXPECT_TRUE(run(2000, [&] { return !sim->sim().streaming(); }));
}

TEST_F(RatioBench, TheGearPanelFoldsOutAndWorksTheRatioOut)
{
    connect(4);
    // With diameter 325 the unfolded panel's default fields give "6.100", as in the gear-ratio
    // arithmetic case.
    app().cfg.roller_diameter = 325;
    w().menus.mnRatio->trigger();
    frmRatio *tool = ratioTool();
    ASSERT_NE(tool, nullptr);
    const int folded = tool->height();
    tool->cmdMostrar->click();
    EXPECT_TRUE(tool->Frame2->isVisible());
    // Folding out the gear panel makes the window taller, and folding it back restores the height
    // exactly.
    EXPECT_GT(tool->height(), folded);
    EXPECT_EQ(tool->lblRatio2->text(), "6.100");
    tool->txtLongitud->setText(QStringLiteral("0"));
    // A length of 0 makes the divisor zero, so the panel shows stars.
    EXPECT_EQ(tool->lblRatio2->text(), "***");
    tool->cmdMostrar->click();
    EXPECT_EQ(tool->height(), folded);
    tool->close();
}

TEST_F(RatioBench, WithoutAReadyObdLinkTheBoxIsOffAndSaysWhy)
{
    connect(4);
    // The stored choice asks for OBD speed, but with no link open the box stays disabled.
    store("OBDII", "show_rpm_in_ratio", "1");
    w().menus.mnRatio->trigger();
    frmRatio *tool = ratioTool();
    ASSERT_NE(tool, nullptr);
    // The library lies beside the program but has no link open: off, and why.
    EXPECT_FALSE(tool->chkRpmOBDII->isEnabled());
    EXPECT_TRUE(tool->chkRpmOBDII->toolTip().contains("obdbridge38"))
        << tool->chkRpmOBDII->toolTip().toStdString();
    const QString typed = tool->txtRPM->text();
    hold(1500, 200);
    // Ticking the timer without a ready link must not overwrite the typed speed.
    EXPECT_EQ(tool->txtRPM->text(), typed) << "the typed speed stays";
    tool->close();
}

TEST_F(RatioBench, WithAReadyObdLinkTheEngineSpeedComesFromPid12)
{
    connect(4);
    kv::test::ElmEmulator elm(kv::test::ElmEmulator::Link::Tcp);
    // The environment variable points the OBD library at the emulator's TCP port on localhost.
    kv::test::ScopedEnv wifi("KORVALINT_OBD_WIFI", "127.0.0.1:" + std::to_string(elm.tcpPort()));
    elm.setBitmap(0, 0x00180000u); // PIDs 0x0C and 0x0D
    elm.setPid(0x0C, "1F40");      // 2000 rpm
    // The library the program binds, opened as the OBD-II module opens it.
    QLibrary library(QCoreApplication::applicationDirPath() + "/obdbridge38");
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using Open = std::int16_t (*)(std::int16_t, std::int32_t, std::int16_t);
    using SetQuery = void (*)(std::int16_t, std::int16_t);
    using Close = void (*)();
    const auto open = reinterpret_cast<Open>(library.resolve("OBDII_Open_Connection"));
    const auto query = reinterpret_cast<SetQuery>(library.resolve("OBDII_Set_PID_Query"));
    const auto close = reinterpret_cast<Close>(library.resolve("OBDII_Close_Connection"));
    ASSERT_TRUE(open && query && close);
    // The PID query is set before the connection is opened, as the OBD-II module does.
    query(0, 0x0C);
    open(1001, 38400, 0);

    w().menus.mnRatio->trigger();
    frmRatio *tool = ratioTool();
    ASSERT_NE(tool, nullptr);
    // Ticks the timer until the PID 12 reading (2000 rpm) appears, for up to 6000 ms.
    EXPECT_TRUE(kv::test::waitUntil(
        [&] {
            tool->Timer1_Timer();
            return tool->txtRPM->text() == "2000";
        },
        6000))
        << tool->txtRPM->text().toStdString();
    EXPECT_TRUE(tool->chkRpmOBDII->isEnabled());
    EXPECT_TRUE(tool->chkRpmOBDII->isChecked());
    // A pale green field marks an engine speed taken from OBD rather than typed.
    EXPECT_EQ(tool->txtRPM->palette().color(QPalette::Base), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(app().cfg.rpm_for_ratio, 2000);
    // Unchecking the box stores "0" for show_rpm_in_ratio at once.
    tool->chkRpmOBDII->click();
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "OBDII", "show_rpm_in_ratio"), "0");
    tool->close();
    // Closes the library's connection after the window, so nothing polls a closed link.
    close();
}

} // namespace
