#include "ByteDecoder.h"

#include <string_view>

namespace kv::devicelink
{
namespace
{

constexpr std::uint8_t kCR = 13;
constexpr std::uint8_t kLF = 10;
constexpr std::uint8_t kFrameStart = 254;
constexpr std::uint8_t kFrameEnd = 255;
constexpr std::uint8_t kPress = '#';
constexpr std::uint8_t kTableAck = 64;
constexpr std::uint8_t kNetAnswer = ')';
constexpr std::uint8_t kNetAck = '(';

// Value bytes of a network setting: its id is its length.
std::size_t networkValueLength(std::uint8_t id)
{
    switch (id) {
    case 1:
    case 2:
    case 4:
    case 6:
        return id;
    default:
        return 0;
    }
}

} // namespace

ByteDecoder::ByteDecoder(RxSink &sink) : sink_(sink)
{
    queued_.reserve(256);
}

void ByteDecoder::feed(const std::uint8_t *bytes, std::size_t n, Arrival arrival)
{
    for (std::size_t i = 0; i < n; ++i)
        feed(bytes[i], arrival);
}

void ByteDecoder::feed(std::uint8_t byte, Arrival arrival)
{
    if (busy_) {
        queued_.push_back({byte, arrival});
        return;
    }
    struct Guard {
        ByteDecoder &d;
        ~Guard()
        {
            d.busy_ = false;
            d.queued_.clear();
            d.queuedHead_ = 0;
        }
    } guard{*this};
    busy_ = true;
    step(byte, arrival);
    while (queuedHead_ < queued_.size()) {
        const Queued q = queued_[queuedHead_++];
        step(q.byte, q.arrival);
    }
}

void ByteDecoder::step(std::uint8_t b, Arrival a)
{
    const std::int64_t ms = a.ms;
    if (b != 0 && b != kFrameEnd) {
        shared.bytes_arrived = -1;
        shared.last_byte_ms = ms;
        sink_.LinkByte(b, ms);
    }
    // A pause and a frame's second count only where the arrivals prove
    // them: bytes that waited while the program was held may have come
    // right after the ones before.
    if (!started_ || a.earliestMs > rx_resync_ms) {
        // A pause ends whatever was open, a parameter frame included.
        pos_ = Pos::First;
        shared.config_frame_state = 0;
        started_ = true;
    }
    if (shared.config_frame_state != 0 && a.earliestMs - frameOpenedMs_ > kFrameOpenMs)
        shared.config_frame_state = 0;
    rx_resync_ms = ms + kResyncMs;
    arrival_ = a;
    judgeItemFailure(a.earliestMs);
    rx_xor ^= b;
    if (pos_ == Pos::Low) {
        // The one position that needs nothing of the program's state.
        rx_low = b;
        pos_ = Pos::High;
    } else {
        decode(b, ms, sink_.rxContext());
    }
    if (rx_press_count > 0)
        pressLogic(a, sink_.rxContext());
}

void ByteDecoder::decode(std::uint8_t b, std::int64_t ms, const RxContext &ctx)
{
    switch (pos_) {
    case Pos::First:
        first(b, ms, ctx);
        break;
    case Pos::Low:
        rx_low = b;
        pos_ = Pos::High;
        break;
    case Pos::High:
        high(b, ctx);
        break;
    case Pos::Fourth:
        pos_ = Pos::First;
        if (rx_key >= 128 && ctx.frame_checksum == 1)
            checkedItemEnd(b);
        break;
    case Pos::Check:
        pos_ = Pos::First;
        frameEnd(b);
        break;
    case Pos::Line:
        lineByte(b);
        break;
    case Pos::NetAnswer:
        netAnswerByte(b);
        break;
    }
}

void ByteDecoder::startKey(std::int16_t key)
{
    rx_key = key;
    pos_ = Pos::Low;
}

void ByteDecoder::first(std::uint8_t b, std::int64_t ms, const RxContext &ctx)
{
    if (b < 32) {
        // No frame starts with such a byte: the line is noisy.
        if (b != 0 && b != kCR && b != kLF)
            noise();
        return;
    }
    if (b == kFrameStart) {
        rx_xor = kFrameStart;
        shared.config_frame_state = 1;
        frameOpenedMs_ = ms;
        return;
    }
    if (b == kFrameEnd) {
        pos_ = Pos::Check;
        return;
    }
    if ((b == '$' || b == '%') && !ctx.test_running) {
        line_[0] = static_cast<char>(b);
        lineLen_ = 1;
        pos_ = Pos::Line;
        return;
    }
    // The acknowledgement and answer bytes are data keys unless a request
    // waits for them.
    if (b == kTableAck && ctx.table_ack_waiting) {
        sink_.TableAck();
        return;
    }
    if ((b == kNetAnswer || b == kNetAck) && ctx.network_answer_waiting) {
        lineLen_ = 0;
        netNeed_ = 0;
        netHead_ = b;
        netXor_ = b;
        pos_ = Pos::NetAnswer;
        return;
    }
    switch (b) {
    case kPress:
        rx_press_window_end = ms + kPressWindowMs;
        ++rx_press_count;
        return;
    case '!':
        startKey(-4);
        return;
    case ':':
        startKey(-2);
        return;
    case ';':
        startKey(-3);
        return;
    default:
        break;
    }
    if (b < 40) {
        startKey(b);
        return;
    }
    if (b < 128) {
        // A frame start no item followed was no frame.
        if (shared.config_frame_state == 1)
            shared.config_frame_state = 0;
        std::int16_t key = b;
        if (ctx.firmware_ver <= 3 && b == 'G')
            key = -2;
        else if (ctx.firmware_ver <= 3 && b == 'H')
            key = -3;
        startKey(key);
        return;
    }
    if (shared.config_frame_state == 1) {
        shared.config_frame_state = 3;
        sink_.ConfigFrameStart();
    }
    startKey(b);
}

void ByteDecoder::high(std::uint8_t b, const RxContext &ctx)
{
    pos_ = Pos::First;
    if (rx_key < 128) {
        sink_.ProcessSample(rx_key, rx_low, b);
        if (rx_key == '0' && ctx.frmPIDMonitor_open)
            sink_.UpdatePIDMonitor();
        return;
    }
    rx_item_value = b * 256 + rx_low;
    if (ctx.frame_checksum != 0 && shared.config_frame_state == 0) {
        pos_ = Pos::Fourth;
        return;
    }
    if (shared.config_frame_state == 1)
        shared.config_frame_state = 3;
    itemComplete();
}

void ByteDecoder::checkedItemEnd(std::uint8_t check)
{
    // The check byte makes the XOR of the item's four bytes zero: noise
    // that looks like an item is dropped and counted as a link error.
    const auto x = std::uint8_t(rx_key ^ rx_item_value ^ (rx_item_value >> 8) ^ check);
    if (x == 0) {
        quietFailures_ = 0;
        itemComplete();
        return;
    }
    const bool quiet = !noisy();
    noise();
    countCheckFailure();
    if (quiet)
        quietFailureMs_ = arrival_.ms;
}

void ByteDecoder::noise()
{
    // Noise right after a failed item makes that item noise too.
    if (quietFailureMs_ >= 0) {
        quietFailureMs_ = -1;
        quietFailures_ = 0;
    }
    noisyUntil_ = arrival_.ms + kNoiseHoldMs;
    // A frame that noise broke into is no frame.
    shared.config_frame_state = 0;
    shared.markError(arrival_.ms);
    sink_.NoiseSign(arrival_.ms);
}

void ByteDecoder::countCheckFailure()
{
    if (shared.count_k < kMaxCountK)
        ++shared.count_k;
}

void ByteDecoder::judgeItemFailure(std::int64_t earliestMs)
{
    if (quietFailureMs_ < 0 || earliestMs < quietFailureMs_ + kNoiseHoldMs)
        return;
    quietFailureMs_ = -1;
    if (++quietFailures_ >= kQuietItemFailures && framePassed_ && !otherRuleTold_) {
        otherRuleTold_ = true;
        sink_.ItemCheckRuleDiffers();
    }
}

void ByteDecoder::itemComplete()
{
    // A report on its own amid noise may be noise itself: not taken.
    if (shared.config_frame_state == 0 && noisy())
        return;
    sink_.ConfigFrameItem(rx_key, rx_item_value);
}

void ByteDecoder::frameEnd(std::uint8_t check)
{
    const int state = shared.config_frame_state;
    shared.config_frame_state = 0;
    if (rx_xor != 0) {
        noise();
        countCheckFailure();
        if (state == 3)
            sink_.ConfigFrameBad(check, rx_xor ^ check);
    } else if (state == 3) {
        framePassed_ = true;
        sink_.ConfigFrameOK(check);
    }
}

void ByteDecoder::lineByte(std::uint8_t b)
{
    if (b == kCR || b == kFrameEnd) {
        pos_ = Pos::First;
        sink_.ProcessDeviceMessage(std::string_view(line_.data(), lineLen_));
        return;
    }
    if (b == kLF)
        return;
    // The controller's messages are plain text: any other byte is noise.
    if (b < 32 || b > 126) {
        pos_ = Pos::First;
        noise();
        return;
    }
    if (lineLen_ == line_.size()) {
        // Far longer than any message: garbage, dropped.
        pos_ = Pos::First;
        return;
    }
    line_[lineLen_++] = static_cast<char>(b);
}

void ByteDecoder::netAnswerByte(std::uint8_t b)
{
    netXor_ ^= b;
    if (lineLen_ == 0 && netNeed_ == 0) {
        line_[0] = static_cast<char>(b);
        lineLen_ = 1;
        const std::size_t length = networkValueLength(b);
        if (length == 0)
            pos_ = Pos::First; // an id the program never asks for
        // An acknowledgement carries the id and its check byte only.
        netNeed_ = (netHead_ == kNetAck ? 0 : length) + 1;
        return;
    }
    if (--netNeed_ > 0) {
        line_[lineLen_++] = static_cast<char>(b);
        return;
    }
    pos_ = Pos::First;
    if (netXor_ != 0)
        return;
    if (netHead_ == kNetAck)
        sink_.NetworkAck(static_cast<std::uint8_t>(line_[0]));
    else
        sink_.NetworkAnswer(static_cast<std::uint8_t>(line_[0]),
                            std::string_view(line_.data() + 1, lineLen_ - 1));
}

void ByteDecoder::pressLogic(Arrival a, const RxContext &ctx)
{
    // Start-button bytes amid noise are no press.
    if (a.ms < noisyUntil_) {
        rx_press_count = 0;
        return;
    }
    if (ctx.device_model <= 3 || rx_press_count >= 3) {
        rx_press_count = 0;
        if (ctx.frmRatio_open)
            sink_.RatioContinue();
        else if (!ctx.tool_window_open)
            sink_.ButtonPressed(0);
    }
    if (a.earliestMs > rx_press_window_end)
        rx_press_count = 0;
}

} // namespace kv::devicelink
