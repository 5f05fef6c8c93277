#include "TeethFrameSender.h"

namespace kv::devicelink
{

TeethFrameSender::TeethFrameSender(Output output, QObject *parent)
    : QObject(parent), output_(std::move(output))
{
    // Each byte waits a whole interval after the one before, however late
    // that one went out.
    timer_.setInterval(50);
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &TeethFrameSender::tick);
}

void TeethFrameSender::send(const QByteArray &frame)
{
    if (frame.isEmpty())
        return;
    if (busy()) {
        queue_.push_back(frame);
        return;
    }
    pending_ = frame;
    timer_.start();
}

void TeethFrameSender::tick()
{
    if (!pending_.isEmpty()) {
        const char byte = pending_.front();
        pending_.remove(0, 1);
        output_(byte);
        timer_.start();
        return;
    }
    if (!queue_.empty()) {
        // The next frame starts one interval after this tick.
        pending_ = queue_.front();
        queue_.pop_front();
        timer_.start();
    } else {
        timer_.stop();
    }
    emit frameDone();
}

} // namespace kv::devicelink
