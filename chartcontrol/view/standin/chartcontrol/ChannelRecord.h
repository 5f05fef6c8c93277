// Stand-in for the chart model's channel record until the model is merged:
// the item access and sample reads the drawing uses.
#pragma once

#include "chartcontrol/ChartTypes.h"

#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <vector>

namespace kv::chart
{

class ChannelRecord
{
public:
    // A count of 0 or below takes kRingLength samples. The items follow the item numbering, and
    // each initial value fixes the type SetItem later converts to. The chcount item holds the real
    // sample count.
    ChannelRecord(std::int16_t key, std::int32_t count)
        : raw_(count > 0 ? count : kRingLength), filtered_(raw_.size())
    {
        const QVariant one(std::int16_t(1)), zero(std::int16_t(0));
        items_ = {one,
                  QVariant(std::int32_t(0xFF0000)),
                  QVariant(key),
                  QVariant(QStringLiteral("CH")),
                  QVariant(QStringLiteral("u")),
                  QVariant(0.0f),
                  QVariant(10.0f),
                  QVariant(0.0f),
                  QVariant(std::int32_t(0)),
                  QVariant(5.0f),
                  QVariant(0.0f),
                  QVariant(0.0f),
                  QVariant(0.1f),
                  QVariant(0.0f),
                  QVariant(1.0f),
                  QVariant(1.0f),
                  QVariant(0.0f),
                  QVariant(0.0f),
                  QVariant(0.0f),
                  QVariant(0.0f),
                  zero,
                  one,
                  zero,
                  QVariant(QString()),
                  zero,
                  QVariant(std::int16_t(50)),
                  zero,
                  zero,
                  QVariant(2.5f),
                  one,
                  zero,
                  zero,
                  QVariant(std::int32_t(raw_.size())),
                  QVariant(std::int32_t(0)),
                  QVariant(std::int32_t(0)),
                  one,
                  QVariant(),
                  zero};
    }
    virtual ~ChannelRecord() = default;

    QVariant GetItem(int item) const
    {
        // An item number outside 0..CHTYPE_COUNT-1 gives an invalid QVariant.
        return item >= 0 && item < CHTYPE_COUNT ? items_[item] : QVariant();
    }
    void SetItem(int item, const QVariant &value)
    {
        // Out-of-range numbers and chinternal are ignored.
        if (item < 0 || item >= CHTYPE_COUNT || item == chinternal)
            return;
        QVariant v = value;
        // The value takes the type the item already holds, so a float written to an int16 item is
        // stored as int16.
        v.convert(items_[item].metaType());
        if (item == chcolor)
            v = QVariant(std::int32_t(v.toInt() & 0xFFFFFF));
        items_[item] = v;
    }
    // Indexes outside the chcount item's range read as 0.
    float RawAt(std::int32_t i) const { return inRange(i) ? raw_[i] : 0.0f; }
    float FilteredAt(std::int32_t i) const { return inRange(i) ? filtered_[i] : 0.0f; }
    void SetSample(std::int32_t i, float v)
    {
        // Writes the raw and filtered copies alike, so both reads agree until something else
        // changes the filtered one.
        if (inRange(i))
            raw_[i] = filtered_[i] = v;
    }

private:
    // The bound is the chcount item, not the vectors' size.
    bool inRange(std::int32_t i) const { return i >= 0 && i < items_[chcount].toInt(); }

    std::vector<float> raw_, filtered_;
    std::array<QVariant, CHTYPE_COUNT> items_;
};

} // namespace kv::chart
