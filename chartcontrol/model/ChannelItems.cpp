// Item access of a channel record: each item served with its own type.
#include "chartcontrol/model/ChannelRecord.h"

#include "platform/dispatch/Dispatch.h"

#include <algorithm>

namespace kv::chart
{
namespace
{

// Items stored as 32-bit integers are served as a short variant through this narrowing.
QVariant short16(std::int32_t v)
{
    return QVariant::fromValue(static_cast<short>(v));
}

// Writes the converted value; a value that does not convert is ignored.
template <typename T, typename Field> void store(const QVariant &value, Field &field)
{
    // The value is converted to T rather than to the field's type, so T chooses the conversion;
    // the field is left unchanged when it fails.
    T converted;
    if (dispatch::toIntegral(value, converted))
        field = converted;
}

void storeFloat(const QVariant &value, float &field)
{
    float converted;
    if (dispatch::toFloat(value, converted))
        field = converted;
}

void storeText(const QVariant &value, QString &field)
{
    QString converted;
    if (dispatch::toText(value, converted))
        field = converted;
}

} // namespace

// Flags and codes go out as short, and figures go through min(), max() and maxAT(), which first
// settle a pending measure. Any unknown item returns an invalid QVariant.
QVariant ChannelRecord::GetItem(int item) const
{
    switch (item) {
    case chvisible:
        return short16(visible);
    case chcolor:
        return QVariant::fromValue(color);
    case chkey:
        return short16(key_);
    case chname:
        return name_;
    case chunit:
        return unit_;
    case chmin:
        return min();
    case chmax:
        return max();
    case chlosses:
        return losses_;
    case chmaxAT:
        return QVariant::fromValue(maxAT());
    case chmaxv:
        return maxv_;
    case chuppb:
        return uppb_;
    case chlowb:
        return lowb_;
    case chminzv:
        return minzv_;
    case choffset:
        return offset_;
    case chfactor:
        return factor;
    case chloadfactor:
        return loadfactor;
    case chx1:
    case chx2:
    case chy1:
    case chy2:
        // The four items index twoPoint_ by their distance from chx1, so they must be numbered
        // consecutively as chx1, chx2, chy1, chy2.
        return twoPoint_[static_cast<std::size_t>(item - chx1)];
    case chfilter:
        return short16(filter_);
    case chdecs:
        return short16(decs_);
    case chcalculated:
        return short16(calculated_);
    case chformula:
        return formula_;
    case chscale_visible:
        return short16(scaleVisible_);
    case chfreq:
        return short16(freq_);
    case chreserved:
        return short16(reserved_);
    case chinterpolate:
        return short16(interpolate_);
    case chvoltage:
        return voltage_;
    case chlinethickness:
        return short16(lineThickness_);
    case chavailable:
        return short16(available);
    case chpreset:
        return short16(preset_);
    case chcount:
        return QVariant::fromValue(count_);
    case chpos:
        return QVariant::fromValue(pos_);
    case chgroup:
        return QVariant::fromValue(group_);
    case chenabled:
        return short16(enabled_);
    case chtimeoffset:
        return short16(timeOffset_);
    default:
        return {};
    }
}

// Each case writes only when the conversion succeeds, so a value that does not convert leaves the
// item as it was; some cases also clamp or reject the value.
void ChannelRecord::SetItem(int item, const QVariant &value)
{
    switch (item) {
    case chvisible:
        return store<std::int16_t>(value, visible);
    case chcolor: {
        std::int64_t wide;
        // Accepting up to UINT32_MAX lets an unsigned 32-bit colour convert too; only the low 24
        // bits are kept, so 0xFF123456 stores 0x123456.
        if (dispatch::toInteger(value, INT32_MIN, UINT32_MAX, wide))
            color = static_cast<std::int32_t>(wide & 0xFFFFFF);
        return;
    }
    case chkey: {
        std::int16_t k;
        // A key outside 0 to kKeyCount - 1 is rejected and the old key stays.
        if (dispatch::toIntegral(value, k) && k >= 0 && k < kKeyCount)
            key_ = k;
        return;
    }
    case chname:
        return storeText(value, name_);
    case chunit:
        return storeText(value, unit_);
    case chmin:
        // A pending measure runs first; otherwise it would run on the next read and overwrite the
        // value written here.
        settle();
        return storeFloat(value, figures_.min);
    case chmax:
        settle();
        return storeFloat(value, figures_.max);
    case chlosses:
        return storeFloat(value, losses_);
    case chmaxAT:
        settle();
        return store<std::int32_t>(value, figures_.maxAT);
    case chmaxv:
        return storeFloat(value, maxv_);
    case chuppb:
        return storeFloat(value, uppb_);
    case chlowb:
        return storeFloat(value, lowb_);
    case chminzv:
        return storeFloat(value, minzv_);
    case choffset:
        return storeFloat(value, offset_);
    case chfactor:
        return storeFloat(value, factor);
    case chloadfactor:
        return storeFloat(value, loadfactor);
    case chx1:
    case chx2:
    case chy1:
    case chy2:
        // The same consecutive mapping as in GetItem picks the array entry.
        return storeFloat(value, twoPoint_[static_cast<std::size_t>(item - chx1)]);
    case chfilter: {
        std::int16_t f;
        if (dispatch::toIntegral(value, f))
            setFilter(f);
        return;
    }
    case chdecs: {
        std::int16_t d;
        if (dispatch::toIntegral(value, d))
            decs_ = std::max<std::int16_t>(d, 0);
        return;
    }
    case chcalculated:
        return store<std::int16_t>(value, calculated_);
    case chformula:
        return storeText(value, formula_);
    case chscale_visible:
        return store<std::int16_t>(value, scaleVisible_);
    case chfreq: {
        // A negative rate would give the channel no samples at the next count.
        std::int16_t f;
        if (dispatch::toIntegral(value, f) && f >= 0)
            freq_ = f;
        return;
    }
    case chreserved:
        return store<std::int16_t>(value, reserved_);
    case chinterpolate:
        return store<std::int16_t>(value, interpolate_);
    case chvoltage:
        return storeFloat(value, voltage_);
    case chlinethickness:
        return store<std::int16_t>(value, lineThickness_);
    case chavailable:
        return store<std::int16_t>(value, available);
    case chpreset:
        return store<std::int16_t>(value, preset_);
    case chcount: {
        std::int32_t c;
        if (dispatch::toIntegral(value, c))
            setCount(c);
        return;
    }
    case chpos: {
        std::int32_t p;
        if (dispatch::toIntegral(value, p))
            setPos(p);
        return;
    }
    case chgroup:
        return store<std::int32_t>(value, group_);
    case chenabled:
        return store<std::int16_t>(value, enabled_);
    case chtimeoffset:
        return store<std::int16_t>(value, timeOffset_);
    default:
        return;
    }
}

// The source's factor becomes the copy's loadfactor, and the copy's own factor resets to 1.
// Minimum and maximum are zeroed and any pending measure is cancelled, while maxAT keeps its old
// value.
void copyChannelSettings(ChannelRecord &to, const ChannelRecord &from)
{
    to.color = from.color;
    to.key_ = from.key_;
    to.name_ = from.name_;
    to.unit_ = from.unit_;
    to.maxv_ = from.maxv_;
    to.uppb_ = from.uppb_;
    to.lowb_ = from.lowb_;
    to.offset_ = from.offset_;
    to.twoPoint_ = from.twoPoint_;
    to.filter_ = from.filter_;
    to.decs_ = from.decs_;
    to.calculated_ = from.calculated_;
    to.loadfactor = from.factor;
    to.factor = 1.0f;
    to.measureFrom_ = -1;
    to.figures_.min = 0.0f;
    to.figures_.max = 0.0f;
}

} // namespace kv::chart
