// Rules of the calculated channels editor that need no window.
#include "ChannelKey.h"
#include "ChannelTable.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"

namespace kv::channels
{

using namespace kv::chart;

// For example, code 0x4A and "Rpm" give "4A-Rpm".
QString channelItem(int code, const QString &name)
{
    return hexCode(code) + u'-' + name;
}

// Reads only the first two characters as hexadecimal: "7C-x" gives 124. A one-digit item such as
// "A-x" still gives 10, because readHexCode stops at the '-'.
int itemCode(const QString &item)
{
    return readHexCode(item.left(2));
}

// Starts from the key of the selected test's last channel, or 116 when that is lower or there are
// no channels. It skips 124 and every code already in use. If 116 to 123 are taken, 124 is passed
// over and 125 is returned; -1 means no code was free below kKeyCount.
int NextCalculatedCode(KVView38 &chart)
{
    const int channels = chart.Test(TD_Channels).toInt();
    int code = channels > 0 ? chart.Info(static_cast<i16>(channels - 1), chkey).toInt() : 0;
    code = std::max(code, 116);
    while (code < kKeyCount && (code == 124 || chart.FindCh(static_cast<i16>(code)) >= 0))
        ++code;
    return code < kKeyCount ? code : -1;
}

QVariant NewChannelItem(int item)
{
    switch (item) {
    case chname:
        return QStringLiteral("CH");
    case chunit:
        return QStringLiteral("u");
    case chdecs:
        return 1;
    case chmaxv:
        return 0.0f;
    case chformula:
        return QString();
    }
    // Items not listed get an empty QVariant.
    return {};
}

QString langText(const kv::common::App &app, int n, const QString &english)
{
    const QString text = app.lang_text(n);
    // Falls back to the English text when the language has none for n.
    return text.isEmpty() ? english : text;
}

} // namespace kv::channels
