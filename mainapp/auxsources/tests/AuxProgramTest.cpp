// The auxiliary sources in the whole program: their menu entries, the
// set-up panel following the emulated weather station, and a run against
// the simulated bench that records the station's and the simulated
// instruments' channels.
#include "mainapp/run/tests/BenchRun.h"

#include "WeatherStationEmulator.h"

#include "mainapp/auxsources/frmCOMMs.h"
#include "mainapp/auxsources/frmWeatherStation.h"
#include "mainapp/common/CorrectionFactor.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/config/frmConfiguration.h"
#include "mainapp/gauges/GaugesWindows.h"
#include "mainapp/gauges/MDIgauge.h"
#include "mainapp/gauges/frmBoxProperties.h"
#include "mainapp/gauges/frmGauge.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/setup/frmTestData.h"

#include "ScopedEnv.h"
#include "WindowShot.h"

#include "platform/Cp1252.h"

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace kv::auxsources::test
{
namespace
{

// The station's COM number: weather_com stores it, the KORVALINT_PORTS mapping below binds it to
// the emulator's device, and the menu and panel texts expected later show it as "COM 948".
constexpr int kStationPort = 948;

// Returns the first top-level widget that is both visible and named `name`, or nullptr; a window
// that exists but is hidden or closed counts as absent, which the "not shown yet" preconditions
// rely on.
QWidget *shownWindow(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String(name))
            return top;
    return nullptr;
}

// Fixture for every test here: settings stored in its constructor, before any test's begin(), and
// a weather station emulator reachable on kStationPort.
class AuxProgramTest : public kv::run::test::BenchRun
{
protected:
    AuxProgramTest()
    {
        // The gas analyser, the first and third IR sensors and the power supply get the same port
        // value; the second IR sensor's stays "0", which the box-properties test expects to leave
        // its channel unoffered and the recorded run expects to leave unread.
        store("COMMS", "EGA_com", "1000");
        store("COMMS", "IR_com0", "1000");
        store("COMMS", "IR_com1", "0");
        store("COMMS", "IR_com2", "1000");
        store("COMMS", "PWS_com", "1000");
        // Weather mode 2 is the one the set-up panel shows as its option 2 checked; the
        // first-start tests override it with 0 before begin().
        store("weather", "weathermode", "2");
        store("weather", "weather_com", QString::number(kStationPort));
        store("weather", "com_filter", "");
    }
    kv::setup::frmTestData *panel() { return program.testDataPanel(); }
    // Model 4, armed with the gauges window streaming, the station talking
    // on its own and the set-up panel polling it.
    void armWithTheStation(double celsius, double humidity, double hPa)
    {
        kv::benchsim::Config config;
        config.model = 4;
        begin(config);
        app().cfg.keep_gauges = 0;
        app().cfg.popup_message = 0;
        // The reading is set before arm() and sent only after it, then the station keeps sending
        // on its own; the final timer call makes the set-up panel poll once without waiting for
        // its timer.
        station.setReading(celsius, humidity, hPa);
        arm();
        station.sendLine();
        station.setRate(20);
        ASSERT_NE(panel(), nullptr);
        panel()->tmrWeather_Timer();
    }

    // Model 4, armed with the gauges window streaming.
    void armWithTheGauges()
    {
        kv::benchsim::Config config;
        config.model = 4;
        begin(config);
        app().cfg.keep_gauges = 0;
        app().cfg.popup_message = 0;
        arm();
    }

    // Declared before `ports`, whose initialiser asks it for its device path: members are built in
    // declaration order, so swapping the two would read a station not yet constructed.
    kv::test::WeatherStationEmulator station;
    // Binds COM 948 to the emulator's device through the environment while the fixture exists.
    kv::test::ScopedEnv ports{"KORVALINT_PORTS",
                              std::to_string(kStationPort) + "=" + station.devicePath()};
};

TEST_F(AuxProgramTest, MenuEntriesOpenTheWindowsAndShowTheStation)
{
    // An empty Config, not model 4: the station is reached by the start-up poll alone.
    begin({});
    QAction *weatherEntry = w().menus.mnWeatherConnect;
    ASSERT_TRUE(weatherEntry->isEnabled());
    // The start-up poll opened the station.
    EXPECT_EQ(weatherEntry->text(), QStringLiteral("Weather Station: COM 948"));
    // The status bar's weather icon is expected green at pixel (7, 7) while the station is open.
    const QPixmap picture = w().estado->panel(QStringLiteral("weather"))->pixmap();
    EXPECT_EQ(picture.toImage().pixelColor(7, 7), QColor(0x00, 0xC0, 0x00));
    weatherEntry->trigger();
    EXPECT_NE(shownWindow("frmWeatherStation"), nullptr);
    // Made visible first, so the entry can be asserted enabled and then triggered as a shown menu
    // entry.
    w().menus.mnDataSources->setVisible(true);
    ASSERT_TRUE(w().menus.mnDataSources->isEnabled());
    w().menus.mnDataSources->trigger();
    EXPECT_NE(shownWindow("frmCOMMs"), nullptr);
}

// A first start without a station: the entry says so, also after the
// configuration dialog, whose closing translates the menus again.
TEST_F(AuxProgramTest, TheWeatherEntrySaysOffOnAFirstStartAndAfterTheConfiguration)
{
    // Overrides the constructor's weather settings before begin(), so the program starts with no
    // station mode and no port.
    store("weather", "weathermode", "0");
    store("weather", "weather_com", "0");
    begin({});
    QAction *entry = w().menus.mnWeatherConnect;
    EXPECT_EQ(entry->text(), QStringLiteral("Weather Station: OFF"));
    // Registered before the trigger: the configuration dialog runs modally, so the answer closes
    // it from inside the trigger call, and the check after it sees the menus as the dialog's
    // closing left them.
    kv::common::test::answerNextModal([](QWidget *modal) { modal->close(); });
    w().menus.mnConfiguracion->trigger();
    EXPECT_EQ(entry->text(), QStringLiteral("Weather Station: OFF"));
}

TEST_F(AuxProgramTest, TheWeatherPanelOfTheStatusBarOpensTheStationWindow)
{
    begin({});
    // The label whose icon shows the station's state; a left click on it is the operator's way to
    // the station window.
    QLabel *weatherPanel = w().estado->panel(QStringLiteral("weather"));
    ASSERT_NE(weatherPanel, nullptr);
    // The window must not be shown yet, or the check after the click would prove nothing.
    ASSERT_EQ(shownWindow("frmWeatherStation"), nullptr);
    QTest::mouseClick(weatherPanel, Qt::LeftButton);
    EXPECT_NE(shownWindow("frmWeatherStation"), nullptr);
}

// A station whose "#" lines end at the pressure ("...,99840$").
TEST_F(AuxProgramTest, TheStationWindowReadsHashLinesWithoutTheRest)
{
    begin({});
    // The form is set before the window opens and before the line is sent, so the first line the
    // window reads is a short "#" line.
    station.setForm(kv::test::WeatherStationEmulator::Form::HashShort);
    station.setReading(18.5, 61, 998.4);
    w().menus.mnWeatherConnect->trigger();
    auto *window = qobject_cast<frmWeatherStation *>(shownWindow("frmWeatherStation"));
    ASSERT_NE(window, nullptr);
    // One line sent, then one explicit poll instead of waiting for the window's timer; each value
    // shows one decimal, so the humidity 61 reads "61.0".
    station.sendLine();
    window->tmrBuscar_Timer();
    EXPECT_EQ(window->txtTemp->text(), QStringLiteral("18.5"));
    EXPECT_EQ(window->txtHumedad->text(), QStringLiteral("61.0"));
    EXPECT_EQ(window->txtPresion->text(), QStringLiteral("998.4"));
    kv::test::SaveShot(*window, QStringLiteral("auxsources-frmWeatherStation-short"));
}

// Gauges, alarms and scripts read the live values: a box of the gauges
// window bound to each weather channel shows the station's reading.
TEST_F(AuxProgramTest, TheStationsReadingsReachTheGauges)
{
    // Stored before begin() so the gauges window opens with these boxes; only two fields vary per
    // box: the first is i * 1200 (0, 1200, 2400) and the channel key is the character
    // channelKeyChar gives for codes[i].
    store("frmGauge_gauges", "window", "0,0,14115,5010,0");
    // expected[] pairs these codes with the station's reading: 212 with 21, 213 with 55, 214 with
    // 1001.
    const int codes[] = {212, 213, 214};
    for (int i = 0; i < 3; ++i)
        store("gauges", QStringLiteral("number") + QString::number(i),
              QStringLiteral("%1,0,1200,840,255,0,%2, 0, 0")
                  .arg(i * 1200)
                  .arg(QChar(kv::platform::channelKeyChar(codes[i]))));
    armWithTheStation(21, 55, 1001);
    // run(300) lets the station's lines reach the live values; UpdateGauges(true) then refreshes
    // the boxes at once.
    run(300);
    kv::gaugewin::frmGauge *gauges = program.gauges->panel();
    ASSERT_NE(gauges, nullptr);
    gauges->UpdateGauges(true);
    const float expected[] = {21, 55, 1001};
    for (int i = 0; i < 3; ++i) {
        kv::gauges::number *box = gauges->number[i];
        EXPECT_TRUE(box->isVisible()) << codes[i];
        EXPECT_TRUE(box->Enabled()) << codes[i];
        EXPECT_NEAR(box->value(), expected[i], 0.01) << codes[i];
    }
    kv::test::SaveShot(*program.gauges->frame(), QStringLiteral("auxsources-weather-gauges"));
}

// A gauge box offers every channel the station and the power supply record,
// once the controller's channel list refreshed the availability.
TEST_F(AuxProgramTest, AGaugeBoxOffersTheStationsAndEverySupplyChannel)
{
    armWithTheGauges();
    kv::gaugewin::frmGauge *gauges = program.gauges->panel();
    ASSERT_NE(gauges, nullptr);
    ASSERT_FALSE(gauges->gauge.isEmpty());
    // ShowProperties() opens the properties window for the selected box, so the first box is
    // selected before it.
    gauges->selected_box = gauges->gauge[0];
    gauges->ShowProperties();
    kv::gaugewin::frmBoxProperties *properties = program.gauges->boxProperties();
    ASSERT_NE(properties, nullptr);
    kv::test::SaveShot(*properties, QStringLiteral("auxsources-boxproperties-weather"));
    for (const char *entry : {"C0-Supply voltage", "C3-Supply energy", "C4-Supply temperature",
                              "D0-IR temperature 1", "D4-Air temperature", "D5-Humidity",
                              "D6-Air pressure", "C8-CO"})
        EXPECT_GE(properties->cmbChannel->findText(QLatin1String(entry)), 0) << entry;
    // The only channel expected missing: IR_com1 is the one instrument port the fixture stores as
    // "0".
    EXPECT_LT(properties->cmbChannel->findText(QStringLiteral("D1-IR temperature 2")), 0)
        << "its port is not set";
}

// A station connected in its window after the controller announced its
// channels: a gauge box offers its three channels at once, without a
// restart, as it offers them when the station was there before the list.
TEST_F(AuxProgramTest, AStationConnectedAfterTheChannelListIsOfferedOnAGauge)
{
    // A start without a station, so the first list is taken before any station exists.
    store("weather", "weathermode", "0");
    store("weather", "weather_com", "0");
    armWithTheGauges();
    kv::gaugewin::frmGauge *gauges = program.gauges->panel();
    ASSERT_NE(gauges, nullptr);
    ASSERT_FALSE(gauges->gauge.isEmpty());
    const QStringList entries = {"D4-Air temperature", "D5-Humidity", "D6-Air pressure"};
    // The station's channels a gauge box's list offers, its window shown as `shot`.
    const auto offered = [&](const QString &shot) {
        gauges->selected_box = gauges->gauge[0];
        gauges->ShowProperties();
        kv::gaugewin::frmBoxProperties *properties = program.gauges->boxProperties();
        QStringList found;
        // With no properties window the list comes back empty, which the caller's comparison
        // reports as a failure.
        if (properties == nullptr)
            return found;
        for (const QString &entry : entries)
            if (properties->cmbChannel->findText(entry) >= 0)
                found << entry;
        kv::test::SaveShot(*properties, shot);
        // Closed and gone: the next opening lists the channels anew.
        properties->close();
        // close() only schedules the deletion; delivering the pending DeferredDelete events
        // destroys the window now, so boxProperties() is null and the next call builds the channel
        // list anew.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(program.gauges->boxProperties(), nullptr);
        return found;
    };
    // Before the station connects, none of its three channels may be offered.
    ASSERT_EQ(offered(QStringLiteral("auxsources-boxproperties-no-station")), QStringList());

    w().menus.mnWeatherConnect->trigger();
    auto *window = qobject_cast<frmWeatherStation *>(shownWindow("frmWeatherStation"));
    ASSERT_NE(window, nullptr);
    // MatchStartsWith, as the combo's entry may carry more text after "COM948".
    const int port = window->cmbCOM->findText(QStringLiteral("COM%1").arg(kStationPort),
                                              Qt::MatchStartsWith);
    ASSERT_GE(port, 0);
    window->cmbCOM->setCurrentIndex(port);
    // setCurrentIndex() does not emit activated(), which QComboBox raises only for a user's
    // choice, so the signal is emitted by hand to run the window's connect code.
    emit window->cmbCOM->activated(port);
    // The menu text proves the connection took place before the list is asked again.
    ASSERT_EQ(w().menus.mnWeatherConnect->text(),
              QStringLiteral("Weather Station: COM %1").arg(kStationPort));
    window->close();
    // All three entries, in the order of `entries`, must now be offered without a restart.
    EXPECT_EQ(offered(QStringLiteral("auxsources-boxproperties-late-station")), entries);
}

// The gas analyser's port is kept in the store only: an imported
// configuration file neither carries nor clears it.
TEST_F(AuxProgramTest, ImportingAConfigurationKeepsTheGasAnalysersPort)
{
    begin({});
    // A two-line configuration file in the program's configuration folder; it names no analyser
    // port, so the import can only change the language and max_speed.
    const QString file = QString::fromStdString(home.configDir()) + "/bench.cfg";
    QFile cfg(file);
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
    cfg.write("kv1_38\t|menu\t|language\t|English\r\n"
              "kv1_38\t|main\t|max_speed\t| 222\r\n");
    cfg.close();
    // Every open-file request is answered with this file; any other request gets the default,
    // unaccepted reply.
    program.dialogs.setHandler([file](const kv::common::Dialogs::Request &r) {
        kv::common::Dialogs::Reply reply;
        if (r.kind == kv::common::Dialogs::Kind::OpenFile ||
            r.kind == kv::common::Dialogs::Kind::OpenFiles) {
            reply.accepted = true;
            reply.paths = QStringList{file};
        }
        return reply;
    });
    // Load first, then accept: cmdCargar_Click reads the file the handler supplies and
    // cmdAceptar_Click closes the modal dialog with the result.
    kv::common::test::answerNextModal([](QWidget *modal) {
        auto *dialog = dynamic_cast<kv::config::frmConfiguration *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->cmdCargar_Click();
        dialog->cmdAceptar_Click();
    });
    w().menus.mnConfiguracion->trigger();
    // max_speed at 222 proves the import ran; the analyser's port must still be the "1000" the
    // fixture stored.
    ASSERT_EQ(app().cfg.max_speed, 222) << "imported";
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, QStringLiteral("COMMS"),
                               QStringLiteral("EGA_com")),
              QStringLiteral("1000"));
    w().hooks.ShowGaugesWindow();
    ASSERT_NE(panel(), nullptr);
    // The set-up panel still offers the analyser's start button, so its port stayed in effect.
    EXPECT_TRUE(panel()->cmdStartStopEGA->isVisible());
}

