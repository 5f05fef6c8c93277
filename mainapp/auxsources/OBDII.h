// The program's OBD-II link: the settings of section OBDII, the PID list
// and log file handed to obdbridge38, the adapter port, the link's state
// in the main window, and the OBD channels 144 to 191 of each new test,
// filled at every sample row while the library reports its ready state.
#pragma once

#include "OBDWorker.h"

#include "mainapp/devicelink/OBDBridge.h"

#include <QString>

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

namespace kv::auxsources
{

constexpr std::int16_t kObdFirstCode = 144;
constexpr int kObdQueryKeys = 16;
constexpr std::int16_t kObdResetMode = 10;

struct OBDIIState {
    bool obd_active = false;
    bool frmOBDII_open = false;
    std::int16_t obd_port = 0;
    QString obd_com_filter = QStringLiteral("\\Sil");
    QString obd_com_baud = QStringLiteral("38K");
    bool obd_show_simulation = false;
    bool obd_show_wifi = false;
};

struct OBDIIEnv {
    kv::common::App &app;
    kv::devicelink::OBDBridge &bridge;
    kv::channels::ChannelTable &channels;
    kv::devicelink::LiveValues &live;
    // The link's state picture in the status panel and the window.
    std::function<void(std::int16_t state)> ShowState;
    // Enables the menu entry; an empty caption leaves it as it is.
    std::function<void(const QString &caption)> MenuCaption;
    // The OBD rows of the channel table were named and marked available.
    std::function<void()> ChannelsMarked;
};

class OBDII
{
public:
    explicit OBDII(OBDIIEnv env);
    // Closes a connection still open and waits for the worker.
    ~OBDII();

    void IniciarOBD();
    void AbrirOBD(std::int16_t &port, std::int32_t &baud);
    void SaveOBDSettings();
    void SaveOBDQueries();
    void CerrarOBD();
    QString NombrePID(std::int16_t pid, QString &unit);
    void AddOBDChannels();
    void LeerValoresOBD(std::int32_t sample);
    void ActualizaEstadoOBD();
    void NombrarCanalesOBD();

    // True while the library reports its ready state.
    bool ready();
    // Returns once the calls handed to the worker have run.
    void flush() { worker_.flush(); }
    OBDWorker &worker() { return worker_; }

    OBDIIState st;
    OBDIIEnv env;

private:
    // The OBD rows of the channel table leave the recorded channels.
    void unmarkRows();

    std::int16_t lastShown_ = -1;
    bool opened_ = false; // a connection was asked for since the last close
    // The PID each OBD channel of the newest test was named for.
    std::array<std::int16_t, kv::devicelink::kObdSlots> channelPid_{};
    OBDWorker worker_; // last: joined before the rest goes
};

// The menu caption for a port; empty for the simulation (left as it is).
QString ObdMenuCaption(std::int16_t port);

} // namespace kv::auxsources
