// The external instruments: the port of each (settings section COMMS, kept
// in the per-user settings only), their links in auxlink38, their channels
// marked available, added to every new test and filled at every
// engine-speed frame, together with the weather station's.
#pragma once

#include "AUXLINKLibrary.h"

#include <array>
#include <cstdint>
#include <functional>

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
namespace kv::setup
{
struct TestDataState;
}

namespace kv::auxsources
{

class Weather;

// auxlink38's connections.
constexpr std::int16_t kConnGasAnalyser = 3;
constexpr std::int16_t kConnPowerSupply = 4;
constexpr int kCodeInfrared = 208; // sensor i: 208 + i
constexpr int kCodeGasAnalyser = 200;
constexpr int kCodePowerSupply = 192;
// The power supply's readings: channel n of connection 4, recorded as code
// 192 + n (the channel table names them in this order).
enum PowerSupplyChannel : std::int16_t {
    kPwsVoltage = 0,      // output voltage, V
    kPwsCurrent = 1,      // A
    kPwsInputVoltage = 2, // "Vin", V
    kPwsEnergy = 3,       // Wh
    kPwsTemperature = 4,  // degrees C
};

// The OBD-II host link where the instruments consult it; empty hooks leave
// OBD-II off.
struct ObdHooks {
    std::function<bool()> obd_active;
    std::function<void()> NombrarCanalesOBD;
    std::function<void()> AddOBDChannels;
    std::function<void(std::int32_t sample)> LeerValoresOBD;
};

class AuxLink
{
public:
    // The gas analyser's port is the set-up panel's value too.
    AuxLink(kv::common::App &app, AuxLinkLibrary &library, Weather &weather,
            kv::setup::TestDataState &panel);

    void AbrirAuxiliares();
    void AbrirEGA();
    void AbrirIR();
    void AbrirPWS();
    void SaveAuxSettings();
    void CerrarAuxiliares();

    void MarcarEGA();
    void MarcarIR();
    void MarcarPWS();
    // The station's codes, while a station port is chosen.
    void MarcarWeather();
    void ActualizaCanalesAux();

    void AddAuxChannels(kv::channels::ChannelTable &channels);
    // The readings at `sample` of the selected test (-1: the live values only).
    void LeerValoresAux(std::int32_t sample, kv::devicelink::LiveValues &live);

    AuxLinkLibrary &library;
    Weather &weather;
    ObdHooks obd;
    std::int16_t &ega_com;
    std::array<std::int16_t, 3> ir_com{};
    std::int16_t pws_com = 0;

private:
    std::int16_t loadPort(const QString &key);
    void mark(int code);
    bool obdReady() const { return obd.obd_active && obd.obd_active(); }

    kv::common::App &app_;
};

} // namespace kv::auxsources
