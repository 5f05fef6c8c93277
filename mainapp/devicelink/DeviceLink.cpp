/*
 * Takes the controller's bytes in from the chart control's port. Oncom reads the port byte by byte
 * into deliver, which counts each byte and hands it to the table transfer that owns the stream, or
 * else to the decoder. When the port reads empty, PortDrained tells the decoder of a pause only if
 * the system's buffer is empty too. TakeWaitingBytes and bytesReceived pull the system's buffer
 * in, so that counts and moments include bytes not yet read. rxContext gives the decoder, for each
 * byte, a snapshot of settings and of the two channel-key bitsets, and rebuilds those only when
 * the list or the table's size changed.
 */
#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/FileText.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"

#include <QScopedValueRollback>

#include <chrono>
#include <thread>

namespace kv::devicelink
{
namespace
{

// How long a start waits for the reader to move what the system's buffer
// holds.
constexpr int kSystemBytesWaitMs = 50;

} // namespace

DeviceLink::DeviceLink(kv::common::App &app)
    : teethSetUp([this](char byte) {
          // Unnamed becomes the operator, but a sender a caller already named is kept for each
          // set-up byte.
          const auto by = sentByOperator();
          SendLetters(kv::common::fromFileBytes(QByteArray(1, byte)), 1);
      }),
      app_(app)
{
    // Parameter writes wait for the set-up's end: its bytes are read as one
    // command.
    resendSteps.holdWhile([this] { return teethSetUp.busy(); });
    // Each finished set-up frame polls the resend steps, so writes that holdWhile kept back get
    // their turn once the set-up is no longer busy.
    QObject::connect(&teethSetUp, &TeethFrameSender::frameDone, &teethSetUp,
                     [this] { resendSteps.poll(); });
    // These hooks capture this, and the destructor clears each of them again.
    app_.hooks.ReadParam = [this](int key) { return ReadParam(static_cast<std::int16_t>(key)); };
    app_.hooks.SendLetters = [this](const QString &letters, short len) {
        const auto by = sentByOperator();
        SendLetters(letters, len);
    };
    app_.hooks.AskChannelList = [this] { AskChannelList(); };
    app_.hooks.ControllerModel = [this] { return ControllerModel(); };
}

DeviceLink::~DeviceLink()
{
    app_.hooks.ReadParam = nullptr;
    app_.hooks.SendLetters = nullptr;
    app_.hooks.AskChannelList = nullptr;
    app_.hooks.ControllerModel = nullptr;
}

void DeviceLink::Oncom()
{
    if (!state.link.port_open || app_.chart == nullptr)
        return;
    kv::chart::ChartLink &port = app_.chart->link();
    // Reads until PortInput returns a negative value (empty). Every byte is counted in bytesRead_
    // before it is delivered.
    for (;;) {
        const int b = port.PortInput();
        if (b < 0) {
            PortDrained();
            return;
        }
        ++bytesRead_;
        deliver(static_cast<std::uint8_t>(b), port.InputArrival());
    }
}

void DeviceLink::PortDrained()
{
    // A pause counts only from a moment the port was seen empty: bytes that
    // wait unread (a reader not yet scheduled) hold none.
    const std::int64_t ms = kv::platform::nowMs();
    if (PortHoldsNothing())
        decoder.quiet(ms);
}

void DeviceLink::DiscardWaitingBytes()
{
    if (app_.chart == nullptr)
        return;
    while (app_.chart->PortInput() >= 0)
        ++bytesRead_;
}

std::int64_t DeviceLink::TakeWaitingBytes()
{
    // Reading now would pull in bytes that came after the one being delivered, so the decoder's
    // earliest arrival for that byte is returned instead.
    if (delivering_)
        return decoder.arrival().earliestMs;
    Oncom();
    if (state.link.port_open && app_.chart != nullptr) {
        // What the system holds now came before: it is moved here, however
        // long the reader goes unscheduled, unless the reader is moving it.
        if (app_.chart->link().TakeSystemBytes())
            Oncom();
        using namespace std::chrono;
        // The wait is bounded: after kSystemBytesWaitMs (50 ms) of yielding, now is returned even
        // if the port still holds bytes.
        const auto until = steady_clock::now() + milliseconds(kSystemBytesWaitMs);
        while (!PortHoldsNothing() && steady_clock::now() < until) {
            std::this_thread::yield();
            Oncom();
        }
    }
    return kv::platform::nowMs();
}

kv::chart::Arrival DeviceLink::pressMoment() const
{
    return delivering_ ? decoder.arrival() : kv::chart::Arrival(kv::platform::nowMs());
}

void DeviceLink::StreamAsked()
{
    state.live.auto_value = 0;
    state.live.roller_rpm = 0;
    // -1 marks no earlier period, so the new stream's first rows are not reckoned from the old
    // stream's.
    state.period.last_period_ms = -1;
    state.period.stream_begins = true;
    state.link.stream_asked_ms = kv::platform::nowMs();
}

void DeviceLink::TestStarts()
{
    // The count includes bytes still waiting in the port. For example, 1000 delivered and 40
    // waiting gives 1040, so rxContext reports no test until byte 1041 is delivered.
    sentBeforeTest_ = bytesReceived();
    ownRateNext_.fill(-1);
}

std::uint64_t DeviceLink::bytesReceived()
{
    if (app_.chart == nullptr)
        return delivered_;
    kv::chart::ChartLink &port = app_.chart->link();
    // The system's buffer is moved first, so BytesWaiting counts what it held.
    port.TakeSystemBytes();
    return delivered_ + port.BytesWaiting();
}

bool DeviceLink::PortHoldsNothing() const
{
    return app_.chart == nullptr || app_.chart->link().PortHoldsNothing();
}

bool DeviceLink::ControllerSilent() const
{
    // Bytes waiting unread keep the link from counting as silent, however old the last decoded
    // byte is.
    return app_.chart != nullptr && PortHoldsNothing() &&
           kv::platform::nowMs() - decoder.shared.last_byte_ms > kLinkSilenceMs;
}

void DeviceLink::deliver(std::uint8_t byte, kv::chart::Arrival arrival)
{
    // The rollback restores the earlier value, so a nested deliver leaves the flag set for its
    // outer call.
    const QScopedValueRollback<bool> delivering(delivering_, true);
    ++delivered_;
    if (!streamOwner) {
        decoder.feed(byte, arrival);
        return;
    }
    decoder.shared.bytes_arrived = -1;
    // Owned bytes skip the decoder, but still stamp the last byte's moment, so ControllerSilent
    // keeps counting the link as alive during a transfer.
    decoder.shared.last_byte_ms = arrival.ms;
    lastBytePlace_ = delivered_;
    ownedArrival_ = arrival;
    // The owner may let go of the stream from inside its own call.
    const auto owner = streamOwner;
    owner(byte);
}

RxContext DeviceLink::rxContext() const
{
    RxContext c;
    c.test_running = state.run.test_running && delivered_ > sentBeforeTest_;
    c.firmware_ver = app_.cfg.firmware_ver;
    c.frame_checksum = app_.cfg.frame_checksum;
    c.device_model = app_.cfg.device_model;
    c.frmRatio_open = state.windows.frmRatio_open;
    c.tool_window_open = state.windows.tool_window_open;
    c.frmPIDMonitor_open = state.windows.frmPIDMonitor_open;
    c.table_ack_waiting = state.link.table_ack_waiting;
    c.network_answer_waiting = state.link.network_answer_waiting;
    c.channel_list_waiting = state.link.chlist_asked > 0;
    // Read once per byte: the list is looked at only when it changed.
    const std::int16_t count = app_.chart != nullptr ? app_.channels.ch_count : 0;
    // The check compares QString data pointers and the count, a cheap test made on every byte; the
    // keys are rebuilt only when either differs.
    if (state.identity.device_channels.data_ptr().data() != streamedList_.data_ptr().data() ||
        count != channelKeysCount_)
        takeChannelKeys(count);
    c.streamed = streamed_;
    c.channels = channelKeys_;
    return c;
}

void DeviceLink::takeChannelKeys(std::int16_t count) const
{
    const QString &list = state.identity.device_channels;
    // The same list held afresh is kept (not merely compared) so the next
    // byte finds it at once.
    const bool listChanged = list != streamedList_;
    // The list is assigned even when its text is equal, so that the pointer test matches on the
    // next byte.
    streamedList_ = list;
    if (!listChanged && count == channelKeysCount_)
        return;
    streamed_ = {};
    // The list's first character is skipped. Keys 32 to 127 fill two 64-bit words: key 65 goes to
    // word 1, bit 1.
    for (qsizetype i = 1; i < list.size(); ++i) {
        const char16_t key = list[i].unicode();
        if (key >= 32 && key < 128)
            streamed_[key / 64] |= std::uint64_t{1} << (key % 64);
    }
    channelKeysCount_ = count;
    channelKeys_ = {};
    for (std::int16_t row = 0; row < count; ++row) {
        // The same layout is filled from the chkey column of each channel-table row.
        const int key = app_.chart->gch(row, kv::chart::chkey).toInt();
        if (key >= 32 && key < 128)
            channelKeys_[key / 64] |= std::uint64_t{1} << (key % 64);
    }
}

void DeviceLink::LinkByte(std::uint8_t byte, std::int64_t ms)
{
    // Placed as delivered (one the decoder queued, no earlier than it came).
    lastBytePlace_ = delivered_;
    if (hooks.LinkByte)
        hooks.LinkByte(byte, ms);
}

void DeviceLink::ButtonPressed(std::int16_t v)
{
    if (hooks.ButtonPressed)
        hooks.ButtonPressed(v);
}

void DeviceLink::RatioContinue()
{
    kv::common::runHook(hooks.RatioContinue);
}

void DeviceLink::PressHeldByToolWindow()
{
    kv::common::runHook(hooks.PressHeldByToolWindow);
}

void DeviceLink::UpdatePIDMonitor()
{
    kv::common::runHook(hooks.UpdatePIDMonitor);
}

void DeviceLink::NetworkAnswer(std::uint8_t id, std::string_view value)
{
    if (hooks.NetworkAnswer)
        hooks.NetworkAnswer(id, value);
}

void DeviceLink::ItemCheckRuleDiffers()
{
    const int port = app_.cfg.main_comm;
    // A main_comm of 0 names the network link by its host. Any other value gives a COM name: 3
    // gives "COM3".
    const QString link = port == 0 ? QStringLiteral("the network link (") +
                                         app_.chart->RemoteHost() + QLatin1Char(')')
                                   : QStringLiteral("COM") + QString::number(port);
    if (hooks.ReportLater)
        hooks.ReportLater(QStringLiteral("The controller on ") + link +
                          QStringLiteral(" sends parameter reports whose check byte is not the "
                                         "XOR of their three bytes: those reports are not "
                                         "taken, and its own values may differ from those "
                                         "shown."));
}

void DeviceLink::NetworkAck(std::uint8_t id)
{
    if (hooks.NetworkAck)
        hooks.NetworkAck(id);
}

} // namespace kv::devicelink
