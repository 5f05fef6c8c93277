// Sends the brake map or the road table into the brake controller and reads
// it back: protected mode, the start marker, one value per acknowledgement
// (byte 64), then "L" or "K" and the records compared value by value. Runs
// on incoming bytes and a tick, never waits in a loop; owns the link's
// byte stream from its start to its end, however it ends.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class QTimer;

namespace kv::devicelink
{
class DeviceLink;
}

namespace kv::controllerwin
{

class TableTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Table { BrakeMap, RoadTable };
    enum class State { Idle, Waiting, Transmitting, Verifying, OK, Timeout, Error, Stopped };

    static constexpr std::int64_t kByteMs = 500;
    static constexpr std::int64_t kValueMs = 2000;
    static constexpr std::int64_t kRecordMs = 5000;
    static constexpr int kShowMs = 2000;
    static constexpr int kTickMs = 20;

    explicit TableTransfer(kv::devicelink::DeviceLink &link, QObject *parent = nullptr);
    ~TableTransfer() override;

    // Sends `values`, then verifies them (nothing while one runs or while
    // refused).
    void send(Table table, std::vector<int> values);
    // Reads the controller's copy back and compares it with `values`.
    void verify(Table table, std::vector<int> values);
    // The overlay was closed: a running transfer ends at once.
    void stop();
    bool running() const { return wait_ != Wait::None; }
    // While a test records or a sequence runs, the controller's stream is
    // theirs: no transfer starts.
    bool refused() const;

    State state() const { return state_; }
    static QString stateText(State state);
    int progress() const { return progress_; }
    // The first index whose read-back differed (after "Error").
    int errorIndex() const { return errorIndex_; }

    // Deadlines, read on the monotonic clock.
    void tmrTransfer_Timer();
    // The end shown long enough: protected mode off, overlay hidden.
    void Timer1_Timer();

    QTimer *tmrTransfer = nullptr;
    QTimer *Timer1 = nullptr;

    // The overlay follows the state and the progress.
    std::function<void()> changed;
    std::function<void()> hideOverlay;

private:
    enum class Wait { None, Ack, Header, Low, High };

    void begin(Table table, std::vector<int> values);
    void onByte(std::uint8_t b);
    // A command that stops the bench needs the stream: the transfer ends.
    void interrupted();
    // The link was lost, the controller's last byte at `lastByteMs`: a
    // transfer running, or one that ended unfinished since, was cut.
    void linkLost(std::int64_t lastByteMs);
    // The operator is told the table is not whole, and why.
    void tellCut(const QString &cause);
    void flush();
    void secureMode(int on);
    void sendParam(int value);
    void sendValue();
    void startVerify();
    void expectRecord();
    void expect(Wait wait, std::int64_t overallMs);
    void finish(State end);
    void release();
    void setState(State state);
    void setProgress(int i);
    int key() const;

    kv::devicelink::DeviceLink &link_;
    Table table_ = Table::BrakeMap;
    std::vector<int> values_;
    State state_ = State::Idle;
    Wait wait_ = Wait::None;
    // -1: the start marker.
    int index_ = -1;
    int low_ = 0;
    int progress_ = 0;
    int errorIndex_ = -1;
    // How the last transfer ended: when, and whether its table was left
    // unfinished while it was being sent.
    std::int64_t endedAt_ = 0;
    bool endedUnfinished_ = false;
    bool endedSending_ = false;
    std::int64_t byteDeadline_ = 0;
    std::int64_t overallDeadline_ = 0; // 0: none
};

} // namespace kv::controllerwin
