/*
 * Holds the ChartLink members that do more than forward: the shutdown order, key-table lookups,
 * adapter listing, and network frames sent through one helper.
 */
#include "ChartLink.h"

#include "ConfigKeyTable.h"
#include "NetworkConfig.h"

namespace kv::chart
{

ChartLink::ChartLink() = default;

ChartLink::~ChartLink()
{
    // Playback sends through the cache into the link, so it is stopped before the link closes.
    playback_.StopPlayback();
    link_.CloseLink();
}

float ChartLink::GetConvertedCommand(short Key, int data) const
{
    return ConvertedCommand(Key, data);
}

QString ChartLink::GetConfigName(short Key) const
{
    return QString::fromLatin1(ConfigName(Key));
}

QString ChartLink::EnumIPs(IPinfoType infotype) const
{
    return FormatAdapters(SystemAdapters(), infotype);
}

short ChartLink::Broadcast(const QString &IP)
{
    link_.SendDiscovery(IP);
    return 1;
}

short ChartLink::writeFrame(const std::vector<std::uint8_t> &frame)
{
    // An empty frame reports 0 without touching the link.
    if (frame.empty())
        return 0;
    return static_cast<short>(link_.WriteLink(frame.data(), static_cast<int>(frame.size())));
}

short ChartLink::EnquiryConfigData(CONFIG_ID ConfigId)
{
    return writeFrame(EnquiryFrame(ConfigId));
}

short ChartLink::SendEthernetConfig(CONFIG_ID ConfigId, const QString &Value)
{
    return writeFrame(EthernetConfigFrame(ConfigId, Value));
}

} // namespace kv::chart
