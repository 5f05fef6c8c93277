#include "SettingRange.h"

#include "App.h"
#include "NumberText.h"

#include <cmath>

namespace kv::common
{

double WithinRange(const App &app, const QString &name, const QString &text, double def,
                   const SettingRange &range)
{
    const double v = readNumber(text);
    if (v >= range.least && v <= range.most && (!range.whole || v == std::floor(v)))
        return v;
    // A settings file may hold a value of a megabyte: the box quotes its start.
    constexpr int kLongest = 40;
    const QString shown = text.size() <= kLongest ? text : text.left(kLongest) + "...";
    app.warning(QStringLiteral("The setting %1 = \"%2\" is not %3 (%4 to %5): %6 is used.")
                    .arg(name, shown, QString::fromLatin1(range.meaning), plainDouble(range.least),
                         plainDouble(range.most), plainDouble(def)));
    return def;
}

} // namespace kv::common
