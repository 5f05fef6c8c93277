/*
 * Keeps a count of tests and a run-time hour meter in the settings store, and appends one block
 * per session to the usage log file. OpenUsageLog must run first: it reads both counters into the
 * App's UsageCounters and resets the save countdown. CountTest stores the test count on every
 * call, while HourMeterTick writes the hours back only on every 60th call. CloseUsageLog therefore
 * saves the hours once more before it writes its end line and closes the log.
 */
#include "UsageLog.h"

#include "App.h"
#include "NumberText.h"
#include "TextHelpers.h"
#include "platform/Paths.h"

#include <QDir>
#include <QLocale>

#include <cmath>
#include <limits>

namespace kv::common
{
namespace
{

const QString kSection = QStringLiteral("log");
const QString kTests = QStringLiteral("number_of_tests");
const QString kHours = QStringLiteral("hour_counter");

// Whole seconds of a stored hour count, within 0 .. the largest count.
std::int64_t secondsOf(double hours)
{
    const double seconds = hours * 3600.0;
    // The negated test sends zero, negative and NaN readings to 0 seconds.
    if (!(seconds > 0))
        return 0;
    // This literal becomes 2^63 as a double, so any larger product saturates instead of
    // overflowing llround; 1.5 hours gives 5400 seconds.
    if (seconds >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    return std::llround(seconds);
}

void saveHours(App &app)
{
    app.store.write(kAppCounters, kSection, kHours, paddedSingle(app.usage.hour_counter()));
}

} // namespace

void OpenUsageLog(App &app)
{
    UsageCounters &u = app.usage;
    u.number_of_tests = readLong(app.store.read(kAppCounters, kSection, kTests));
    u.hour_seconds = secondsOf(readNumber(app.store.read(kAppCounters, kSection, kHours)));
    // With the countdown at zero, the first save comes 60 ticks after opening.
    u.hour_save_count = 0;

    const QString path =
        QDir(QString::fromStdString(kv::platform::stateDir())).filePath(QStringLiteral("zr.log"));
    // The counters are already read at this point, so counting and saving still work when the log
    // fails to open.
    if (!app.usage_log.open(path)) {
        app.warning(QStringLiteral("Usage log %1 cannot be opened (%2).")
                        .arg(path, app.usage_log.errorString()));
        return;
    }
    // Sessions in the file are separated by a line of 29 dashes with blank lines around it.
    app.usage_log.write(QStringLiteral("\r\n\r\n") + QString(29, u'-') +
                        QStringLiteral("\r\n\r\n"));
    const QString date = QLocale::system().toString(app.wallClock().date(), QLocale::ShortFormat);
    LogLine(app, 0,
            date + QStringLiteral(" # Korvalint Start Ver: ") + kBuildDate + u'/' + kVersion);
    LogLine(app, 0, QStringLiteral("Number of tests: ") + plainInt(u.number_of_tests));
    LogLine(app, 0, QStringLiteral("Run time (hours): ") + FormatNum(u.hour_counter(), 2));
    LogLine(app, 0, QString());
}

void LogLine(App &app, int code, const QString &text)
{
    const QString time = app.wallClock().time().toString(QStringLiteral("HH:mm:ss"));
    // The code is zero-padded to three digits, so code 3 gives "003 14:05:09: Korvalint End".
    app.usage_log.writeLine(
        QStringLiteral("%1 %2: %3").arg(code, 3, 10, QLatin1Char('0')).arg(time, text));
}

void CountTest(App &app)
{
    // The count stops at the int32 maximum instead of wrapping negative.
    if (app.usage.number_of_tests < std::numeric_limits<std::int32_t>::max())
        ++app.usage.number_of_tests;
    app.store.write(kAppCounters, kSection, kTests, plainInt(app.usage.number_of_tests));
}

void HourMeterTick(App &app)
{
    UsageCounters &u = app.usage;
    if (u.hour_seconds < std::numeric_limits<std::int64_t>::max())
        ++u.hour_seconds;
    // The hours are saved on the 60th, 120th and later calls.
    if (++u.hour_save_count >= 60) {
        u.hour_save_count = 0;
        saveHours(app);
    }
}

void CloseUsageLog(App &app)
{
    saveHours(app);
    LogLine(app, 3, QStringLiteral("Korvalint End"));
    app.usage_log.close();
}

} // namespace kv::common
