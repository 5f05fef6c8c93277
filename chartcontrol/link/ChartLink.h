// Everything of the chart control that concerns the brake controller: the
// device link, the parameter frames and their cache, the configuration
// store with its file, the network settings and discovery, and the
// simulation playback. The control owns one and exposes these members
// under the same names.
//
// Order of life: the store is made first (it reads pid_config.ini) and
// goes last (it writes the file); the playback is stopped and joined, and
// the link closed, before anything else goes.
#pragma once

#include "CommandCache.h"
#include "ConfigStore.h"
#include "LinkTypes.h"
#include "PortLink.h"
#include "SimulationPlayback.h"

#include <QString>

namespace kv::chart
{

class ChartLink
{
public:
    ChartLink();
    ~ChartLink();
    ChartLink(const ChartLink &) = delete;
    ChartLink &operator=(const ChartLink &) = delete;

    // Device link.
    short PortOpen(short port) { return link_.PortOpen(port); }
    void PortClose() { link_.PortClose(); }
    short PortOutput(const QString &data, short len) { return link_.PortOutput(data, len); }
    short PortInput() { return link_.PortInput(); }
    short PortState() { return link_.PortState(); }
    // The 20 ms tick: true when Oncom is to be raised.
    bool PollLink() { return link_.PollLink(); }
    std::size_t BytesWaiting() const { return link_.BytesWaiting(); }
    // When the byte PortInput returned last arrived.
    Arrival InputArrival() const { return link_.InputArrival(); }
    bool PortHoldsNothing() const { return link_.PortHoldsNothing(); }
    bool TakeSystemBytes() { return link_.TakeSystemBytes(); }

    // Parameter frames.
    void SendCommand(short Key, float nNewValue) { cache_.SendControllerCommand(Key, nNewValue); }
    float ReadCommand(short Key) const { return cache_.ReadCommand(Key); }
    float GetConvertedCommand(short Key, int data) const;
    QString GetConfigName(short Key) const;

    // Configuration store.
    void SetConfig(CfgType event, short Key, float newValue)
    {
        store_.SetConfigValue(event, Key, newValue);
    }
    float ReadConfig(CfgType event, short Key) const { return store_.GetConfigValue(event, Key); }

    // Network settings and discovery.
    short Socket(short type) const { return link_.Socket(type); }
    void setSocket(short type, short value) { link_.setSocket(type, value); }
    QString RemoteHost() const { return link_.RemoteHost(); }
    void setRemoteHost(const QString &host) { link_.setRemoteHost(host); }
    QString EnumIPs(IPinfoType infotype) const;
    short Broadcast(const QString &IP);
    short EnquiryConfigData(CONFIG_ID ConfigId);
    short SendEthernetConfig(CONFIG_ID ConfigId, const QString &Value);

    // Simulation playback.
    int SimulationTime() const { return playback_.SimulationTime(); }
    void setSimulationTime(int value) { playback_.SetSimulationTime(value); }
    void SetSimulationSource(const SimulationSource *source) { playback_.SetSource(source); }

    PortLink &Link() { return link_; }
    SimulationPlayback &Playback() { return playback_; }

private:
    short writeFrame(const std::vector<std::uint8_t> &frame);

    ConfigStore store_;
    PortLink link_;
    CommandCache cache_{link_};
    SimulationPlayback playback_{cache_};
};

} // namespace kv::chart
