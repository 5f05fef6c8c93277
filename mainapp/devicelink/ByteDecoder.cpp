#include "ByteDecoder.h"

#include <algorithm>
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

namespace
{

// Clears the decoder's busy mark and its queue however a call leaves.
template <typename Decoder> struct BusyGuard {
    bool &busy;
    Decoder &queue;
    std::size_t &head;
    explicit BusyGuard(bool &b, Decoder &q, std::size_t &h) : busy(b), queue(q), head(h)
    {
        busy = true;
    }
    ~BusyGuard()
    {
        busy = false;
        queue.clear();
        head = 0;
    }
};

} // namespace

void ByteDecoder::feed(const std::uint8_t *bytes, std::size_t n, Arrival arrival)
{
    if (busy_) {
        for (std::size_t i = 0; i < n; ++i)
            queued_.push_back(Byte{bytes[i], arrival, nextIndex_++});
        return;
    }
    const BusyGuard guard(busy_, queued_, queuedHead_);
    for (std::size_t i = 0; i < n; ++i) {
        arrive(Byte{bytes[i], arrival, nextIndex_++});
        if (!idle())
            run();
    }
}

void ByteDecoder::feed(std::uint8_t byte, Arrival arrival)
{
    feed(&byte, 1, arrival);
}

void ByteDecoder::quiet(std::int64_t seenEmptyMs)
{
    if (busy_ || !pending_)
        return;
    const BusyGuard guard(busy_, queued_, queuedHead_);
    // What follows the report may still come whole until a pause.
    while (pending_ && (pos_ == Pos::First || seenEmptyMs - arrival_.ms > kResyncMs)) {
        if (pos_ == Pos::First)
            settle();
        else
            rejectPending();
        run();
    }
}

void ByteDecoder::run()
{
    for (;;) {
        if (!replay_.empty()) {
            const Byte x = replay_.back();
            replay_.pop_back();
            take(x);
        } else if (queuedHead_ < queued_.size()) {
            // A byte fed meanwhile is taken once the ones before it were.
            const Byte x = queued_[queuedHead_++];
            arrive(x);
        } else {
            queued_.clear();
            queuedHead_ = 0;
            return;
        }
    }
}

void ByteDecoder::arrive(const Byte &x)
{
    if (x.b != 0 && x.b != kFrameEnd) {
        shared.bytes_arrived = -1;
        shared.last_byte_ms = x.arrival.ms;
        sink_.LinkByte(x.b, x.arrival.ms);
    }
    if (!takeWithinFrame(x))
        take(x);
}

void ByteDecoder::follow(const Byte &x)
{
    rx_resync_ms = x.arrival.ms + kResyncMs;
    arrival_ = x.arrival;
    current_ = &x;
}

void ByteDecoder::lowByte(const Byte &x)
{
    rx_low = x.b;
    frame_[1] = x;
    frameLen_ = 2;
    pos_ = Pos::High;
}

void ByteDecoder::highByte(const Byte &x)
{
    frame_[2] = x;
    frameLen_ = 3;
    high(x.b);
}

bool ByteDecoder::takeWithinFrame(const Byte &x)
{
    // Within a frame on a settled line the low and the high byte need none
    // of the rules take() looks at.
    if ((pos_ != Pos::Low && pos_ != Pos::High) || x.arrival.earliestMs > rx_resync_ms ||
        pending_ || shared.config_frame_state != 0 || !quietFailureMs_.empty() ||
        rx_press_count > 0)
        return false;
    follow(x);
    rx_xor ^= x.b;
    if (pos_ == Pos::Low)
        lowByte(x);
    else
        highByte(x);
    return true;
}

