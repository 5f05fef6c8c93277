/*
 * Connects the external instruments (gas analyser, three infrared sensors, power supply) through
 * the auxlink library and feeds their readings into the chart. Each port is read from settings
 * section COMMS, and a connection is opened only for a port above 0. The channel codes of each
 * instrument with a port are marked available, added to new tests and filled at every sample. The
 * OBD-II work runs through the `obd` hooks, and the weather station's part goes through `weather`.
 * The Abrir methods must run before LeerValoresAux, because the readings are gated on the ports
 * that those methods load.
 */
#include "AUXLINK.h"

#include "AuxChannels.h"
#include "Weather.h"

#include "mainapp/channels/ChannelKey.h"
#include "mainapp/common/App.h"
#include "mainapp/common/SettingsIo.h"
#include "mainapp/devicelink/DeviceLinkState.h"
#include "mainapp/setup/TestDataEnv.h"

#include "chartcontrol/KVView38.h"

namespace kv::auxsources
{

namespace
{

const QString kSection = QStringLiteral("COMMS");
constexpr int kInstrumentChannels = 5;
using kv::channels::kFirstHostCode;
using kv::channels::kLastHostCode;

QString irKey(int i)
{
    return QStringLiteral("IR_com") + QString::number(i);
}

} // namespace

AuxLink::AuxLink(kv::common::App &app, AuxLinkLibrary &lib, Weather &w,
                 kv::setup::TestDataState &panel)
    : library(lib), weather(w), ega_com(panel.ega_com), app_(app)
{
}

// Reads the port with a default of "-1", so a missing key comes back negative. A missing or
// negative port is stored as "0" and returned as 0, which leaves that instrument off. Any value of
// 0 or more is returned unchanged.
std::int16_t AuxLink::loadPort(const QString &key)
{
    kv::common::SettingsIo io(app_);
    const std::int16_t port =
        kv::common::readInteger(io.direct(kSection, key, QStringLiteral("-1")));
    if (port >= 0)
        return port;
    io.putDirect(kSection, key, QStringLiteral("0"));
    return 0;
}

void AuxLink::AbrirAuxiliares()
{
    AbrirEGA();
    AbrirIR();
    AbrirPWS();
}

void AuxLink::AbrirEGA()
{
    // ega_com refers to the set-up panel's field, so this assignment also updates the panel.
    ega_com = loadPort(QStringLiteral("EGA_com"));
    if (ega_com > 0) {
        library.COMM_Open_Connection(kConnGasAnalyser, ega_com);
        MarcarEGA();
    }
}

void AuxLink::AbrirIR()
{
    // Sensor i uses connection i, so the infrared sensors take connections 0 to 2, next to the gas
    // analyser's 3 and the power supply's 4.
    for (int i = 0; i < 3; ++i) {
        ir_com[i] = loadPort(irKey(i));
        if (ir_com[i] > 0)
            library.COMM_Open_Connection(std::int16_t(i), ir_com[i]);
    }
    MarcarIR();
}

void AuxLink::AbrirPWS()
{
    pws_com = loadPort(QStringLiteral("PWS_com"));
    if (pws_com > 0)
        library.COMM_Open_Connection(kConnPowerSupply, pws_com);
    MarcarPWS();
}

void AuxLink::SaveAuxSettings()
{
    const kv::common::SettingsStore::Batch batch(app_.store); // one write of the file
    kv::common::SettingsIo io(app_);
    io.putDirect(kSection, QStringLiteral("EGA_com"), QString::number(ega_com));
    for (int i = 0; i < 3; ++i)
        io.putDirect(kSection, irKey(i), QString::number(ir_com[i]));
    io.putDirect(kSection, QStringLiteral("PWS_com"), QString::number(pws_com));
}

void AuxLink::CerrarAuxiliares()
{
    // Closes connections 0 to 4, whether or not each one was opened.
    for (std::int16_t c = 0; c <= kConnPowerSupply; ++c)
        library.COMM_Close_Connection(c);
}

// Does nothing without a chart or for a code that is not in the channel table (FindGch below 0).
// Otherwise it sets that row to available from hardware.
void AuxLink::mark(int code)
{
    if (!app_.chart)
        return;
    const std::int16_t row = app_.chart->FindGch(static_cast<std::int16_t>(code));
    if (row >= 0)
        app_.chart->setGch(row, kv::chart::chavailable, kv::chart::AVAIL_HW);
}

void AuxLink::MarcarEGA()
{
    if (ega_com != 0)
        for (int n = 0; n < kInstrumentChannels; ++n)
            mark(kCodeGasAnalyser + n);
}

void AuxLink::MarcarIR()
{
    for (int i = 0; i < 3; ++i)
        if (ir_com[i] > 0)
            mark(kCodeInfrared + i);
}

void AuxLink::MarcarPWS()
{
    if (pws_com != 0)
        for (int n = 0; n < kInstrumentChannels; ++n)
            mark(kCodePowerSupply + n);
}

void AuxLink::MarcarWeather()
{
    if (weather.weather_com != 0)
        for (const int code : kWeatherChannels)
            mark(code);
}

void AuxLink::ActualizaCanalesAux()
{
    if (app_.chart) {
        kv::chart::KVView38 &chart = *app_.chart;
        // Every host code is first reset to not available, so a port that is now 0 drops its
        // channels. The Marcar calls below then re-mark only the groups that are still set.
        for (int code = kFirstHostCode; code <= kLastHostCode; ++code) {
            const std::int16_t row = chart.FindGch(static_cast<std::int16_t>(code));
            if (row >= 0)
                chart.setGch(row, kv::chart::chavailable, kv::chart::NOT_AVAIL);
        }
    }
    kv::common::runHook(obd.NombrarCanalesOBD);
    MarcarPWS();
    MarcarIR();
    MarcarEGA();
    MarcarWeather();
}

void AuxLink::AddAuxChannels(kv::channels::ChannelTable &channels)
{
    weather.AddWeatherChannels(channels);
    if (obdReady())
        kv::common::runHook(obd.AddOBDChannels);
    const auto addGroup = [&channels](bool set, int first, int count) {
        if (set)
            for (int n = 0; n < count; ++n)
                AddTestChannel(channels, first + n);
    };
    // With all ports set, this adds codes 200 to 204 (gas), 208 to 210 (infrared) and 192 to 196
    // (power supply). AddTestChannel skips any code the test already has.
    addGroup(ega_com != 0, kCodeGasAnalyser, kInstrumentChannels);
    // The first sensor's port decides for the whole group.
    addGroup(ir_com[0] != 0, kCodeInfrared, 3);
    addGroup(pws_com != 0, kCodePowerSupply, kInstrumentChannels);
}

// With sample -1, StoreSample writes nothing to the chart, but the live values are still updated
// for every instrument that has a port.
void AuxLink::LeerValoresAux(std::int32_t sample, kv::devicelink::LiveValues &live)
{
    if (obdReady() && obd.LeerValoresOBD)
        obd.LeerValoresOBD(sample);
    if (pws_com > 0)
        for (std::int16_t n = 0; n < kInstrumentChannels; ++n)
            StoreReading(app_.chart, live, kCodePowerSupply + n, sample,
                         library.COMM_Get_CH_Value(kConnPowerSupply, n));
    if (ir_com[0] > 0)
        // Each sensor is recorded only while its own port is set.
        for (std::int16_t i = 0; i < 3; ++i)
            if (ir_com[i] > 0)
                StoreReading(app_.chart, live, kCodeInfrared + i, sample,
                             library.COMM_Get_CH_Value(0, i));
    if (ega_com > 0)
        for (std::int16_t n = 0; n < kInstrumentChannels; ++n)
            StoreReading(app_.chart, live, kCodeGasAnalyser + n, sample,
                         library.COMM_Get_CH_Value(kConnGasAnalyser, n));
    if (weather.ws_connected)
        weather.LeerValoresWeather(sample, live);
}

} // namespace kv::auxsources
