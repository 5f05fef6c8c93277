// How the drawing reads and writes the chart model: channel items through
// the model's item access, test data through its record.
#pragma once

#include "chartcontrol/model/ChartTest.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace kv::chart
{

// Scale ranges of a test, addressed as ScaleInfo items.
enum ITEMTYPE : std::int16_t {
    item_time = -1,
    item_minrpm1 = -2,
    item_maxrpm1 = -3,
    item_minrpm2 = -4,
    item_maxrpm2 = -5,
};

inline float &scaleRange(ChartTest &t, ITEMTYPE item)
{
    return t.scaleRanges[static_cast<std::size_t>(-item - 1)];
}

// Sample index where the run turns into deceleration; 0 or less for none.
inline std::int32_t decelerationStart(const ChartTest &t)
{
    return t.state.coastStart;
}

inline float itemF(const ChannelRecord &c, CHTYPE item)
{
    return c.GetItem(item).toFloat();
}
inline int itemI(const ChannelRecord &c, CHTYPE item)
{
    return c.GetItem(item).toInt();
}
inline QString itemS(const ChannelRecord &c, CHTYPE item)
{
    return c.GetItem(item).toString();
}
inline void setItem(ChannelRecord &c, CHTYPE item, float v)
{
    c.SetItem(item, QVariant(v));
}
inline void setItem(ChannelRecord &c, CHTYPE item, int v)
{
    c.SetItem(item, QVariant(v));
}

// The items the drawing reads of one channel, taken at once.
struct ChannelItems {
    explicit ChannelItems(const ChannelRecord &c)
        : visible(itemI(c, chvisible)), color(static_cast<std::uint32_t>(itemI(c, chcolor))),
          key(itemI(c, chkey)), min(itemF(c, chmin)), max(itemF(c, chmax)), uppb(itemF(c, chuppb)),
          lowb(itemF(c, chlowb)), minzv(itemF(c, chminzv)), offset(itemF(c, choffset)),
          factor(itemF(c, chfactor)), scaleVisible(itemI(c, chscale_visible)),
          freq(itemI(c, chfreq)), lineThickness(itemI(c, chlinethickness)),
          count(itemI(c, chcount)), pos(itemI(c, chpos)), timeOffset(itemI(c, chtimeoffset))
    {
    }
    int visible;
    std::uint32_t color;
    int key;
    float min, max, uppb, lowb, minzv, offset, factor;
    int scaleVisible, freq, lineThickness, count, pos, timeOffset;
};

} // namespace kv::chart