void ByteDecoder::take(const Byte &x)
{
    const Arrival &a = x.arrival;
    // Most bytes come on a settled line, within a frame's time: the rules of
    // a pause, an open parameter frame and a text line are looked at apart.
    if (!started_ || a.earliestMs > rx_resync_ms || pending_ ||
        shared.config_frame_state != 0 || pos_ == Pos::Line) {
        if (!pauseRules(x))
            return;
    }
    follow(x);
    if (!quietFailureMs_.empty())
        judgeItemFailure(a.earliestMs);
    rx_xor ^= x.b;
    if (pending_)
        pendingTail_.push_back(x);
    const std::uint8_t b = x.b;
    // The program's state is read as the byte came, where the byte needs it.
    switch (pos_) {
    case Pos::First:
        if (apartOpen_ && x.n > apartEnd_)
            apartReportLost();
        frame_[0] = x;
        frameLen_ = 1;
        first(b, a.ms, sink_.rxContext());
        break;
    case Pos::Low:
        // The one position that needs nothing of the program's state.
        lowByte(x);
        break;
    case Pos::High:
        highByte(x);
        break;
    case Pos::Fourth:
        frame_[3] = x;
        frameLen_ = 4;
        pos_ = Pos::First;
        if (rx_key >= 128 && sink_.rxContext().frame_checksum == 1)
            checkedItemEnd(b);
        break;
    case Pos::Check:
        pos_ = Pos::First;
        frameEnd(b);
        break;
    case Pos::Line:
        lineByte(x);
        break;
    case Pos::NetAnswer:
        netAnswerByte(b);
        break;
    }
    if (rx_press_count > 0)
        pressLogic(a, sink_.rxContext());
}

bool ByteDecoder::pauseRules(const Byte &x)
{
    const Arrival &a = x.arrival;
    if (pending_ && a.earliestMs > rx_resync_ms) {
        // A pause right after a checked report lets it be taken; a pause
        // that cut what followed it does not.
        if (pos_ == Pos::First)
            settle();
        else if (rejectPending(&x))
            return false;
    }
    // A pause and a frame's second count only where the arrivals prove
    // them: bytes that waited while the program was held may have come
    // right after the ones before.
    if (!started_ || a.earliestMs > rx_resync_ms) {
        // What followed a failed item and the pause cut was no frame: the
        // line was not quiet after it.
        if (pos_ != Pos::First && frameLen_ > 0 && frame_[0].n < echoEnd_ &&
            frame_[frameLen_ - 1].n >= echoEnd_)
            dropQuietFailures(frame_[frameLen_ - 1].arrival.ms);
        // A pause ends whatever was open, a parameter frame included.
        if (pos_ == Pos::Line)
            lineNotAMessage();
        pos_ = Pos::First;
        answerOpen_ = false;
        closeOpenFrame();
        started_ = true;
    }
    if (shared.config_frame_state != 0 && a.earliestMs - frameOpenedMs_ > kFrameOpenMs)
        closeOpenFrame();
    // A press's mark, a "%" or a "$" continues no text line: the line lost
    // its end to noise, and the byte begins what comes next. A late byte
    // alone proves nothing: a reader or a network may have held it.
    if (pos_ == Pos::Line && (x.b == kPress || x.b == '%' || x.b == '$')) {
        lineNotAMessage();
        pos_ = Pos::First;
    }
    return true;
}

void ByteDecoder::startKey(std::int16_t key)
{
    rx_key = key;
    unlisted_ = false;
    pos_ = Pos::Low;
}

