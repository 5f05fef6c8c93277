/*
 * Owns one connection's worker thread and its stop signal. open first closes any earlier
 * connection under the lifecycle lock, resets the stop signal and starts a worker whose ElmSession
 * holds references to the library's members. close requests the stop, joins the worker and only
 * then closes the link, so the worker never finds its link closed under it.
 */
#include "ObdLibrary.h"

#include "DebugOut.h"

#include <chrono>

namespace kv::obd
{

// transport_ takes ftdi_ and stop_, which the header declares before it, so both exist when it is
// built.
ObdLibrary::ObdLibrary(ftdi::FtdiDriver &driver)
    : ftdi_(kObdFtdiDescription, driver), transport_(ftdi_, stop_)
{
}

ObdLibrary::~ObdLibrary()
{
    close();
}

void ObdLibrary::open(int port, int baud, int mode)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(lifecycle_);
    if (shared_.state() != kStateClosed || worker_.joinable())
        closeLocked();
    resetMode_.store(mode == kResetMode ? kResetMode : 0);
    stop_.reset();
    worker_ = std::thread([this, port, baud] {
        ElmSession session(
            SessionParts{shared_, log_, transport_, simulation_, stop_, resetMode_, pollPosition_});
        session.runWorker(port, baud);
    });
}

void ObdLibrary::close()
{
    std::lock_guard lock(lifecycle_);
    closeLocked();
}

void ObdLibrary::closeLocked()
{
    stop_.requestStop();
    if (worker_.joinable()) {
        worker_.join();
        vehicle::debugOut("Thread Closed: WAIT_OBJECT_0\r\n");
    }
    transport_.close();
}

} // namespace kv::obd
