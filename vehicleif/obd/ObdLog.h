// The dialogue log the host may set (OBDII.log in the state folder). The
// host's thread sets it, the worker writes and closes it, so it is locked.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace kv::obd
{

class ObdLog
{
public:
    ~ObdLog();

    // Empties and opens the file and writes the time heading; false when it
    // cannot be opened. A log set earlier is closed first.
    bool open(const std::string &path);
    // Writes the text when a log is set.
    void write(std::string_view text);
    // Writes "CLOSE COMM" and forgets the file.
    void close();

private:
    mutable std::mutex mutex_;
    std::FILE *file_ = nullptr;
};

// "Sat Dec 12 09:30:29 2015": local time, English names whatever the locale.
std::string logTimeText(std::time_t t);

} // namespace kv::obd