void ByteDecoder::first(std::uint8_t b, std::int64_t ms, const RxContext &ctx)
{
    if (b < 32) {
        if (b == 0 || b == kCR || b == kLF)
            return;
        // No frame starts with such a byte: the line is noisy.
        if (!rejectPending())
            noise(*current_);
        return;
    }
    if (b == kFrameStart) {
        settle();
        // A frame still open lost its end.
        closeOpenFrame();
        rx_xor = kFrameStart;
        shared.config_frame_state = 1;
        frameOpenedMs_ = ms;
        return;
    }
    if (b == kFrameEnd) {
        // The controller ends no report with a frame end.
        if (!rejectPending())
            pos_ = Pos::Check;
        return;
    }
    // The controller's messages, during a test too unless its list streams
    // that key.
    if ((b == '$' || b == '%') && (!ctx.test_running || !ctx.streams(b))) {
        settle();
        // While a test records, a list comes only when the program asked
        // for it, and a "%" begins a message only as far as its text shows.
        lineGate_ = LineGate::Free;
        if (ctx.test_running && b == '$' && !ctx.channel_list_waiting) {
            noise(*current_);
            return;
        }
        if (ctx.test_running)
            lineGate_ = b == '%' ? LineGate::Prefix : LineGate::Message;
        lineFirst_ = *current_;
        line_[0] = static_cast<char>(b);
        lineLen_ = 1;
        pos_ = Pos::Line;
        return;
    }
    answerOpen_ = false;
    // The acknowledgement and answer bytes are data keys unless a request
    // waits for them.
    if (b == kTableAck && ctx.table_ack_waiting) {
        settle();
        sink_.TableAck();
        return;
    }
    if ((b == kNetAnswer || b == kNetAck) && ctx.network_answer_waiting) {
        settle();
        lineLen_ = 0;
        netNeed_ = 0;
        netHead_ = b;
        netXor_ = b;
        pos_ = Pos::NetAnswer;
        return;
    }
    switch (b) {
    case kPress:
        settle();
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
    const bool unlisted = b < 128 && !ctx.streams(b) &&
                          !(ctx.firmware_ver <= 3 && (b == 'G' || b == 'H'));
    if (unlisted && !ctx.isChannel(b)) {
        // Neither listed nor a channel at all: the line is noisy, or its
        // frames were cut wrongly.
        if (!rejectPending())
            noise(*current_);
        return;
    }
    // Otherwise a channel the controller's list does not hold is one
    // switched on since the list came: framed as any data frame, its value
    // not taken.
    if (b < 40) {
        startKey(b);
        unlisted_ = unlisted;
        return;
    }
    if (b < 128) {
        // A data key right after 254: that byte was no frame start.
        if (shared.config_frame_state == 1)
            shared.config_frame_state = 2;
        std::int16_t key = b;
        if (ctx.firmware_ver <= 3 && b == 'G')
            key = -2;
        else if (ctx.firmware_ver <= 3 && b == 'H')
            key = -3;
        startKey(key);
        unlisted_ = unlisted;
        return;
    }
    if (shared.config_frame_state == 1) {
        shared.config_frame_state = 3;
        sink_.ConfigFrameStart();
    }
    startKey(b);
}
void ByteDecoder::high(std::uint8_t b)
{
    pos_ = Pos::First;
    if (rx_key < 128) {
        const bool pidMonitor = rx_key == '0' && sink_.pidMonitorOpen();
        settle();
        if (apartOpen_ && frame_[0].n <= apartEnd_) {
            apartReportLost();
            return;
        }
        if (unlisted_)
            return;
        sink_.ProcessSample(rx_key, rx_low, b);
        if (pidMonitor)
            sink_.UpdatePIDMonitor();
        return;
    }
    rx_item_value = b * 256 + rx_low;
    if (sink_.rxContext().frame_checksum != 0 && shared.config_frame_state == 0) {
        pos_ = Pos::Fourth;
        return;
    }
    settle();
    if (shared.config_frame_state == 1)
        shared.config_frame_state = 3;
    itemComplete();
}

void ByteDecoder::checkedItemEnd(std::uint8_t check)
{
    // The check byte makes the XOR of the item's four bytes zero. Any four
    // bytes of a report, turned round, pass too: a report is taken only
    // once what follows it shows where it began.
    const auto x = std::uint8_t(rx_key ^ rx_item_value ^ (rx_item_value >> 8) ^ check);
    const bool together = current_->arrival.seenEmptyMs - frame_[0].arrival.ms <= kTogetherMs;
    if (x != 0 || !together) {
        if (rejectPending())
            return;
        // A report a network split: lost, unless its bytes framed again
        // hold the report it was.
        if (x == 0 && !apartOpen_) {
            apartOpen_ = true;
            apartKey_ = frame_[0];
            apartEnd_ = current_->n;
        }
        itemFailed(together);
        return;
    }
    if (apartOpen_ && frame_[0].n <= apartEnd_)
        apartOpen_ = false;
    settle();
    quietFailures_ = 0;
    pending_ = true;
    pendingKey_ = rx_key;
    pendingValue_ = rx_item_value;
    pendingMs_ = arrival_.ms;
    pendingTail_.assign(frame_.begin() + 1, frame_.begin() + frameLen_);
}

void ByteDecoder::itemFailed(bool together)
{
    const Byte key = frame_[0];
    // Bytes that came apart failed no check: they were framed wrongly.
    const bool echo = key.n < echoEnd_ || !together;
    if (!echo) {
        // The controller's own rule: its report is dropped whole, no noise.
        if (otherRuleTold_)
            return;
        const std::int64_t ms = key.arrival.ms;
        // Failures close together are noise, as any other sign; noise a
        // second before one makes it noise too.
        const bool close = lastFailureMs_ >= 0 && ms - lastFailureMs_ <= kCloseFailuresMs;
        lastFailureMs_ = ms;
        if (close) {
            otherSignMs_ = std::max(otherSignMs_, ms);
            dropQuietFailures(ms);
        } else if (otherSignMs_ < 0 || ms >= otherSignMs_ + kNoiseHoldMs) {
            quietFailureMs_.push_back(ms);
        }
        noise(key, true);
        echoEnd_ = current_->n + 1;
    }
    // Framed again from the byte after its key.
    for (std::size_t i = 1; i < frameLen_; ++i)
        rx_xor ^= frame_[i].b;
    const std::array<Byte, 4> bytes = frame_;
    const std::size_t n = frameLen_;
    frameLen_ = 0;
    replay(bytes.data() + 1, n - 1);
}

void ByteDecoder::settle()
{
    if (!pending_)
        return;
    pending_ = false;
    pendingTail_.clear();
    // A report on its own amid noise may be noise itself: not taken.
    if (pendingMs_ < noisyUntil_)
        return;
    sink_.ConfigFrameItem(pendingKey_, pendingValue_);
}

bool ByteDecoder::rejectPending(const Byte *current)
{
    if (!pending_)
        return false;
    pending_ = false;
    pos_ = Pos::First;
    frameLen_ = 0;
    for (const Byte &t : pendingTail_)
        rx_xor ^= t.b;
    replay(pendingTail_.data(), pendingTail_.size(), current);
    pendingTail_.clear();
    return true;
}

void ByteDecoder::replay(const Byte *bytes, std::size_t n, const Byte *after)
{
    if (after != nullptr)
        replay_.push_back(*after);
    for (std::size_t i = n; i > 0; --i)
        replay_.push_back(bytes[i - 1]);
}

void ByteDecoder::closeOpenFrame()
{
    if (shared.config_frame_state == 0)
        return;
    // No frame of the controller's stays open: noise opened it or hid its
    // end, and what it swallowed was not taken.
    shared.config_frame_state = 0;
    ++shared.frames_cut;
    shared.markError(frameOpenedMs_);
}

void ByteDecoder::noise(const Byte &at, bool itemFailure)
{
    // A frame that noise broke into is no frame.
    closeOpenFrame();
    if (at.n < echoEnd_)
        return;
    signOfNoise(at, itemFailure);
}

void ByteDecoder::signOfNoise(const Byte &at, bool itemFailure)
{
    const std::int64_t ms = at.arrival.ms;
    noisyUntil_ = std::max(noisyUntil_, ms + kNoiseHoldMs);
    ++shared.noise_signs;
    shared.markError(ms);
    sink_.NoiseSign(ms);
    if (itemFailure)
        return;
    otherSignMs_ = std::max(otherSignMs_, ms);
    dropQuietFailures(ms);
}

void ByteDecoder::dropQuietFailures(std::int64_t ms)
{
    // Noise right after a failed item makes that item noise too.
    while (!quietFailureMs_.empty() && quietFailureMs_.back() + kNoiseHoldMs > ms) {
        quietFailureMs_.pop_back();
        quietFailures_ = 0;
    }
}

void ByteDecoder::judgeItemFailure(std::int64_t earliestMs)
{
    std::size_t judged = 0;
    while (judged < quietFailureMs_.size() &&
           earliestMs >= quietFailureMs_[judged] + kNoiseHoldMs) {
        ++judged;
        if (++quietFailures_ >= kQuietItemFailures && framePassed_ && !otherRuleTold_) {
            otherRuleTold_ = true;
            // Its failed items were no noise: only other signs hold on.
            noisyUntil_ = otherSignMs_ < 0 ? -1 : otherSignMs_ + kNoiseHoldMs;
            sink_.ItemCheckRuleDiffers();
        }
    }
    quietFailureMs_.erase(quietFailureMs_.begin(),
                          quietFailureMs_.begin() + static_cast<std::ptrdiff_t>(judged));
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
        // Only a parameter frame's end counts: a lone end amid noise is
        // one of its bytes.
        const bool frame = state != 0 || !noisy();
        noise(*current_);
        if (frame)
            shared.countCheckFailure();
        if (state == 3)
            sink_.ConfigFrameBad(check, rx_xor ^ check);
    } else if (state == 3) {
        framePassed_ = true;
        sink_.ConfigFrameOK(check);
    }
}

