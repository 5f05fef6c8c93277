/*
 * Formats the log's time heading by hand and keeps one log file behind a mutex, so the host can
 * open or replace it while the worker writes and closes it. Each write is flushed at once.
 */
#include "ObdLog.h"

#include <ctime>

namespace kv::obd
{
namespace
{

// Two digits, or a blank and one digit when `blankFirst` and below 10.
void appendTwo(std::string &out, int v, bool blankFirst = false)
{
    // v / 10 % 10 keeps only the tens digit; with blankFirst, 9 gives " 9" and 12 gives "12".
    out.push_back(blankFirst && v < 10 ? ' ' : static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

} // namespace

std::string logTimeText(std::time_t t)
{
    static constexpr const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&t, &tm);
    std::string out;
    out.reserve(24);
    // % 7 and % 12 keep the indexes inside the name tables.
    out.append(days[tm.tm_wday % 7]).append(" ").append(months[tm.tm_mon % 12]).append(" ");
    appendTwo(out, tm.tm_mday, true);
    out.push_back(' ');
    appendTwo(out, tm.tm_hour);
    out.push_back(':');
    appendTwo(out, tm.tm_min);
    out.push_back(':');
    appendTwo(out, tm.tm_sec);
    out.push_back(' ');
    out.append(std::to_string(tm.tm_year + 1900));
    return out;
}

ObdLog::~ObdLog()
{
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
}

bool ObdLog::open(const std::string &path)
{
    // The file is opened and given its heading before the lock is taken; only the swap with the
    // old file is locked.
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    // A newline, the 24-character time and two newlines, so the blank lines sit at offsets 25 and
    // 26.
    std::string heading(1, '\n');
    heading += logTimeText(std::time(nullptr));
    heading += "\n\n";
    std::fwrite(heading.data(), 1, heading.size(), f);
    std::fflush(f);
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = f;
    return true;
}

void ObdLog::write(std::string_view text)
{
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

void ObdLog::close()
{
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    std::fputs("CLOSE COMM\n", file_);
    std::fclose(file_);
    file_ = nullptr;
}

} // namespace kv::obd
