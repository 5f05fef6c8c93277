/*
 * Adds auxiliary channel codes to the selected test and stores their readings in the test's data
 * and in the live values. The chart is the one that AddTestChannel reaches through channels.app.
 */
#include "AuxChannels.h"

#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/devicelink/DeviceLinkState.h"

#include "chartcontrol/KVView38.h"

namespace kv::auxsources
{

void AddTestChannel(kv::channels::ChannelTable &channels, int code)
{
    // Needs a chart: the pointer is dereferenced without a check.
    kv::chart::KVView38 &chart = *channels.app.chart;
    const auto key = static_cast<std::int16_t>(code);
    // A code the test already has is left alone, so calling this again adds no duplicate.
    if (chart.FindCh(key) >= 0)
        return;
    chart.AddCh(key, 0);
    channels.CopiarCanalTest(key);
}

void StoreSample(kv::chart::KVView38 &chart, int code, std::int32_t sample, float value)
{
    const std::int16_t ch = chart.FindCh(static_cast<std::int16_t>(code));
    if (ch >= 0 && sample >= 0)
        chart.setDataMatrix(sample, ch, value);
}

void StoreReading(kv::chart::KVView38 *chart, kv::devicelink::LiveValues &live, int code,
                  std::int32_t sample, float value)
{
    if (chart)
        StoreSample(*chart, code, sample, value);
    // The live arrays are indexed by the channel code itself, for example 192 for the power
    // supply's voltage.
    live.ch_raw[code] = 1;
    live.ch_value[code] = value;
}

} // namespace kv::auxsources