void ByteDecoder::lineByte(const Byte &x)
{
    const std::uint8_t b = x.b;
    if (b == kCR || b == kFrameEnd) {
        pos_ = Pos::First;
        if (lineGate_ == LineGate::Prefix || lineGate_ == LineGate::Noise) {
            lineNotAMessage();
            return;
        }
        if (line_[0] == '$')
            answerOpen_ = true;
        sink_.ProcessDeviceMessage(std::string_view(line_.data(), lineLen_));
        return;
    }
    if (b == kLF)
        return;
    // The controller's messages are plain text: any other byte is noise.
    if (b < 32 || b > 126) {
        lineNotAMessage();
        pos_ = Pos::First;
        noise(x);
        return;
    }
    if (lineLen_ == line_.size()) {
        // Far longer than any message: garbage, dropped.
        pos_ = Pos::First;
        return;
    }
    line_[lineLen_++] = static_cast<char>(b);
    if (lineGate_ == LineGate::Prefix)
        judgeLinePrefix();
}

void ByteDecoder::judgeLinePrefix()
{
    // What the controller says during a recording: its emergency stop, the
    // ratio request, and the lines of an answer to the program's "C".
    static constexpr std::array<std::string_view, 3> kMessages = {"%PANIC", "%RATIO", "%K-"};
    const std::string_view got(line_.data(), lineLen_);
    const std::size_t count = answerOpen_ ? kMessages.size() : kMessages.size() - 1;
    bool fits = false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view m = kMessages[i];
        if (got.size() >= m.size() && got.starts_with(m)) {
            lineGate_ = LineGate::Message;
            return;
        }
        fits = fits || m.starts_with(got);
    }
    if (!fits)
        lineNotAMessage();
}

void ByteDecoder::lineNotAMessage()
{
    // During a recording: noise from the line's first byte (a message cut
    // before its end too); the line runs on to its end.
    if (lineGate_ == LineGate::Prefix || lineGate_ == LineGate::Message)
        noise(lineFirst_);
    if (lineGate_ != LineGate::Free)
        lineGate_ = LineGate::Noise;
}

void ByteDecoder::apartReportLost()
{
    // Its own sign, even where its bytes framed again failed an item.
    apartOpen_ = false;
    closeOpenFrame();
    signOfNoise(apartKey_, false);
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
        else if (ctx.tool_window_open)
            sink_.PressHeldByToolWindow();
        else
            sink_.ButtonPressed(0);
    }
    if (a.earliestMs > rx_press_window_end)
        rx_press_count = 0;
}

} // namespace kv::devicelink
