#include "SettingRangeText.h"

#include "App.h"
#include "NumberText.h"

#include "platform/QuotedText.h"

namespace kv::common
{

QString RangeText(const SettingRange &range)
{
    return (range.aboveLeast ? QStringLiteral("above %1, up to %2") : QStringLiteral("%1 to %2"))
               .arg(plainDouble(range.least), plainDouble(range.most)) +
           (range.notZero ? QStringLiteral(", not 0") : QString());
}

QString NotInRange(const QString &text, const SettingRange &range)
{
    return QStringLiteral("\"%1\" is not %2 (%3)")
        .arg(kv::platform::QuotedStart(text), QString::fromUtf8(range.meaning), RangeText(range));
}

double WithinRange(const App &app, const QString &name, const QString &text, double def,
                   const SettingRange &range)
{
    const double v = readNumber(text);
    if (InRange(range, v))
        return v;
    app.warning(QStringLiteral("The setting %1 = %2: %3 is used.")
                    .arg(name, NotInRange(text, range), plainDouble(def)));
    return def;
}

} // namespace kv::common