// The power supply's readings are named alike in the external sources
// window, the live values and the recorded test.
TEST_F(AuxProgramTest, ThePowerSupplyReadsAlikeInItsWindowLiveAndInTheTest)
{
    kv::benchsim::Config config;
    config.model = 4;
    // Stored before begin() so the program starts with its simulated instruments enabled.
    store("COMMS", "enable_simul", "1");
    begin(config);
    app().cfg.keep_gauges = 0;
    app().cfg.popup_message = 0;
    w().menus.mnDataSources->setVisible(true);
    w().menus.mnDataSources->trigger();
    auto *sources = qobject_cast<frmCOMMs *>(shownWindow("frmCOMMs"));
    ASSERT_NE(sources, nullptr);
    // One status refresh by hand fills the power supply's label without waiting for the timer.
    sources->trmStatus_Timer();
    EXPECT_EQ(sources->lblPWS->text(), QStringLiteral("Vin: 230.4, Current: 12.35"));
    kv::test::SaveShot(*sources, QStringLiteral("auxsources-frmCOMMs-program"));

    kv::devicelink::DeviceLinkState &s = program.link.state;
    // arm() and a first press() start the test; the second press() stops it and run(200) lets the
    // stop complete.
    arm();
    press();
    ASSERT_TRUE(s.run.test_running);
    run(600);
    // What the window shows as Vin and Current, by the channel table's names.
    struct Reading {
        int code;
        const char *name, *unit;
        float value;
    } const readings[] = {{193, "Supply current", "A", 12.35f},
                          {194, "Supply input voltage", "V", 230.4f}};
    for (const Reading &r : readings)
        EXPECT_FLOAT_EQ(s.live.ch_value[r.code], r.value) << r.code;
    press();
    run(200);
    ASSERT_FALSE(s.run.test_running);
    kv::chart::KVView38 &chart = *app().chart;
    // Test 0 is the one just recorded; FindCh gives the code's channel in it, or a negative value
    // when the test lacks it.
    chart.setTestsel(0);
    for (const Reading &r : readings) {
        const std::int16_t ch = chart.FindCh(std::int16_t(r.code));
        ASSERT_GE(ch, 0) << r.code;
        EXPECT_EQ(chart.Info(ch, kv::chart::chname).toString(), QLatin1String(r.name));
        EXPECT_EQ(chart.Info(ch, kv::chart::chunit).toString(), QLatin1String(r.unit));
        EXPECT_FLOAT_EQ(chart.DataMatrix(60, ch), r.value) << r.code;
    }
}

