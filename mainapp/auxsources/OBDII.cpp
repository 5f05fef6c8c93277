/*
 * Runs the OBD-II link through the bridge library. IniciarOBD reads the settings, loads the
 * library, restores the PID list and opens the port. Calls that can wait (log file, open, close)
 * are posted to worker_ so that they run off the caller's thread. Slot i maps to channel code 144
 * + i. ActualizaEstadoOBD follows the bridge's state into obd_active: it tells the window only
 * when the state changes, and it marks or unmarks the OBD rows when readiness flips.
 * LeerValoresOBD reads each polled slot for every sample row.
 */
#include "OBDII.h"

#include "AuxChannels.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/devicelink/DeviceLinkState.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "platform/Paths.h"
#include "platform/PortNames.h"

#include <QDir>

namespace kv::auxsources
{

namespace
{

using kv::common::kAppSettings;
const QString kSection = QStringLiteral("OBDII");

// Polled on a first start: coolant temperature, engine speed, battery.
constexpr std::int16_t kDefaultPids[] = {5, 12, 128};
constexpr std::int16_t kObdPreset = 10;

QString queryKey(int slot)
{
    return QStringLiteral("query") + QString::number(slot);
}

std::int16_t codeOf(int slot)
{
    return static_cast<std::int16_t>(kObdFirstCode + slot);
}

} // namespace

// Port 0 gives "OBDII: OFF" and the WIFI port gives "OBDII: (WIFI)". The simulation port gives an
// empty caption, and any other port n gives "OBDII: COMn".
QString ObdMenuCaption(std::int16_t port)
{
    if (port == 0)
        return QStringLiteral("OBDII: OFF");
    if (port == kv::platform::kPortWifi)
        return QStringLiteral("OBDII: (WIFI)");
    if (port == kv::platform::kPortSimulation)
        return {};
    return QStringLiteral("OBDII: COM") + QString::number(port);
}

OBDII::OBDII(OBDIIEnv e) : env(std::move(e)) {}

OBDII::~OBDII()
{
    // CerrarOBD only posts the close, so flush waits for it to run before the members are
    // destroyed.
    CerrarOBD();
    worker_.flush();
}

bool OBDII::ready()
{
    return env.bridge.loaded() && env.bridge.Get_State() == kv::devicelink::kObdReady;
}

void OBDII::IniciarOBD()
{
    kv::common::App &app = env.app;
    kv::devicelink::OBDBridge &bridge = env.bridge;
    const auto setting = [&](const char *key, const QString &def) {
        return app.settings.GetSettingEx(kAppSettings, kSection, QLatin1String(key), def);
    };
    // The port is read through app.store, while the other keys here go through app.settings with
    // their defaults.
    st.obd_port = kv::common::readInteger(
        app.store.read(kAppSettings, kSection, QStringLiteral("COM"), QStringLiteral("0")));
    st.obd_com_filter = setting("com_filter", QStringLiteral("\\Sil"));
    st.obd_com_baud = setting("com_baud", QStringLiteral("38K"));
    if (app.chart)
        app.chart->setEnableOBDinterpolation(
            kv::common::readInteger(setting("interpolation", QStringLiteral("1"))));
    st.obd_show_simulation = setting("show_simulation", QStringLiteral("0")) == QLatin1String("1");
    st.obd_show_wifi = setting("show_WIFI", QStringLiteral("0")) == QLatin1String("1");

    const std::string folder = kv::platform::stateDir();
    kv::platform::ensureDir(folder);
    const QString log = QDir(QString::fromStdString(folder)).filePath(QStringLiteral("OBDII.log"));
    // Loads the library here, at start-up, not on the sample path.
    if (!bridge.load())
        return;
    worker_.post([&bridge, log] { bridge.Set_Log_File(log); });

    // A slot without a stored key defaults to the library's current query for that slot, so that
    // slot keeps its value.
    const auto stored = [&](int slot) {
        return kv::common::readInteger(
            app.store.read(kAppSettings, kSection, queryKey(slot),
                           QString::number(bridge.Get_PID_Query(std::int16_t(slot)))));
    };
    // If slot 0 holds a stored PID, the stored list is copied up to the first 0. Otherwise PIDs 5,
    // 12 and 128 go into slots 0 to 2.
    if (stored(0) != 0) {
        for (int i = 0; i < kObdQueryKeys; ++i) {
            const std::int16_t pid = stored(i);
            if (pid == 0)
                break;
            bridge.Set_PID_Query(std::int16_t(i), pid);
        }
    } else {
        for (int i = 0; i < 3; ++i)
            bridge.Set_PID_Query(std::int16_t(i), kDefaultPids[i]);
    }
    std::int16_t port = st.obd_port;
    std::int32_t baud = 10; // the library's minimum, 38400
    AbrirOBD(port, baud);
    NombrarCanalesOBD();
}

void OBDII::AbrirOBD(std::int16_t &port, std::int32_t &baud)
{
    // The port is saved here, not in SaveOBDSettings.
    st.obd_port = port;
    env.app.store.write(kAppSettings, kSection, QStringLiteral("COM"), QString::number(port));
    ActualizaEstadoOBD();
    kv::devicelink::OBDBridge &bridge = env.bridge;
    // opened_ lets CerrarOBD post a close only after an open.
    opened_ = true;
    // The lambda copies port and baud. Open runs later on the worker, so the second
    // ActualizaEstadoOBD below can still see the state from before the open.
    worker_.post([&bridge, port, baud] { bridge.Open_Connection(port, baud, kObdResetMode); });
    ActualizaEstadoOBD();
}

void OBDII::SaveOBDSettings()
{
    kv::common::Settings &s = env.app.settings;
    const auto put = [&](const char *key, const QString &value) {
        s.SaveSettingEx(kAppSettings, kSection, QLatin1String(key), value);
    };
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    put("com_filter", st.obd_com_filter);
    put("com_baud", st.obd_com_baud);
    put("show_simulation", flag(st.obd_show_simulation));
    put("show_WIFI", flag(st.obd_show_wifi));
    if (env.app.chart)
        put("interpolation", QString::number(env.app.chart->EnableOBDinterpolation()));
}

void OBDII::SaveOBDQueries()
{
    if (!env.bridge.loaded())
        return;
    // All 16 slots are written, 0s included, so a shorter list is stored with a 0 after its last
    // PID, which is where IniciarOBD stops reading.
    const kv::common::SettingsStore::Batch batch(env.app.store); // one write of the file
    for (int i = 0; i < kObdQueryKeys; ++i)
        env.app.store.write(kAppSettings, kSection, queryKey(i),
                            QString::number(env.bridge.Get_PID_Query(std::int16_t(i))));
}

void OBDII::CerrarOBD()
{
    // Repeated calls, including the one from the destructor after an explicit close, post nothing.
    if (!opened_ || !env.bridge.loaded())
        return;
    opened_ = false;
    kv::devicelink::OBDBridge &bridge = env.bridge;
    worker_.post([&bridge] { bridge.Close_Connection(); });
}

QString OBDII::NombrePID(std::int16_t pid, QString &unit)
{
    return env.bridge.Get_PID_Name(pid, unit);
}

void OBDII::AddOBDChannels()
{
    // Cleared first, so an early return leaves every slot at 0. LeerValoresOBD then writes chart
    // data only between tests.
    channelPid_.fill(0);
    if (st.obd_port == 0 || !env.app.chart || !ready())
        return;
    kv::chart::KVView38 &chart = *env.app.chart;
    // The loop stops at the first empty slot. Slot 2, for example, becomes code 146.
    for (int i = 0; i < kv::devicelink::kObdSlots; ++i) {
        const std::int16_t pid = env.bridge.Get_PID_Query(std::int16_t(i));
        if (pid == 0)
            break;
        const std::int16_t code = codeOf(i);
        if (chart.FindCh(code) < 0) {
            chart.AddCh(code, 0);
            env.channels.CopiarCanalTest(code);
        }
        // The index is looked up again after AddCh, and a code still not found is skipped.
        const std::int16_t ch = chart.FindCh(code);
        if (ch < 0)
            continue;
        QString unit;
        const QString name = NombrePID(pid, unit);
        chart.setInfo(ch, kv::chart::chname, QStringLiteral("OBD ") + name);
        chart.setInfo(ch, kv::chart::chunit, unit);
        chart.setInfo(ch, kv::chart::chdecs, 1);
        channelPid_[i] = pid;
    }
}

void OBDII::LeerValoresOBD(std::int32_t sample)
{
    // Only cheap, non-waiting calls here: this runs for every sample row.
    if (!st.obd_active || !ready())
        return;
    kv::chart::KVView38 *chart = env.app.chart;
    // Between tests the rows go to the live channels, named for the slots'
    // PIDs; a test's own channels keep the PID they were added for.
    const bool live = chart && chart->testsel() == kv::chart::TEST_GRD;
    for (int i = 0; i < kv::devicelink::kObdSlots; ++i) {
        const std::int16_t slot = std::int16_t(i);
        const std::int16_t pid = env.bridge.Get_PID_Query(slot);
        if (pid == 0)
            break;
        const std::int16_t code = codeOf(i);
        const float value = env.bridge.Get_PID_Value(slot);
        // A slot that now polls another PID is not the channel's quantity.
        const bool stored = sample >= 0 && (live || pid == channelPid_[i]);
        StoreReading(stored ? chart : nullptr, env.live, code, sample, value);
    }
}

void OBDII::ActualizaEstadoOBD()
{
    const std::int16_t state = env.bridge.Get_State();
    // Live only while the library is ready, whatever was shown before.
    const bool wasActive = st.obd_active;
    st.obd_active = state == kv::devicelink::kObdReady;
    // lastShown_ starts at -1, so the first state other than -1 is always shown. The same state
    // twice calls none of the window's hooks.
    if (state == lastShown_)
        return;
    lastShown_ = state;
    if (env.ShowState)
        env.ShowState(state);
    if (env.MenuCaption)
        env.MenuCaption(ObdMenuCaption(st.obd_port));
    // Rows are marked or unmarked only when obd_active flips and a chart exists.
    if (!env.app.chart || st.obd_active == wasActive)
        return;
    // Ready after the controller's channel list: the rows join it now; no
    // longer ready, they leave it, so the next test does not record them.
    if (st.obd_active)
        NombrarCanalesOBD();
    else
        unmarkRows();
    if (env.ChannelsMarked)
        env.ChannelsMarked();
}

void OBDII::unmarkRows()
{
    kv::chart::KVView38 &chart = *env.app.chart;
    for (int i = 0; i < kv::devicelink::kObdSlots; ++i) {
        const std::int16_t row = chart.FindGch(codeOf(i));
        if (row >= 0)
            chart.setGch(row, kv::chart::chavailable, kv::chart::NOT_AVAIL);
    }
    chart.model().RefreshAvailability();
}

void OBDII::NombrarCanalesOBD()
{
    if (!st.obd_active || !env.app.chart)
        return;
    kv::chart::KVView38 &chart = *env.app.chart;
    // The list of polled slots ends at the first empty one; only those
    // channels are delivered.
    bool polled = true;
    // polled turns false at the first empty slot and stays false. With PIDs 5, 12, 0, 7, codes 144
    // and 145 become available, while 146 and 147 become unavailable. Code 147 is still named for
    // PID 7.
    for (int i = 0; i < kv::devicelink::kObdSlots; ++i) {
        const std::int16_t pid = env.bridge.Get_PID_Query(std::int16_t(i));
        polled = polled && pid != 0;
        const std::int16_t row = chart.FindGch(codeOf(i));
        if (row < 0)
            continue;
        chart.setGch(row, kv::chart::chavailable,
                     polled ? kv::chart::AVAIL_HW : kv::chart::NOT_AVAIL);
        chart.setGch(row, kv::chart::chpreset, kObdPreset);
        QString unit;
        chart.setGch(row, kv::chart::chname,
                     pid != 0 ? QStringLiteral("OBD ") + NombrePID(pid, unit)
                              : QStringLiteral("OBD Ch ") + QString::number(i + 1));
    }
    // A code no slot polls stays offered while a loaded test holds it.
    chart.model().RefreshAvailability();
}

} // namespace kv::auxsources
