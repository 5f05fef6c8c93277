/*
 * Turns a SettingRange into words and checks a setting's text against it. WithinRange reads the
 * number and keeps it when InRange holds. Otherwise it warns with the text from NotInRange and
 * returns `def`.
 */
#include "SettingRangeText.h"

#include "App.h"
#include "NumberText.h"

#include "platform/QuotedText.h"

namespace kv::common
{

QString RangeText(const SettingRange &range)
{
    // A range that is not whole but excludes 0 reads as "-2.5 to 2.5, except 0" for bounds of -2.5
    // and 2.5.
    const QString least = plainDouble(range.least), most = plainDouble(range.most);
    // Without 0, the bound names the values on either side of it.
    if (range.notZero && range.least < 0 && range.most > 0)
        return range.whole ? QStringLiteral("%1 to -1 or 1 to %2").arg(least, most)
                           : QStringLiteral("%1 to %2, except 0").arg(least, most);
    // A range starting at 0 that excludes 0 reads "1 to 5" when whole, and "above 0, up to 5"
    // otherwise.
    if (range.notZero && range.least == 0)
        return range.whole ? QStringLiteral("1 to %1").arg(most)
                           : QStringLiteral("above 0, up to %1").arg(most);
    // With aboveLeast set and neither case above, a range of 0 to 10 reads "above 0, up to 10".
    return (range.aboveLeast ? QStringLiteral("above %1, up to %2") : QStringLiteral("%1 to %2"))
        .arg(least, most);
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
