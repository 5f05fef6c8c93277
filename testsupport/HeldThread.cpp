/*
 * Holds one thread of the process by name. Its tid is found by reading each /proc/self/task
 * entry's comm, SIGUSR2 is sent to that thread alone with tgkill, and the handler reports through
 * heldPipe and then blocks reading releasePipe. The constructor waits for that report, and
 * release() writes the byte the handler waits for. Both pipes and the SIGUSR2 handler belong to
 * the whole process.
 */
#include "HeldThread.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace kv::test
{
namespace
{

// [0] read by the held thread until the hold ends, [1] written by it once held.
int releasePipe[2] = {-1, -1};
int heldPipe[2] = {-1, -1};

void holdHere(int)
{
    const char held = 'h';
    [[maybe_unused]] ssize_t n = ::write(heldPipe[1], &held, 1);
    char go = 0;
    // Retries failed reads, such as interrupted ones; one byte, or end of file, ends the hold.
    while (::read(releasePipe[0], &go, 1) < 0) {
    }
}

int threadNamed(const std::string &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed().toStdString() == name)
            return tid.toInt();
    }
    return -1;
}

} // namespace

HeldThread::HeldThread(const std::string &name)
{
    const int tid = threadNamed(name);
    if (tid < 0)
        return;
    if (releasePipe[0] < 0 && (::pipe(releasePipe) != 0 || ::pipe(heldPipe) != 0))
        return;
    struct sigaction action = {};
    action.sa_handler = holdHere;
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR2, &action, nullptr);
    if (::syscall(SYS_tgkill, ::getpid(), tid, SIGUSR2) != 0)
        return;
    char held = 0;
    // Waits until the target thread is inside the handler.
    while (::read(heldPipe[0], &held, 1) < 0) {
    }
    held_ = true;
    since_ = std::chrono::steady_clock::now();
}

HeldThread::~HeldThread()
{
    release();
}

void HeldThread::outlast(int ms) const
{
    // A few milliseconds beyond, so the thread's own look finds it longer.
    std::this_thread::sleep_until(since_ + std::chrono::milliseconds(ms + 20));
}

void HeldThread::release()
{
    if (!held_)
        return;
    // Cleared first, so a second call or the destructor writes no further byte.
    held_ = false;
    const char go = 'g';
    [[maybe_unused]] ssize_t n = ::write(releasePipe[1], &go, 1);
}

} // namespace kv::test
