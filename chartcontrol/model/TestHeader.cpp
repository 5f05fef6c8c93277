// Header items of a test, served by TestDataEnum index.
#include "chartcontrol/model/ChartTest.h"

#include "platform/dispatch/Dispatch.h"

#include <algorithm>

namespace kv::chart
{
namespace
{

// Maps a TestDataEnum item to its 16-bit header field, or returns nullptr for an item that is not
// a short. GetHeaderItem and SetHeaderItem try the text, float and short lookups in turn, so each
// item must sit in only one of them.
std::int16_t *shortField(TestDataT &h, int item)
{
    switch (item) {
    case TD_Channels:
        return &h.channels;
    case TD_Teeth:
        return &h.teeth;
    case TD_PreCount:
        return &h.precount;
    case TD_PostCount:
        return &h.postcount;
    case TD_HFfilter:
        return &h.HFfilter;
    case TD_LowPass2:
        return &h.lowPass2;
    case TD_Visible:
        return &h.visible;
    case TD_Freq0:
        return &h.freq0;
    case TD_KVx_device:
        return &h.kvx_device;
    case TD_Test_Mode:
        return &h.test_mode;
    case TD_Recalculable:
        return &h.recalculable;
    default:
        return nullptr;
    }
}

// Float counterpart of shortField. It also serves the four averages, which can be read here but
// which SetHeaderItem refuses to write.
float *floatField(TestDataT &h, int item)
{
    switch (item) {
    case TD_Version:
        return &h.version;
    case TD_Ratio:
        return &h.ratio;
    case TD_Diameter:
        return &h.diameter;
    case TD_Inertia:
        return &h.inertia;
    case TD_Weight:
        return &h.weight;
    case TD_CorrFactor:
        return &h.factor;
    case TD_TimeOffset:
        return &h.timeOffset;
    case TD_AverageHP:
        return &h.AverageHP;
    case TD_AverageTQ:
        return &h.AverageTQ;
    case TD_AvTimeHP:
        return &h.AvTimeHP;
    case TD_AvTimeTQ:
        return &h.AvTimeTQ;
    default:
        return nullptr;
    }
}

// TD_ChannelHex is listed so it can be read. Its text is rebuilt from the channels just before
// each read.
QString *textField(TestDataT &h, int item)
{
    switch (item) {
    case TD_Name:
        return &h.testName;
    case TD_Path:
        return &h.path;
    case TD_Track:
        return &h.track;
    case TD_ChannelHex:
        return &h.ChannelHex;
    default:
        return nullptr;
    }
}

} // namespace

// Text is tried first, then float, then short, and an item in none of them gives an invalid
// QVariant. Shorts are wrapped as short so that callers see that type rather than int.
QVariant ChartTest::GetHeaderItem(int item)
{
    // The bitmap is derived from the channels present at this moment, so it is refreshed here
    // instead of being kept in step on every add or remove.
    if (item == TD_ChannelHex)
        header.ChannelHex = BuildChannelHex();
    if (QString *text = textField(header, item))
        return *text;
    if (float *f = floatField(header, item))
        return *f;
    if (std::int16_t *s = shortField(header, item))
        return QVariant::fromValue(static_cast<short>(*s));
    return {};
}

// The range test relies on TD_AverageHP through TD_Channels being contiguous in TestDataEnum. Any
// item placed between them becomes read-only.
void ChartTest::SetHeaderItem(int item, const QVariant &value)
{
    // Averages, the channel count and the channel bitmap are the control's.
    if ((item >= TD_AverageHP && item <= TD_Channels) || item == TD_ChannelHex)
        return;
    if (QString *text = textField(header, item)) {
        dispatch::toText(value, *text);
        return;
    }
    if (float *f = floatField(header, item)) {
        dispatch::toFloat(value, *f);
        return;
    }
    std::int16_t *s = shortField(header, item);
    std::int16_t v;
    // An item in no table, or a value that toIntegral does not report as converted, leaves the
    // header unchanged.
    if (s == nullptr || !dispatch::toIntegral(value, v))
        return;
    // The filter is clamped rather than refused, so a request of -3 is stored as 0 and anything
    // above kMaxHFfilter is stored as kMaxHFfilter.
    if (item == TD_HFfilter)
        v = std::clamp<std::int16_t>(v, 0, kMaxHFfilter);
    if (item == TD_Freq0 && v <= 0)
        return; // a sample rate divides every time and count
    *s = v;
}

// Sets one bit per channel key; for example, key 65 sets bit 1 of byte 8 (65/8 = 8, 65%8 = 1).
// Each byte then becomes two uppercase hex digits, byte 0 first, so byte 8 holding 0x02 appears as
// "02" at characters 16 and 17. Duplicate keys set the same bit. A key must be below kKeyCount for
// its byte to exist.
QString ChartTest::BuildChannelHex() const
{
    std::array<std::uint8_t, kKeyCount / 8> bits{};
    for (const auto &ch : channels_) {
        const int key = ch->key();
        bits[static_cast<std::size_t>(key / 8)] |= static_cast<std::uint8_t>(1u << (key % 8));
    }
    QString text;
    text.reserve(64);
    for (const std::uint8_t b : bits)
        text += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return text;
}

} // namespace kv::chart
