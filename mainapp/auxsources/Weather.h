// The serial weather station: its port and settings, the poll that reads
// and parses its lines (or simulates it on port 1000), the operator's
// corrections, the loss and re-connection of a silent station, and its
// three channels in every test. Driven from outside: the set-up panel and
// the station window poll it every 500 ms; it has no timer of its own.
#pragma once

#include "mainapp/devicelink/SerialHelpers.h"
#include "mainapp/setup/TestDataEnv.h"
#include "platform/PortNames.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <random>

namespace kv::common
{
class App;
}
namespace kv::channels
{
class ChannelTable;
}
namespace kv::devicelink
{
struct LiveValues;
}

namespace kv::auxsources
{

constexpr std::int16_t kWeatherSimulation = kv::platform::kPortSimulation;
constexpr int kWeatherChannels[] = {212, 213, 214}; // degrees C, %, hPa

class Weather
{
public:
    // The weather source and the re-connection switch are the set-up
    // panel's values.
    Weather(kv::common::App &app, kv::setup::TestDataState &panel);

    void LoadWeatherSettings();
    void SaveWeatherSettings();

    // Opens (again) the station on `port`; true when connected.
    bool AbrirWeather(std::int16_t port);
    void CerrarWeather();
    // One poll.
    void WeatherRead();

    void AddWeatherChannels(kv::channels::ChannelTable &channels);
    // The readings at `sample` of the selected test and in the live values.
    void LeerValoresWeather(std::int32_t sample, kv::devicelink::LiveValues &live);

    QString WeatherPortCaption() const;
    // "Weather Station: COM 4", "Weather Station: OFF".
    QString WeatherMenuCaption() const;
    kv::setup::WeatherReading reading() const;

    // The main window's weather entry and status picture.
    std::function<void(bool connected)> ActualizaEstadoWeather;
    // Called each time the station's port opens.
    std::function<void()> StationConnected;

    std::int16_t &weathermode;
    std::int16_t weather_com = 0;
    QString ws_com_filter = QStringLiteral("\\VCP");
    std::int16_t ws_show_simulation = 0;
    bool &ws_retry;
    bool ws_connected = false;
    float ws_temp = 0, ws_humidity = 0, ws_pressure = 0;
    float ws_corr_temp = 0, ws_corr_humi = 0, ws_corr_pres = 0;
    std::int16_t ws_format = 0;
    QString ws_line;
    // -6 after a good line, +1 per poll without one; lost at 0, where it stays.
    std::int16_t ws_misses = -6;
    kv::devicelink::ComHandle ws_handle;

private:
    void clearReadings();
    void showState(bool connected);
    // True when the buffer held a line of either form.
    bool examineLine();
    void keepWithinBuffer();
    void missedPoll();

    kv::common::App &app_;
    std::minstd_rand simulation_{38};
};

} // namespace kv::auxsources
