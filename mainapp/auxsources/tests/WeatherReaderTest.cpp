// The weather reader against the emulated station on a pseudo-terminal:
// both line forms through the port, corrections, the loss of a silent or
// unplugged station and its re-connection, and the faults of the line.
// Each poll stands for one 500 ms tick of the polling window.
#include "AuxFixture.h"

#include "WaitUntil.h"
#include "WeatherStationEmulator.h"

#include <QDir>
#include <QFile>

#include <vector>

namespace kv::auxsources::test
{
namespace
{

using Station = kv::test::WeatherStationEmulator;
// The COM number that every test in this fixture maps to the emulator's device; the captions
// expect it back as "COM 14".
constexpr std::int16_t kPort = 14;

// Each test gets its own emulated station and a `shown` list of every on/off value the reader
// reports, so a test can check how many lamp changes a step caused and in what order.
class WeatherReaderTest : public AuxTest
{
protected:
    WeatherReaderTest()
    {
        // Each status report is appended, never replaced; a test clears the list before the step
        // it checks, as the silence test does before the sixth poll.
        weather.ActualizaEstadoWeather = [this](bool on) { shown.push_back(on); };
        // Automatic re-connection starts on, so a lost station is reopened by the next poll; tests
        // that need it off set it after opening, since the "*" form and the settings also change
        // it.
        weather.ws_retry = true;
    }
    void pointPortAtStation()
    {
        // The old override ends before the new one is made: assigning without the reset would
        // build the new mapping first and then end the old one after it.
        ports.reset();
        // The device path is read from the emulator each time, so the unplug test calls this again
        // after plug() to point port 14 at whatever path the emulator then reports.
        ports = std::make_unique<kv::test::ScopedEnv>(
            "KORVALINT_PORTS", std::to_string(kPort) + "=" + station.devicePath());
    }
    void openStation()
    {
        pointPortAtStation();
        // An ASSERT inside a void helper only leaves the helper, so a failed open does not stop
        // the calling test by itself.
        ASSERT_TRUE(weather.AbrirWeather(kPort));
    }
    // Each WeatherRead is one tick; with no line, six of them lose the station.
    void polls(int n)
    {
        for (int i = 0; i < n; ++i)
            weather.WeatherRead();
    }

