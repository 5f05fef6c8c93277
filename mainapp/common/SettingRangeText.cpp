#include "SettingRangeText.h"

#include "App.h"
#include "NumberText.h"

#include "platform/QuotedText.h"

namespace kv::common
{

QString NotInRange(const QString &text, const SettingRange &range)
{
    return QStringLiteral("\"%1\" is not %2 (%3 to %4)")
        .arg(kv::platform::QuotedStart(text), QString::fromLatin1(range.meaning),
             plainDouble(range.least), plainDouble(range.most));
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
