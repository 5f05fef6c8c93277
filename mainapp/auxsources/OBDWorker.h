// One thread that runs, in order, the OBD-II library calls that may wait
// (opening and closing the connection, the log file), so that neither the
// user interface nor the sample path ever waits for the adapter.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kv::auxsources
{

class OBDWorker
{
public:
    OBDWorker();
    // Runs what is still queued, then ends the thread.
    ~OBDWorker();
    OBDWorker(const OBDWorker &) = delete;
    OBDWorker &operator=(const OBDWorker &) = delete;

    void post(std::function<void()> job);
    // Returns once every job posted before has run.
    void flush();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool ending_ = false;
    std::thread thread_;
};

} // namespace kv::auxsources