    Station station;
    std::unique_ptr<kv::test::ScopedEnv> ports;
    std::vector<bool> shown;
};

TEST_F(WeatherReaderTest, BothFormsThroughThePortWithCorrections)
{
    openStation();
    // Each correction is added to its reading: 20 + 1.5 = 21.5, 50 - 2 = 48, 1013.25 + 0.25 =
    // 1013.5.
    weather.ws_corr_temp = 1.5f;
    weather.ws_corr_humi = -2;
    weather.ws_corr_pres = 0.25f;
    station.setReading(20, 50, 1013.25);
    station.sendLine();
    weather.WeatherRead();
    EXPECT_NEAR(weather.ws_temp, 21.5, 1e-3);
    EXPECT_NEAR(weather.ws_humidity, 48, 1e-3);
    EXPECT_NEAR(weather.ws_pressure, 1013.5, 1e-2);
    EXPECT_EQ(weather.ws_format, 2);
    EXPECT_EQ(weather.WeatherMenuCaption(), QStringLiteral("Weather Station: COM 14"));
    EXPECT_TRUE(weather.ws_retry);

    station.setForm(Station::Form::Star);
    station.setReading(20, 45, 1013.2);
    station.sendLine();
    weather.WeatherRead();
    EXPECT_NEAR(weather.ws_temp, 21.5, 1e-2);
    EXPECT_NEAR(weather.ws_humidity, 43, 1e-3);
    // The "*" form carries temperature and pressure in other units (the line test turns 68.0 into
    // 20 and 29.92 into 1013.2049), so the round trip through the emulator's text widens the
    // tolerances.
    EXPECT_NEAR(weather.ws_pressure, 1013.45, 0.05);
    EXPECT_EQ(weather.ws_format, 3);
    EXPECT_EQ(weather.WeatherPortCaption(), QStringLiteral("COM 14 (V3)"));
    // A station of the "*" form switches the automatic re-connection off.
    EXPECT_FALSE(weather.ws_retry);
}

TEST_F(WeatherReaderTest, SixSilentPollsLoseTheStationAndTheNextPollReconnects)
{
    openStation();
    station.sendLine();
    weather.WeatherRead();
    ASSERT_EQ(weather.ws_format, 2);
    station.setFault(Station::Fault::Silence);
    // Five silent polls leave the last reading and the connection as they were.
    polls(5);
    EXPECT_TRUE(weather.ws_connected);
    EXPECT_NEAR(weather.ws_temp, 20, 1e-3);
    shown.clear();
    // The sixth silent poll clears temperature and pressure, closes the handle and reports false
    // exactly once.
    polls(1);
    EXPECT_FALSE(weather.ws_connected);
    EXPECT_EQ(weather.ws_temp, 0);
    EXPECT_EQ(weather.ws_pressure, 0);
    EXPECT_FALSE(weather.ws_handle.isOpen());
    EXPECT_EQ(shown, std::vector<bool>{false});

    // The port opens again (what waited in it is discarded), then lines read.
    station.setFault(Station::Fault::None);
    // With retry on, this single poll reopens the port although no line has come yet.
    polls(1);
    EXPECT_TRUE(weather.ws_connected);
    station.sendLine();
    polls(1);
    EXPECT_NEAR(weather.ws_pressure, 1013.25, 1e-2);
}

TEST_F(WeatherReaderTest, TheMissCounterStopsOnceTheStationIsLost)
{
    openStation();
    // With retry off, no poll reopens the port, so only the miss counter could bring the station
    // back.
    weather.ws_retry = false;
    polls(6);
    ASSERT_FALSE(weather.ws_connected);
    // Far beyond a 16-bit counter: it stays at the loss and the station
    // stays lost instead of coming back to life at the wrap.
    polls(40000);
    // After the loss the counter reads 0 and stays there through the 40000 polls.
    EXPECT_EQ(weather.ws_misses, 0);
    EXPECT_FALSE(weather.ws_connected);
    EXPECT_EQ(weather.ws_format, 0);
}

TEST_F(WeatherReaderTest, AnExplicitOpenReopensAndAFailedOpenDisconnects)
{
    openStation();
    weather.ws_retry = false;
    // The port open again while automatic re-connection is off.
    EXPECT_TRUE(weather.AbrirWeather(kPort));
    EXPECT_TRUE(weather.ws_handle.isOpen());
    station.sendLine();
    weather.WeatherRead();
    EXPECT_EQ(weather.ws_format, 2);

    // The switch to the simulation comes first, so the failed open of port 15 leaves a station
    // that was connected and must now report false.
    EXPECT_TRUE(weather.AbrirWeather(kWeatherSimulation));
    kv::test::ScopedEnv absent("KORVALINT_PORTS", "15=/dev/no-such-station");
    EXPECT_FALSE(weather.AbrirWeather(15));
    EXPECT_FALSE(weather.ws_connected);
    EXPECT_EQ(shown.back(), false);
}

TEST_F(WeatherReaderTest, GarbageAndCutLinesNeverGiveAReading)
{
    openStation();
    station.setFault(Station::Fault::Garbage);
    station.sendLine();
    station.sendLine();
    weather.WeatherRead();
    // Two garbage lines came in, yet the kept text stays at 100 characters or fewer.
    EXPECT_LE(weather.ws_line.size(), 100);
    EXPECT_EQ(weather.ws_format, 0);
    // The counts fit a counter set to -6 by the open and by each reading and raised by each poll
    // that gives none: -5 here, -4 after the cut line, -6 again after the whole one; at 0 the
    // station is lost, which fits six silent polls.
    EXPECT_EQ(weather.ws_misses, -5);

    station.setFault(Station::Fault::CutLine);
    station.setForm(Station::Form::Star);
    station.sendLine();
    weather.WeatherRead();
    // A cut "*" line leaves the pressure at 0: no half reading is taken.
    EXPECT_EQ(weather.ws_pressure, 0);
    EXPECT_EQ(weather.ws_misses, -4);

    // A long run of garbage before a whole line: the line still reads.
    station.setFault(Station::Fault::Garbage);
    station.sendLine();
    station.setFault(Station::Fault::None);
    station.setForm(Station::Form::Hash);
    station.setReading(18, 60, 990);
    station.sendLine();
    weather.WeatherRead();
    EXPECT_NEAR(weather.ws_temp, 18, 1e-3);
    EXPECT_NEAR(weather.ws_pressure, 990, 1e-2);
    EXPECT_EQ(weather.ws_misses, -6);
}

TEST_F(WeatherReaderTest, AnUnpluggedStationIsLostAndFoundAgainWhenPluggedIn)
{
    openStation();
    station.sendLine();
    weather.WeatherRead();
    station.unplug();
    polls(6);
    EXPECT_FALSE(weather.ws_connected);
    // Retry is on, but each of these polls fails to reopen while the device is gone.
    polls(3); // the re-connection fails while the device is gone
    EXPECT_FALSE(weather.ws_connected);
    station.plug();
    // The station may come back under another device path, so the port is mapped again before the
    // poll that reconnects.
    pointPortAtStation();
    polls(1);
    EXPECT_TRUE(weather.ws_connected);
    station.sendLine();
    polls(1);
    EXPECT_EQ(weather.ws_format, 2);
}

TEST_F(WeatherReaderTest, TheStationWritesOnItsOwnAtItsRate)
{
    openStation();
    // The emulator now writes lines by itself, so the poll loop below races real time instead of
    // stepping.
    station.setRate(50);
    // The station runs in real time; the reader polls until a line came.
    EXPECT_TRUE(kv::test::waitUntil(
        [this] {
            weather.WeatherRead();
            return weather.ws_format == 2;
        },
        2000));
    station.setRate(0);
    EXPECT_NEAR(weather.ws_pressure, 1013.25, 1e-2);
}

TEST_F(WeatherReaderTest, TheSimulationConnectsWithoutAPort)
{
    EXPECT_TRUE(weather.AbrirWeather(kWeatherSimulation));
    // The simulation needs no port handle.
    EXPECT_FALSE(weather.ws_handle.isOpen());
    for (int i = 0; i < 20; ++i) {
        weather.WeatherRead();
        // Each of the 20 reads gives one of the two simulated temperatures, 25.4 or 26.5.
        EXPECT_TRUE(std::abs(weather.ws_temp - 25.4f) < 1e-3 ||
                    std::abs(weather.ws_temp - 26.5f) < 1e-3)
            << weather.ws_temp;
    }
    EXPECT_EQ(weather.WeatherMenuCaption(), QStringLiteral("Weather Station: (simulation)"));
}

TEST_F(WeatherReaderTest, SettingsKeepTheirDefaultsAndComeBack)
{
    weather.LoadWeatherSettings();
    EXPECT_TRUE(weather.ws_retry);
    // These are the defaults seen before anything is saved.
    EXPECT_EQ(weather.ws_com_filter, QStringLiteral("\\VCP"));
    weather.weather_com = 1000;
    weather.ws_corr_temp = -1.5f;
    weather.ws_retry = false;
    weather.SaveWeatherSettings();
    kv::setup::TestDataState other;
    // A second reader with its own data state can only get these values from the saved settings.
    Weather again(app, other);
    again.LoadWeatherSettings();
    EXPECT_EQ(again.weather_com, 1000);
    EXPECT_FLOAT_EQ(again.ws_corr_temp, -1.5f);
    EXPECT_FALSE(again.ws_retry);
}

// A configuration file's retry choice that is neither 0 nor 1 is refused:
// both readers of the line keep the choice in force and say which.
TEST_F(WeatherReaderTest, ARefusedRetryLineKeepsAndNamesTheChoiceInForce)
{
    const QString path = QDir(QString::fromStdString(home.root())).filePath("retry.cfg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("kv1_38\t|weather\t|retry_connect\t|2\r\n");
    f.close();
    // Both values in force are tried so that the "%1 stays" text must follow the value in force.
    // Two loaders read the same line, yet the report must hold one entry.
    for (const bool inForce : {false, true}) {
        SCOPED_TRACE(inForce);
        panel.ws_retry = inForce;
        ASSERT_TRUE(app.settings.SettingsBeginFile(path, 0));
        weather.LoadWeatherSettings();
        kv::setup::LoadTestDataSettings(app, panel);
        const QStringList report = app.settings.importReport();
        app.settings.SettingsEndFile();
        EXPECT_EQ(panel.ws_retry, inForce);
        ASSERT_EQ(report.size(), 1);
        EXPECT_EQ(report[0],
                  QStringLiteral("Line 1 of the file: the setting weather/retry_connect = "
                                 "\"2\" is not an off (0) or on (1) choice (0 to 1): %1 "
                                 "stays.")
                      .arg(inForce ? 1 : 0));
    }
}

TEST_F(WeatherReaderTest, WeatherChannelsOnlyWhileConnectedAndRecorded)
{
    weather.AbrirWeather(kWeatherSimulation);
    app.cfg.record_weather = 0;
    // With weather recording off, the new test gets no weather channels even while the simulation
    // is connected.
    newTest();
    weather.AddWeatherChannels(channels);
    EXPECT_FALSE(hasChannel(212));
    app.cfg.record_weather = 1;
    weather.AddWeatherChannels(channels);
    for (const int code : kWeatherChannels)
        EXPECT_TRUE(hasChannel(code)) << code;
    weather.WeatherRead();
    // One read and one call for sample 60 give the samples at index 60 and the live values; the
    // humidity channel's raw value is 1.
    weather.LeerValoresWeather(60, live);
    EXPECT_FLOAT_EQ(sample(212, 60), weather.ws_temp);
    EXPECT_FLOAT_EQ(sample(213, 60), weather.ws_humidity);
    EXPECT_FLOAT_EQ(sample(214, 60), weather.ws_pressure);
    EXPECT_FLOAT_EQ(live.ch_value[212], weather.ws_temp);
    EXPECT_FLOAT_EQ(live.ch_value[214], weather.ws_pressure);
    EXPECT_EQ(live.ch_raw[213], 1);
}

} // namespace
} // namespace kv::auxsources::test
