// The "channel_info=" lines of test file headers.
#include "ChannelKey.h"
#include "ChannelTable.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"

namespace kv::channels
{

using namespace kv::chart;
using kv::common::paddedVariant;

namespace
{

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kSeparatorCode = 124; // "|"

QString channelLine(KVView38 &chart, i16 i)
{
    const int code = chart.Info(i, chkey).toInt();
    const auto text = [&](CHTYPE item) {
        return withoutLineBreakers(chart.Info(i, item).toString());
    };
    const auto number = [&](CHTYPE item) { return paddedVariant(chart.Info(i, item)); };
    return QStringLiteral("channel_info=") + keyChar(code) + u' ' + hexCode(code) + u'|' +
           text(chname) + u'|' + text(chunit) + u'|' + number(chmaxv) + u'|' +
           number(chloadfactor) + u'|' + number(chfreq) + u'|' + number(chcount) + u'|' +
           text(chformula) + u'|' + number(chcalculated) + u'|';
}

} // namespace

QString ChannelTable::ChannelInfoText(i16 test)
{
    KVView38 &chart = *app.chart;
    chart.setTestsel(test);
    QString result;
    for (const bool calculatedPass : {false, true}) {
        const i16 channels = static_cast<i16>(chart.Test(TD_Channels).toInt());
        for (i16 i = 0; i < channels; ++i) {
            const int calculated = chart.Info(i, chcalculated).toInt();
            if (calculatedPass ? calculated > 0 : calculated == 0)
                result += channelLine(chart, i) + kCrLf;
        }
        result += kCrLf;
    }
    return result;
}

std::optional<ChannelInfo> readChannelInfo(const QString &value)
{
    if (value.isEmpty())
        return std::nullopt;
    QString rest = value;
    const auto next = [&rest] { return kv::common::NextToken(rest, QStringLiteral("|")); };
    ChannelInfo info;
    const QString head = next();
    if (head.isEmpty()) {
        // The key of code 124 is the separator itself: "| 7C|name|...".
        if (readHexCode(next()) != kSeparatorCode)
            return std::nullopt;
        info.code = kSeparatorCode;
    } else {
        info.code = keyCode(head[0]);
    }
    if (info.code < 0)
        return std::nullopt;
    info.name = next();
    info.unit = next();
    info.maxv = kv::common::readSingle(next());
    info.loadfactor = kv::common::readSingle(next());
    info.freq = kv::common::readInteger(next());
    info.count = kv::common::readLong(next());
    info.formula = next();
    info.calculated = kv::common::readInteger(next());
    return info;
}

ChannelInfoResult ChannelTable::ParseChannelInfo(const QString &value, i32 maxCount)
{
    const std::optional<ChannelInfo> info = readChannelInfo(value);
    if (!info || info->count == 0)
        return ChannelInfoResult::Skipped;
    if (info->count < 0 || info->count > maxCount)
        return ChannelInfoResult::Damaged;
    KVView38 &chart = *app.chart;
    const auto code = static_cast<i16>(info->code);
    const i16 idx = chart.AddCh(code, info->count);
    if (idx < 0)
        return ChannelInfoResult::Damaged;
    chart.setInfo(idx, chname, info->name);
    chart.setInfo(idx, chunit, info->unit);
    chart.setInfo(idx, chmaxv, info->maxv);
    chart.setInfo(idx, chloadfactor, info->loadfactor);
    if (info->freq > 0)
        chart.setInfo(idx, chfreq, info->freq);
    // The line's own mark decides, as it decided what the sample block holds.
    chart.setInfo(idx, chcalculated, info->calculated);
    if (!info->formula.isEmpty())
        chart.setInfo(idx, chformula, info->formula);
    AppendTableRow(*info);
    return ChannelInfoResult::Created;
}

// The row lasts until the program ends (ch_count stays, so it is not saved
// and the channel settings window does not show it). A loaded test holds
// the code, so the row is available; it is drawn, as the test's channel was
// before it had a row. The row is not calculated: it never decides for the
// files opened after.
void ChannelTable::AppendTableRow(const ChannelInfo &info)
{
    KVView38 &chart = *app.chart;
    if (info.code < 0 || info.code >= kv::chart::kKeyCount || chart.FindGch(i16(info.code)) >= 0)
        return;
    const auto row = static_cast<i16>(LiveRowCount(chart));
    chart.setGch(row, chkey, info.code);
    chart.setGch(row, chname, info.name);
    chart.setGch(row, chunit, info.unit);
    chart.setGch(row, chmaxv, info.maxv);
    chart.setGch(row, chloadfactor, info.loadfactor);
    chart.setGch(row, chcalculated, 0);
    chart.setGch(row, chpreset, 12);
    chart.setGch(row, chavailable, AVAIL_SW);
    app.channels.ch_view[std::size_t(info.code)] = -1;
}

} // namespace kv::channels
