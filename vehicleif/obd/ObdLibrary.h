// One OBD-II connection at a time: its shared state, log, links and the
// worker thread with a stop token of its own. Closing asks the worker to
// stop and joins it before anything it uses goes away.
#pragma once

#include "ElmSession.h"
#include "FtdiPort.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace kv::obd
{

constexpr const char *kObdFtdiDescription = "PELVARSTONIX OBDII";

class ObdLibrary
{
public:
    explicit ObdLibrary(ftdi::FtdiDriver &driver = ftdi::libftdiDriver());
    ~ObdLibrary();
    ObdLibrary(const ObdLibrary &) = delete;
    ObdLibrary &operator=(const ObdLibrary &) = delete;

    void open(int port, int baud, int mode);
    void close();

    ObdShared &shared() { return shared_; }
    ObdLog &log() { return log_; }

private:
    void closeLocked();

    std::mutex lifecycle_;
    ObdShared shared_;
    ObdLog log_;
    ftdi::FtdiPort ftdi_;
    vehicle::StopSignal stop_;
    ObdTransport transport_;
    ObdSimulation simulation_;
    std::atomic<int> resetMode_{0};
    int pollPosition_ = 0; // the worker's; workers run one after another
    std::thread worker_;
};

} // namespace kv::obd
