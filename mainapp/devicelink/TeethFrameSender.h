// Sends short frames one byte per tick of a timer (50 ms), so the
// controller's slow serial input keeps up. A frame asked for while another
// is going out waits its turn; frames are never cut or interleaved.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

namespace kv::devicelink
{

class TeethFrameSender : public QObject
{
    Q_OBJECT

public:
    using Output = std::function<void(char byte)>;

    explicit TeethFrameSender(Output output, QObject *parent = nullptr);

    // Queues the frame; its first byte leaves one interval from now (or one
    // interval after the frame before it).
    void send(const QByteArray &frame);
    bool busy() const { return timer_.isActive(); }
    // One timer tick (public so tests can drive it).
    void tick();

signals:
    // The tick after a frame's last byte.
    void frameDone();

private:
    Output output_;
    QTimer timer_;
    std::deque<QByteArray> queue_;
    QByteArray pending_;
};

} // namespace kv::devicelink
