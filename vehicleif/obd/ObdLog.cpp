#include "ObdLog.h"

#include <ctime>

namespace kv::obd
{
namespace
{

std::string twoDigits(int v)
{
    return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

} // namespace

std::string logTimeText(std::time_t t)
{
    static constexpr const char *days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char *months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    localtime_r(&t, &tm);
    std::string day = std::to_string(tm.tm_mday);
    if (day.size() < 2)
        day.insert(0, " ");
    return std::string(days[tm.tm_wday % 7]) + " " + months[tm.tm_mon % 12] + " " + day + " " +
           twoDigits(tm.tm_hour) + ":" + twoDigits(tm.tm_min) + ":" + twoDigits(tm.tm_sec) + " " +
           std::to_string(tm.tm_year + 1900);
}

ObdLog::~ObdLog()
{
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
}

bool ObdLog::open(const std::string &path)
{
    std::FILE *f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    const std::string heading = "\n" + logTimeText(std::time(nullptr)) + "\n\n";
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
