/*
 * Runs posted jobs one at a time, in order, on a single thread that the constructor starts. post
 * queues a job and wakes the thread. flush blocks until the queue is empty and no job is running.
 * The destructor joins the thread after the jobs still queued have run.
 */
#include "OBDWorker.h"

namespace kv::auxsources
{

OBDWorker::OBDWorker() : thread_([this] { run(); }) {}

OBDWorker::~OBDWorker()
{
    {
        std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void OBDWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void OBDWorker::flush()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void OBDWorker::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
        // This point is reached only when ending_ is set or a job is waiting, so an empty queue
        // here means ending_ is set. Jobs posted before destruction still run first.
        if (jobs_.empty())
            return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        // The lock is released while the job runs, so post and flush can take the mutex meanwhile.
        // busy_ keeps flush waiting until the job has finished.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
}

} // namespace kv::auxsources
