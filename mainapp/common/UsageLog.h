// Usage log zr.log, test counter and hour meter. The counters live in the
// settings application zr_common, apart from the user's configuration.
#pragma once

#include <QString>

#include <cstdint>

namespace kv::common
{

class App;

struct UsageCounters {
    std::int32_t number_of_tests = 0;
    // Seconds run with the roller turning; hour_counter is derived from it,
    // so the count never stalls however large it grows.
    std::int64_t hour_seconds = 0;
    int hour_save_count = 0;
    float hour_counter() const { return static_cast<float>(hour_seconds / 3600.0); }
};

// Reads the counters, opens zr.log in the state folder and writes the start
// block. A log that cannot be opened is reported; the program carries on.
void OpenUsageLog(App &app);
// "ccc hh:mm:ss: text" CR LF; codes 0 start block, 1 test start, 3 end.
void LogLine(App &app, int code, const QString &text);
void CountTest(App &app);
// One second of roller motion; the hours are stored every 60 calls.
void HourMeterTick(App &app);
void CloseUsageLog(App &app);

} // namespace kv::common