TEST_F(AuxProgramTest, TheSetUpPanelsConfigButtonOpensTheStationWindow)
{
    begin({});
    w().hooks.ShowGaugesWindow();
    kv::setup::frmTestData *p = panel();
    ASSERT_NE(p, nullptr);
    QTabBar *tabs = p->stab->tabBar();
    // The button is only visible while its tab page is current, so the tab holding it is clicked
    // first; otherwise the next assertion fails.
    for (int i = 0; i < p->stab->count(); ++i)
        if (p->stab->widget(i)->isAncestorOf(p->cmdWeatherConfig))
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    ASSERT_TRUE(p->cmdWeatherConfig->isVisible());
    ASSERT_EQ(shownWindow("frmWeatherStation"), nullptr);
    QTest::mouseClick(p->cmdWeatherConfig, Qt::LeftButton);
    EXPECT_NE(shownWindow("frmWeatherStation"), nullptr);
}

TEST_F(AuxProgramTest, TheSetUpPanelsCorrectionFollowsTheStation)
{
    begin({});
    w().hooks.ShowGaugesWindow();
    kv::setup::frmTestData *p = panel();
    ASSERT_NE(p, nullptr);
    // Option 2 follows the fixture's weathermode "2".
    ASSERT_TRUE(p->optWeather[2]->isChecked());
    kv::common::SettingsState &c = app().cfg;
    // Recomputes the expected factor from the values the latest poll stored: temperature,
    // pressure, humidity and the correction norm, formatted with 3 decimals; `outside` and
    // `density` are locals passed to the call and never checked.
    const auto factor = [&c] {
        std::int16_t outside = 0;
        float density = 0;
        return kv::common::FormatNum(kv::common::CorrectionFactor(c.temperature, c.pressure,
                                                                  c.humidity, c.correction_norm,
                                                                  outside, density),
                                     3);
    };
    station.setReading(20, 50, 1013.25);
    station.sendLine();
    p->tmrWeather_Timer();
    EXPECT_EQ(p->txtTemp->text(), QStringLiteral("20.0"));
    EXPECT_FLOAT_EQ(c.pressure, 1013.25f);
    const QString first = p->txtCorrFact->text();
    // endsWith, since the panel may put more text in front of the number.
    EXPECT_TRUE(first.endsWith(factor()));
    EXPECT_EQ(p->lblCOM->text(), QStringLiteral("COM 948"));

    // A second line format with new readings (32, 40, 960); the port label is expected to gain "
    // (V3)" with it.
    station.setForm(kv::test::WeatherStationEmulator::Form::Star);
    station.setReading(32, 40, 960);
    station.sendLine();
    p->tmrWeather_Timer();
    EXPECT_EQ(p->txtTemp->text(), QStringLiteral("32.0"));
    // 0.05 of tolerance for this form's pressure, where the first form's 1013.25 is checked
    // exactly.
    EXPECT_NEAR(c.pressure, 960, 0.05);
    // The factor must change with the new readings and still match the recomputed one.
    EXPECT_NE(p->txtCorrFact->text(), first);
    EXPECT_TRUE(p->txtCorrFact->text().endsWith(factor()));
    EXPECT_EQ(p->lblCOM->text(), QStringLiteral("COM 948 (V3)"));
}

