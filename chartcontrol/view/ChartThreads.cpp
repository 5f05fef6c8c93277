/*
 * Shares a repaint's tasks between the calling thread and a pool of helpers, at most eight threads
 * in all. A shared atomic counter hands out task indices, and a latch holds the caller until every
 * helper it started is done.
 */
#include "ChartThreads.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <latch>

namespace kv::chart
{

namespace
{

constexpr int kMaxThreads = 8;

QThreadPool &helpers();

// The threads beside the caller's. They end with the application, inside
// main, not while the process exits.
struct Helpers : QThreadPool {
    Helpers()
    {
        setMaxThreadCount(kMaxThreads - 1);
        // Waits for the pool when the application ends, so helper threads finish inside main.
        qAddPostRoutine([] { helpers().waitForDone(); });
    }
};

QThreadPool &helpers()
{
    static Helpers pool;
    return pool;
}

} // namespace

int ChartThreads()
{
    static const int threads = std::clamp(QThread::idealThreadCount(), 1, kMaxThreads);
    return threads;
}

void RunOnChartThreads(int count, const std::function<void(int)> &task)
{
    std::atomic<int> next{0};
    const auto work = [&] {
        for (int i; (i = next.fetch_add(1)) < count;)
            task(i);
    };
    // Only as many helpers as tasks beyond the caller's own: count 3 starts 2; count 0 gives -1,
    // clamped so the latch never starts negative.
    const int others = std::min(ChartThreads(), count) - 1;
    std::latch done(std::max(others, 0));
    for (int i = 0; i < others; ++i)
        helpers().start([&] {
            work();
            done.count_down();
        });
    work();
    done.wait();
}

} // namespace kv::chart
