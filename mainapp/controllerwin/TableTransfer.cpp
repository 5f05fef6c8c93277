/*
 * Runs one table transfer as a state machine. send() puts the controller in protected mode and
 * sends the start marker. Each acknowledging byte 64 advances index_ and sends the next value, and
 * after the last one a letter is sent and each read-back record's two bytes are compared with
 * values_. Bytes arrive through callbacks that begin() installs on the link, while a 20 ms tick
 * polls the port and judges the per-byte and overall deadlines. wait_ is None exactly when no
 * transfer runs, and every end passes through finish(), which releases the stream and starts the
 * single-shot that returns to Idle.
 */
#include "TableTransfer.h"

#include "mainapp/devicelink/DeviceLink.h"

#include "chartcontrol/link/LinkTypes.h"
#include "platform/MonoClock.h"

#include <QPointer>
#include <QTimer>

namespace kv::controllerwin
{
namespace
{

constexpr int kAck = 64;
constexpr int kStartMarker = 65535;

} // namespace

TableTransfer::TableTransfer(kv::devicelink::DeviceLink &link, QObject *parent)
    : QObject(parent), link_(link)
{
    // A repeating tick every kTickMs; begin() starts it and release() stops it.
    tmrTransfer = new QTimer(this);
    tmrTransfer->setObjectName(QStringLiteral("tmrTransfer"));
    tmrTransfer->setInterval(kTickMs);
    connect(tmrTransfer, &QTimer::timeout, this, &TableTransfer::tmrTransfer_Timer);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(kShowMs);
    connect(Timer1, &QTimer::timeout, this, &TableTransfer::Timer1_Timer);
}

TableTransfer::~TableTransfer()
{
    // The controller never stays in protected mode after the window.
    if (running() || Timer1->isActive())
        secureMode(0);
    release();
}

QString TableTransfer::stateText(State state)
{
    switch (state) {
    case State::Waiting:
        return QStringLiteral("Waiting");
    case State::Transmitting:
        return QStringLiteral("Transmitting");
    case State::Verifying:
        return QStringLiteral("Verifiying");
    case State::OK:
        return QStringLiteral("OK!");
    case State::Timeout:
        return QStringLiteral("Timeout");
    case State::Error:
        return QStringLiteral("Error");
    case State::Stopped:
        return QStringLiteral("Stopped");
    case State::Idle:
        break;
    }
    return {};
}

int TableTransfer::key() const
{
    // The same key names the parameter written and is the header byte of each read-back record.
    return table_ == Table::BrakeMap ? kv::chart::CTRL_BRAKE_TABLE : kv::chart::CTRL_ROAD_TABLE;
}

void TableTransfer::begin(Table table, std::vector<int> values)
{
    // A pending end of the previous transfer would cut this one short.
    Timer1->stop();
    table_ = table;
    values_ = std::move(values);
    errorIndex_ = -1;
    link_.streamOwner = [this](std::uint8_t b) { onByte(b); };
    link_.streamInterrupt = [this] { interrupted(); };
    // QPointer turns null once this object is destroyed, so a loss report that comes late is
    // dropped.
    link_.transferLost = [self = QPointer(this)](std::int64_t lastByteMs) {
        if (self)
            self->linkLost(lastByteMs);
    };
    // running() stays false until expect() sets wait_, so both callers arm a wait after this.
    tmrTransfer->start();
}

bool TableTransfer::refused() const
{
    const kv::devicelink::DeviceLinkState &s = link_.state;
    return s.run.test_running || s.windows.seq_running;
}

void TableTransfer::send(Table table, std::vector<int> values)
{
    if (running() || refused())
        return;
    begin(table, std::move(values));
    if (table_ == Table::RoadTable)
        secureMode(1);
    setProgress(0);
    setState(State::Waiting);
    secureMode(1);
    // Bytes already waiting are dropped, so a leftover byte cannot be read as the marker's
    // acknowledgement.
    flush();
    // -1 marks the start marker: its acknowledgement raises index_ to 0 and the state to
    // Transmitting.
    index_ = -1;
    sendParam(kStartMarker);
    // The marker has no overall deadline, only the per-byte one.
    expect(Wait::Ack, 0);
}

void TableTransfer::verify(Table table, std::vector<int> values)
{
    if (running() || refused())
        return;
    begin(table, std::move(values));
    // Skips sending and goes straight to the read-back against `values`.
    startVerify();
}

void TableTransfer::stop()
{
    if (!running())
        return;
    // Ends at once, with no cut message and no kShowMs display: the state goes straight to Idle.
    secureMode(0);
    release();
    setState(State::Idle);
}

void TableTransfer::interrupted()
{
    if (!running())
        return;
    // finish() runs first so that tellCut sees which phase was cut.
    finish(State::Stopped);
    tellCut(QStringLiteral("a command that stops the bench ended its transfer"));
}

void TableTransfer::linkLost(std::int64_t lastByteMs)
{
    if (running())
        finish(State::Stopped);
    else if (!endedUnfinished_ || endedAt_ < lastByteMs)
        return;
    tellCut(QStringLiteral("the link to the controller was lost"));
}

void TableTransfer::tellCut(const QString &cause)
{
    const QString table =
        table_ == Table::BrakeMap ? QStringLiteral("brake map") : QStringLiteral("road table");
    QString text = QStringLiteral("The %1 was not %2 whole: %3")
                       .arg(table,
                            endedSending_ ? QStringLiteral("sent") : QStringLiteral("verified"),
                            cause);
    if (!endedSending_)
        text += QLatin1Char('.');
    else if (index_ < 0)
        text +=
            QStringLiteral(" before its first value. The controller's %1 is as it was.").arg(table);
    else
        text += QStringLiteral(" after %1 of %2 values. The controller now holds a mix of the new "
                               "%3 and the one it held before: Send it again.")
                    .arg(index_)
                    .arg(values_.size())
                    .arg(table);
    if (link_.hooks.ReportLater)
        link_.hooks.ReportLater(text);
}

void TableTransfer::flush()
{
    link_.DiscardWaitingBytes();
}

void TableTransfer::secureMode(int on)
{
    // `by` stays in scope until the command has gone out.
    const auto by = link_.sentBy(kv::devicelink::Sender::Transfer);
    link_.SetSecureMode(static_cast<std::int16_t>(on));
}

void TableTransfer::sendParam(int value)
{
    const auto by = link_.sentBy(kv::devicelink::Sender::Transfer);
    link_.SendParamValue(static_cast<std::int16_t>(key()), static_cast<float>(value));
}

void TableTransfer::expect(Wait wait, std::int64_t overallMs)
{
    wait_ = wait;
    const std::int64_t now = kv::platform::nowMs();
    byteDeadline_ = now + kByteMs;
    // Each byte must come within kByteMs; overallMs 0 sets no overall limit.
    overallDeadline_ = overallMs > 0 ? now + overallMs : 0;
}

void TableTransfer::sendValue()
{
    setProgress(index_);
    sendParam(values_[static_cast<std::size_t>(index_)]);
    // Only brake map values carry an overall limit, kValueMs each.
    expect(Wait::Ack, table_ == Table::BrakeMap ? kValueMs : 0);
}

void TableTransfer::startVerify()
{
    const bool brake = table_ == Table::BrakeMap;
    if (brake) {
        setProgress(0);
        setState(State::Verifying);
        secureMode(1);
        flush();
    } else {
        secureMode(1);
        flush();
        setProgress(0);
        setState(State::Verifying);
        flush();
    }
    const auto by = link_.sentBy(kv::devicelink::Sender::Transfer);
    // "L" for the brake map and "K" for the road table; records are then awaited from index 0.
    link_.SendLetters(brake ? QStringLiteral("L") : QStringLiteral("K"));
    index_ = 0;
    expectRecord();
}

void TableTransfer::expectRecord()
{
    setProgress(index_);
    // Each brake map record carries a kRecordMs overall limit; road table records carry none.
    expect(Wait::Header, table_ == Table::BrakeMap ? kRecordMs : 0);
}

void TableTransfer::onByte(std::uint8_t b)
{
    if (!running())
        return;
    const std::int64_t now = kv::platform::nowMs();
    // Whatever arrives after the value's or record's deadline is too late;
    // a byte that waited while the program was held may have come in time.
    if (overallDeadline_ != 0 && link_.ownedArrival().earliestMs > overallDeadline_) {
        finish(State::Timeout);
        return;
    }
    // Any byte, wanted or not, restarts the per-byte deadline.
    byteDeadline_ = now + kByteMs;
    switch (wait_) {
    case Wait::Ack:
        if (b != kAck)
            return;
        ++index_;
        if (index_ == 0)
            setState(State::Transmitting);
        if (index_ < static_cast<int>(values_.size()))
            sendValue();
        else
            startVerify();
        return;
    case Wait::Header:
        if (b == key())
            expect(Wait::Low, 0);
        return;
    case Wait::Low:
        low_ = b;
        wait_ = Wait::High;
        return;
    case Wait::High:
        // Low byte first: e.g. 1023 arrives as 255 then 3, and 3 × 256 + 255 = 1023.
        if (b * 256 + low_ != values_[static_cast<std::size_t>(index_)]) {
            errorIndex_ = index_;
            finish(State::Error);
            return;
        }
        ++index_;
        if (index_ < static_cast<int>(values_.size())) {
            expectRecord();
        } else {
            finish(State::OK);
        }
        return;
    case Wait::None:
        return;
    }
}

void TableTransfer::tmrTransfer_Timer()
{
    if (!running())
        return;
    // On a busy machine this tick can come before the port's poll: an
    // answer already waiting in the port is read before any deadline is
    // judged, and while the reader has not yet moved what waits in the
    // system's buffer nothing is judged.
    link_.Oncom();
    // Oncom may have ended the transfer through onByte, and bytes still waiting in the port put
    // off every judgement.
    if (!running() || !link_.PortHoldsNothing())
        return;
    const std::int64_t now = kv::platform::nowMs();
    const bool late = overallDeadline_ != 0 && now > overallDeadline_;
    if (now < byteDeadline_ && !late)
        return;
    // A record's value bytes that never come read as -1: a mismatch.
    if (!late && (wait_ == Wait::Low || wait_ == Wait::High)) {
        errorIndex_ = index_;
        finish(State::Error);
        return;
    }
    finish(State::Timeout);
}

void TableTransfer::finish(State end)
{
    endedAt_ = kv::platform::nowMs();
    // Read before setState changes it: Waiting or Transmitting means the cut came while sending.
    endedSending_ = state_ == State::Waiting || state_ == State::Transmitting;
    endedUnfinished_ = end != State::OK;
    // Protected mode ends with every transfer, whatever its outcome, before
    // what waited for its end goes out.
    secureMode(0);
    release();
    // Timer1 starts before the state change on failure and after it on success; either way the
    // outcome shows for kShowMs.
    if (end != State::OK)
        Timer1->start();
    setState(end);
    if (end == State::OK)
        Timer1->start();
}

void TableTransfer::release()
{
    // None makes running() false, so bytes and ticks that come later are ignored.
    wait_ = Wait::None;
    if (tmrTransfer != nullptr)
        tmrTransfer->stop();
    link_.ReleaseStream();
}

void TableTransfer::Timer1_Timer()
{
    secureMode(0);
    Timer1->stop();
    // Back to Idle once the outcome has been shown; the overlay is hidden if a handler is set.
    setState(State::Idle);
    if (hideOverlay)
        hideOverlay();
}

void TableTransfer::setState(State state)
{
    state_ = state;
    if (changed)
        changed();
}

void TableTransfer::setProgress(int i)
{
    // The brake map's bar runs over its 768 values, the road table's over 14.
    const int span = table_ == Table::BrakeMap ? 768 : 14;
    // An integer percent; e.g. brake map index 384 gives 50.
    progress_ = i * 100 / span;
    if (changed)
        changed();
}

} // namespace kv::controllerwin
