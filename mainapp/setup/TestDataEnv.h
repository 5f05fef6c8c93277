// What the test set-up panel shares with the rest of the program: the
// program's state and device link, the gauges window's flags, the values
// the panel keeps beside the settings, and the hooks where the composition
// root plugs in the parts above the panel (an empty hook, in tests, skips its
// step).
#pragma once

#include "mainapp/common/HookList.h"

#include "mainapp/devicelink/StepTestSettings.h"

#include <QString>

#include <cstdint>
#include <functional>

class QKeyEvent;

namespace kv::common
{
class App;
}
namespace kv::devicelink
{
class DeviceLink;
}
namespace kv::gaugewin
{
struct GaugesShared;
}

namespace kv::setup
{

// The serial weather station as the panel sees it. The readings hold
// weather only once the connected station has delivered a line.
struct WeatherReading {
    float ws_temp = 0, ws_humidity = 0, ws_pressure = 0;
    bool ws_connected = false;
    bool ws_read = false;
    bool delivering() const { return ws_connected && ws_read; }
};

struct TestDataHooks {
    // The virtual-key code of a key press, as the main window reads it.
    std::function<int(const QKeyEvent &event)> VirtualKeyCode;
    // Start button (0) of the run control.
    std::function<void(int source)> ButtonPressed;
    // The gauges window: closed (which closes the panel), its engine-speed
    // boxes swapped after the simulate-rpm switch.
    std::function<void()> CloseGaugesWindow;
    std::function<void()> Interchange_RPM_Controls;
    // Windows: the comments editor on a text (answers the edited text, or
    // nothing when cancelled), the ratio tool, the sequencer, the road
    // simulation and the weather station settings.
    std::function<bool(QString &text)> EditComments;
    std::function<void()> ShowRatioTool;
    std::function<void()> ShowSequencer;
    std::function<void()> ShowRoadSimul;
    std::function<void()> ShowWeatherStation;
    // The step test's current target (the panel sends it to the controller).
    std::function<void(float target)> SetStepTarget;
    // The weather station: one poll, its values, its port caption, the main
    // window's weather entry, and its release.
    std::function<void()> WeatherRead;
    std::function<WeatherReading()> WeatherValues;
    std::function<QString()> WeatherPortCaption;
    std::function<void(bool connected)> ActualizaEstadoWeather;
    std::function<void()> CerrarWeather;
    // The exhaust gas analyser (connection 3 of the instruments library):
    // its status text, and a command (1 start, 0 stop, 2 zero).
    std::function<QString()> EgaStatus;
    std::function<void(int command)> EgaCommand;

    kv::common::HookList hookList() const
    {
        return {KV_HOOK(VirtualKeyCode),     KV_HOOK(ButtonPressed),
                KV_HOOK(CloseGaugesWindow),  KV_HOOK(Interchange_RPM_Controls),
                KV_HOOK(EditComments),       KV_HOOK(ShowRatioTool),
                KV_HOOK(ShowSequencer),      KV_HOOK(ShowRoadSimul),
                KV_HOOK(ShowWeatherStation), KV_HOOK(SetStepTarget),
                KV_HOOK(WeatherRead),        KV_HOOK(WeatherValues),
                KV_HOOK(WeatherPortCaption), KV_HOOK(ActualizaEstadoWeather),
                KV_HOOK(CerrarWeather),      KV_HOOK(EgaStatus),
                KV_HOOK(EgaCommand)};
    }
};

// Values the panel writes or reads that the settings state does not hold:
// the weather source, the step test's settings and the other sources' settings.
struct TestDataState {
    float panel_weight = 0;
    std::int16_t weathermode = 0; // 0 typed, 1 controller channels, 2 weather station
    kv::devicelink::StepTestSettings step;
    std::int16_t ega_com = 0;
    bool ws_retry = false;
    QString seq_file_name;
};

struct TestDataEnv {
    TestDataEnv(kv::common::App &a, kv::devicelink::DeviceLink &l, kv::gaugewin::GaugesShared &g)
        : app(a), link(l), gauges(g)
    {
    }
    kv::common::App &app;
    kv::devicelink::DeviceLink &link;
    kv::gaugewin::GaugesShared &gauges;
    TestDataHooks hooks;
    TestDataState state;
};

// Settings of the weather source (loaded at start-up; the station saves
// them), and the read-only ones of the other sources.
void LoadTestDataSettings(kv::common::App &app, TestDataState &state);

} // namespace kv::setup
