/*
 * Reads a serial weather station one poll at a time. Each WeatherRead pulls waiting bytes into
 * ws_line, passes each finished line to ParseWeatherLine and stores the corrected humidity,
 * temperature and pressure. A run of polls without a good line closes the port; with ws_retry set,
 * the next poll reopens it. Settings go to and from the "weather" section, and readings reach
 * tests through the three weather channels.
 */
#include "Weather.h"

#include "AuxChannels.h"
#include "WeatherLine.h"

#include "mainapp/common/App.h"
#include "mainapp/common/SettingsIo.h"

#include "chartcontrol/KVView38.h"

namespace kv::auxsources
{

namespace
{

constexpr int kLineLimit = 100;
// At 9600 baud a station sends about 480 bytes in a 500 ms poll; a poll
// reads at most this many, so a flooding port cannot hold it.
constexpr int kPollLimit = 2048;
// Counting up from -6 by one per empty poll, the sixth poll without a good line reaches 0 and
// closes the station. At 500 ms polls that is about 3 s.
constexpr std::int16_t kMissesAfterLine = -6;
constexpr std::int32_t kBaud = 9600;
// One of these lines is taken per simulated poll. In the first, field 1 gives 22.12 %, field 3
// gives 25.4 degrees C, and field 5 gives 83476, divided by 100 to 834.76 hPa. The fixed seed of
// simulation_ repeats the same choice sequence on each run.
const char *const kSimulatedLines[] = {"#22.12,082.28,025.4,078.60,083476,000001$",
                                       "#21.81,081.28,026.5,079.70,083534,000001$"};

} // namespace

Weather::Weather(kv::common::App &app, kv::setup::TestDataState &panel)
    : weathermode(panel.weathermode), ws_retry(panel.ws_retry), app_(app)
{
}

void Weather::LoadWeatherSettings()
{
    kv::common::SettingsIo io(app_);
    const QString section = QStringLiteral("weather");
    io.load(section, QStringLiteral("weathermode"), QStringLiteral("0"), weathermode);
    io.load(section, QStringLiteral("weather_com"), QStringLiteral("0"), weather_com);
    // A value the file lacks or that is refused keeps the one in force.
    std::int16_t retry = ws_retry ? 1 : 0;
    io.load(section, QStringLiteral("retry_connect"), QStringLiteral("1"), retry);
    ws_retry = retry != 0;
    io.load(section, QStringLiteral("com_filter"), QStringLiteral("\\VCP"), ws_com_filter);
    io.load(section, QStringLiteral("show_simulation"), QStringLiteral("0"), ws_show_simulation);
    io.load(section, QStringLiteral("ws_corr_humi"), QStringLiteral("0"), ws_corr_humi);
    io.load(section, QStringLiteral("ws_corr_pres"), QStringLiteral("0"), ws_corr_pres);
    io.load(section, QStringLiteral("ws_corr_temp"), QStringLiteral("0"), ws_corr_temp);
}

void Weather::SaveWeatherSettings()
{
    kv::common::SettingsIo io(app_);
    const QString section = QStringLiteral("weather");
    io.plain(section, QStringLiteral("weathermode"), weathermode);
    io.plain(section, QStringLiteral("weather_com"), weather_com);
    io.plain(section, QStringLiteral("retry_connect"), std::int16_t(ws_retry ? 1 : 0));
    io.put(section, QStringLiteral("com_filter"), ws_com_filter);
    io.plain(section, QStringLiteral("show_simulation"), ws_show_simulation);
    io.plain(section, QStringLiteral("ws_corr_humi"), ws_corr_humi);
    io.plain(section, QStringLiteral("ws_corr_pres"), ws_corr_pres);
    io.plain(section, QStringLiteral("ws_corr_temp"), ws_corr_temp);
}

void Weather::clearReadings()
{
    ws_temp = ws_humidity = ws_pressure = 0;
}

void Weather::showState(bool connected)
{
    if (ActualizaEstadoWeather)
        ActualizaEstadoWeather(connected);
}

bool Weather::AbrirWeather(std::int16_t port)
{
    clearReadings();
    ws_line.clear();
    ws_format = 0;
    ws_misses = kMissesAfterLine;
    weather_com = port;
    if (port > 0 && port != kWeatherSimulation) {
        // The chosen port is always opened again; a failure leaves the
        // station disconnected.
        std::int16_t number = port;
        std::int32_t baud = kBaud;
        ws_connected = kv::devicelink::AbrirCom(number, ws_handle, baud) != 0;
    } else {
        // For port 0, a negative port or the simulation, the real port is closed; only the
        // simulation counts as connected.
        kv::devicelink::CerrarCom(ws_handle);
        ws_connected = port == kWeatherSimulation;
    }
    showState(ws_connected);
    if (ws_connected && StationConnected)
        StationConnected();
    return ws_connected;
}

void Weather::CerrarWeather()
{
    clearReadings();
    ws_connected = false;
    kv::devicelink::CerrarCom(ws_handle);
}

void Weather::WeatherRead()
{
    // With ws_retry on, a lost station is reopened at the start of each poll; when that fails,
    // this poll returns at once.
    if (weather_com > 0 && !ws_connected && ws_retry)
        AbrirWeather(weather_com);
    // A lost station was reported once; its polls do nothing until it is back.
    if (!ws_connected)
        return;
    for (int n = 0; n < kPollLimit; ++n) {
        int code = kv::devicelink::LeerByte(ws_handle);
        // In simulation the byte read is overridden: the whole line is placed in ws_line, and code
        // 10 appends a break and triggers parsing. So each poll yields exactly one line and
        // returns.
        if (weather_com == kWeatherSimulation) {
            ws_line = QLatin1String(kSimulatedLines[simulation_() % 2]) + QStringLiteral("\r\n");
            code = 10;
        }
        if (code < 0)
            break;
        if (code < 10)
            continue;
        ws_line += QChar(code);
        // A line that parsed ends the poll before missedPoll, so it is not counted as a miss. An
        // Incomplete line is dropped, and reading goes on.
        if ((code == 10 || code == 13) && examineLine())
            return;
        keepWithinBuffer();
    }
    missedPoll();
}

bool Weather::examineLine()
{
    const WeatherLine line = ParseWeatherLine(ws_line);
    if (line.result == WeatherLine::Result::None)
        return false;
    ws_line.clear();
    if (line.result == WeatherLine::Result::Incomplete)
        return false;
    ws_humidity = line.humidity + ws_corr_humi;
    ws_temp = line.temperature + ws_corr_temp;
    ws_pressure = line.pressure + ws_corr_pres;
    // Only a pressure above 0 resets the miss count and sets the format. A line with pressure 0
    // still updates the readings and skips the miss, leaving the count where it was.
    if (line.pressure > 0) {
        ws_misses = kMissesAfterLine;
        ws_format = static_cast<std::int16_t>(line.format);
        // A station of the "*" form is not re-connected automatically.
        if (line.format == 3)
            ws_retry = false;
    }
    return true;
}

void Weather::keepWithinBuffer()
{
    // Example: 120 characters whose last break is at index 30 keep the 89 after it. With no break,
    // both searches give -1, nothing is removed, and the buffer is then cleared.
    if (ws_line.size() <= kLineLimit)
        return;
    const int lastBreak =
        std::max(ws_line.lastIndexOf(QLatin1Char('\r')), ws_line.lastIndexOf(QLatin1Char('\n')));
    ws_line.remove(0, lastBreak + 1);
    if (ws_line.size() > kLineLimit)
        ws_line.clear();
}

void Weather::missedPoll()
{
    // showState reports the loss before CerrarWeather clears the readings. Later polls return
    // early in WeatherRead until AbrirWeather resets the count to -6.
    if (ws_misses < 0)
        ++ws_misses;
    if (ws_misses < 0)
        return;
    ws_format = 0;
    showState(false);
    CerrarWeather();
}

void Weather::AddWeatherChannels(kv::channels::ChannelTable &channels)
{
    if (!ws_connected || app_.cfg.record_weather == 0)
        return;
    for (const int code : kWeatherChannels)
        AddTestChannel(channels, code);
}

void Weather::LeerValoresWeather(std::int32_t sample, kv::devicelink::LiveValues &live)
{
    const float values[] = {ws_temp, ws_humidity, ws_pressure};
    for (int i = 0; i < 3; ++i)
        StoreReading(app_.chart, live, kWeatherChannels[i], sample, values[i]);
}

QString Weather::WeatherPortCaption() const
{
    QString caption = weather_com == kWeatherSimulation
                          ? QStringLiteral("(simulation)")
                          : QStringLiteral("COM ") + QString::number(weather_com);
    // Only the "*" form (format 3) adds its version, as in "COM 4 (V3)"; the "#" form shows the
    // port alone.
    if (ws_format > 2)
        caption += QStringLiteral(" (V") + QString::number(ws_format) + QLatin1Char(')');
    return caption;
}

QString Weather::WeatherMenuCaption() const
{
    return QStringLiteral("Weather Station: ") +
           (weather_com != 0 ? WeatherPortCaption() : QStringLiteral("OFF"));
}

kv::setup::WeatherReading Weather::reading() const
{
    kv::setup::WeatherReading r;
    r.ws_temp = ws_temp;
    r.ws_humidity = ws_humidity;
    r.ws_pressure = ws_pressure;
    r.ws_connected = ws_connected;
    // ws_read stays true only after a line with pressure has been parsed, and neither an open nor
    // a loss has cleared the format since.
    r.ws_read = ws_format != 0;
    return r;
}

} // namespace kv::auxsources
