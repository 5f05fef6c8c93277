// Writing the channel table back to its overrides in the settings store.
#include "ChannelOverrides.h"
#include "ChannelTable.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"

namespace kv::channels
{

using namespace kv::chart;
using kv::common::kAppSettings;
using kv::common::paddedSingle;

namespace
{

// The 15 calibration points as "voltage|value|" pairs; "" without interpolation.
QString tableText(KVView38 &chart, i16 row)
{
    // Only rows with interpolation switched on carry a table. Any other row writes an empty
    // string, so a save clears a table stored earlier for that code.
    if (chart.gch(row, chinterpolate).toInt() == 0)
        return {};
    QString text;
    // Each point adds two padded numbers, each followed by "|", so kCalibrationPoints points give
    // twice that many fields.
    for (i16 i = 0; i < kCalibrationPoints; ++i)
        text += paddedSingle(chart.VoltageArray(row, i)) + u'|' +
                paddedSingle(chart.ValueArray(row, i)) + u'|';
    return text;
}

} // namespace

void ChannelTable::SaveChannels()
{
    KVView38 &chart = *app.chart;
    kv::common::SettingsStore::Batch batch(app.store);
    for (i16 r = 0; r < app.channels.ch_count; ++r) {
        const int code = chart.gch(r, chkey).toInt();
        const bool calculated = chart.gch(r, chcalculated).toInt() != 0;
        const auto write = [&](const char *suffix, const QString &value) {
            app.store.write(kAppSettings, kChannelsSection, overrideKey(code, suffix), value);
        };
        for (const OverrideKey &key : kOverrideKeys) {
            // "_table" is written just before "_calculated", which puts it right after "_enabled"
            // in the order of kOverrideKeys.
            if (key.item == chcalculated)
                write("_table", tableText(chart, r));
            // Rows that are not calculated write no "_formula", so a formula stored earlier under
            // that code stays in the store as it was.
            if (key.item == chformula && !calculated)
                continue;
            const QVariant value = chart.gch(r, key.item);
            // Text items are written as they are. Numbers go through paddedVariant.
            write(key.suffix, key.text ? value.toString() : kv::common::paddedVariant(value));
        }
    }
}

} // namespace kv::channels
