// What the common services use of the chart control: its members reached
// by name, as the control's late-bound interface offers them. The chart
// control plugs in by implementing this; until one is bound the services
// leave the chart alone.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kv::common
{

class ChartProperties
{
public:
    virtual ~ChartProperties() = default;

    // Property get; `index` holds the indexes of an indexed property
    // (Socket(i), Constant(i), ScaleInfo(i), gch(row, item), Info(ch, item),
    // Test(item), DataMatrix(pos, ch)).
    virtual QVariant get(const QString &member, const QVariantList &index = {}) = 0;
    virtual void put(const QString &member, const QVariantList &index, const QVariant &value) = 0;
    // Method call (GetConfigName, ReadConfig, SetConfig).
    virtual QVariant call(const QString &method, const QVariantList &args) = 0;

    void put(const QString &member, const QVariant &value) { put(member, {}, value); }
};

// Channel items (CHTYPE) and test items (TestDataEnum) the services address.
enum ChannelItem {
    chvisible = 0,
    chkey = 2,
    chname = 3,
    chunit = 4,
    chdecs = 21,
    chfactor = 14,
    chscale_visible = 24
};
enum TestItem { TD_Channels = 14 };
// First argument of SetConfig and ReadConfig.
enum CfgType { CFG_CURR_VALUE = 4 };

} // namespace kv::common