TEST_F(AuxProgramTest, TheGasAnalyserButtonsDriveTheSimulatedAnalyser)
{
    begin({});
    // Up to 8000 of run time for the link to reach state 3; run() returns false if it never does,
    // and the assertion stops the test.
    ASSERT_TRUE(run(8000, [this] { return program.link.state.link.link_state == 3; }));
    w().hooks.ShowGaugesWindow();
    kv::setup::frmTestData *p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->cmdStartStopEGA->isVisible());
    // Each click is followed by one timer call, which refreshes lblEGAStatus: Stopped, then
    // Running, Zeroed after the zero button, and Stopped again.
    p->tmrWeather_Timer();
    EXPECT_EQ(p->lblEGAStatus->text(), QStringLiteral("Stopped"));
    QTest::mouseClick(p->cmdStartStopEGA, Qt::LeftButton);
    p->tmrWeather_Timer();
    EXPECT_EQ(p->lblEGAStatus->text(), QStringLiteral("Running"));
    EXPECT_EQ(p->cmdStartStopEGA->text(), QStringLiteral("Stop EGA"));
    QTest::mouseClick(p->cmdZeroEGA, Qt::LeftButton);
    p->tmrWeather_Timer();
    EXPECT_EQ(p->lblEGAStatus->text(), QStringLiteral("Zeroed"));
    QTest::mouseClick(p->cmdStartStopEGA, Qt::LeftButton);
    p->tmrWeather_Timer();
    EXPECT_EQ(p->lblEGAStatus->text(), QStringLiteral("Stopped"));
}

TEST_F(AuxProgramTest, ARunRecordsTheStationAndTheSimulatedInstruments)
{
    kv::benchsim::Config config;
    config.model = 4;
    begin(config);
    app().cfg.keep_gauges = 0;
    app().cfg.popup_message = 0;
    // The start of armWithTheStation(), written out so the run follows in the same test.
    station.setReading(21, 55, 1001);
    arm();
    station.sendLine();
    // It goes on talking, as a station does: the polls run on real time.
    station.setRate(20);
    ASSERT_NE(panel(), nullptr);
    panel()->tmrWeather_Timer();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press();
    ASSERT_TRUE(s.run.test_running);
    run(1500);
    press();
    run(200);
    ASSERT_FALSE(s.run.test_running);

    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    // Looks a code up in test 0 and reads one row; a missing channel fails its EXPECT and yields
    // -1, which the value checks then reject as well.
    const auto at = [&chart](int code, int row) {
        const std::int16_t ch = chart.FindCh(std::int16_t(code));
        EXPECT_GE(ch, 0) << code;
        return ch < 0 ? -1.0f : chart.DataMatrix(row, ch);
    };
    // Two rows, to show the values hold across the run and not at a single sample.
    for (const int row : {60, 80}) {
        EXPECT_NEAR(at(212, row), 21, 1e-3) << row;
        EXPECT_NEAR(at(213, row), 55, 1e-3) << row;
        EXPECT_NEAR(at(214, row), 1001, 1e-2) << row;
        // Fixed values of the simulated instruments, checked exactly; the station's codes 212 to
        // 214 get small tolerances.
        EXPECT_FLOAT_EQ(at(200, row), 0.512f) << row;
        EXPECT_FLOAT_EQ(at(204, row), 1.021f) << row;
        EXPECT_FLOAT_EQ(at(208, row), 85.5f) << row;
        // The second sensor has no port of its own: its channel is never
        // read, and holds no value rather than 0.
        EXPECT_TRUE(std::isnan(at(209, row))) << row;
        EXPECT_FLOAT_EQ(at(210, row), 101.5f) << row;
        EXPECT_FLOAT_EQ(at(194, row), 230.4f) << row;
        EXPECT_FLOAT_EQ(at(196, row), 41.0f) << row;
    }
}

} // namespace
} // namespace kv::auxsources::test
