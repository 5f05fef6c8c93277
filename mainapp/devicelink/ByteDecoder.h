// The receiver of the brake controller's byte stream: cuts the bytes into
// data frames, parameter items and frame ends, text lines and start-button
// presses, and hands each to an RxSink. Fed one byte at a time with its
// arrival on the monotonic clock, as the link stamped it; it never waits
// for a byte itself, so a check byte or the rest of a text line is simply
// the next byte fed. Every rule of time reads those arrivals: a pause or a
// second is judged only where the arrivals prove it, and a byte whose time
// is known only to lie in a span counts as within a limit when it may be.
//
// Not re-entrant by design: a byte fed while one of the sink's callbacks
// runs is queued and decoded, in order, once that callback returned.
#pragma once

#include "RxSink.h"

#include "chartcontrol/link/ByteRing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::devicelink
{

// Shared values the receiver writes.
struct RxShared {
    // 0 no parameter frame; 1 opened by 254; 2 spoiled by a data key after
    // its 254 (its items are ignored, its end reported to nobody); 3 items
    // running (the frame start has been reported). A frame ends at its 255,
    // a pause, a sign of noise or a second after its 254.
    std::int32_t config_frame_state = 0;
    // -1 when a byte other than 0 and 255 arrived since the run timer looked.
    std::int16_t bytes_arrived = 0;
    // Parameter frames whose end failed its check, up to 1000 ("K").
    std::int32_t count_k = 0;
    // Arrival of the last byte other than 0 and 255 (its latest moment).
    std::int64_t last_byte_ms = 0;
    // Arrival of the first and the last sign of noise since the run control
    // cleared them (-1: none).
    std::int64_t noise_first_ms = -1;
    std::int64_t noise_last_ms = -1;
    // Since then: signs of noise, and parameter frames that ended without
    // their end.
    std::int32_t noise_signs = 0;
    std::int32_t frames_cut = 0;

    // A recording starts with no errors counted.
    void clearErrors()
    {
        count_k = 0;
        noise_first_ms = noise_last_ms = -1;
        noise_signs = frames_cut = 0;
    }

    // A sign of noise (or a refused row) arrived at `ms`; a sign found late
    // keeps the span it falls in.
    void markError(std::int64_t ms)
    {
        if (noise_first_ms < 0 || ms < noise_first_ms)
            noise_first_ms = ms;
        if (ms > noise_last_ms)
            noise_last_ms = ms;
    }
    static constexpr std::int32_t kMaxCountK = 1000;
    void countCheckFailure()
    {
        if (count_k < kMaxCountK)
            ++count_k;
    }
};

class ByteDecoder
{
public:
    static constexpr std::int64_t kResyncMs = 500;
    // After a sign of noise (a byte no frame starts with, a wrong check
    // byte), parameter reports outside a frame and start-button presses
    // are not taken for this long.
    static constexpr std::int64_t kNoiseHoldMs = 1000;
    static constexpr std::int64_t kPressWindowMs = 100;
    // A parameter frame takes far less than this from its start to its
    // end; one open longer was opened by noise and is closed.
    static constexpr std::int64_t kFrameOpenMs = 1000;
    // The controller sends a report's four bytes at once: bytes further
    // apart than this are no report. A byte counts as that far from the one
    // before only when the port was seen empty that long after it: the
    // link may stamp it exactly, late by as much as its reader went
    // unscheduled.
    static constexpr std::int64_t kTogetherMs = 50;
    static constexpr std::size_t kMaxLine = 512;
    static constexpr std::int32_t kMaxCountK = RxShared::kMaxCountK;

    explicit ByteDecoder(RxSink &sink);

    using Arrival = kv::chart::Arrival;

    void feed(std::uint8_t byte, Arrival arrival);
    void feed(const std::uint8_t *bytes, std::size_t n, Arrival arrival);
    // The port, the system's buffer included, was seen holding nothing at
    // `seenEmptyMs`: a checked report that nothing followed is taken, and
    // one whose follower a pause cut is not. Bytes that wait unread prove
    // no pause: never called while any do.
    void quiet(std::int64_t seenEmptyMs);
    // Arrival of the byte being decoded (or of the last one): its latest
    // moment, and the whole span.
    std::int64_t arrivalMs() const { return arrival_.ms; }
    Arrival arrival() const { return arrival_; }
    // Within the hold after a sign of noise: what arrives may be noise.
    bool noisy() const { return arrival_.ms < noisyUntil_; }
    // Checked items that failed on a quiet line, before the controller's
    // items are taken to follow another check rule.
    static constexpr int kQuietItemFailures = 3;
    // Items that fail this close to each other are noise.
    static constexpr std::int64_t kCloseFailuresMs = 100;

    RxShared shared;

private:
    enum class Pos : std::uint8_t {
        First,    // expects the first byte of a frame
        Low,      // the low byte
        High,     // the high byte
        Fourth,   // the check byte of a single item
        Check,    // the check byte after 255
        Line,     // the bytes of a text line
        NetAnswer // a network settings answer or acknowledgement
    };
    // A byte of the stream with its arrival and its place in the stream.
    struct Byte {
        std::uint8_t b;
        Arrival arrival;
        std::uint64_t n;
    };

    void run();
    // Nothing waits to be decoded again or was fed meanwhile (run() empties
    // the queue once it took it all).
    bool idle() const { return replay_.empty() && queued_.empty(); }
    // A byte from the link: it counts as arrived, then is decoded.
    void arrive(const Byte &x);
    void take(const Byte &x);
    // The low or the high byte of a frame when no other rule applies:
    // taken at once (false: take() is needed).
    bool takeWithinFrame(const Byte &x);
    void lowByte(const Byte &x);
    void highByte(const Byte &x);
    // `x` is the newest byte.
    void follow(const Byte &x);
    // What a pause, a parameter frame open too long and a cut text line end
    // before `x` is decoded; false when `x` is to be decoded again later.
    [[gnu::noinline]] bool pauseRules(const Byte &x);
    void first(std::uint8_t b, std::int64_t ms, const RxContext &ctx);
    void high(std::uint8_t b);
    void frameEnd(std::uint8_t check);
    void lineByte(const Byte &x);
    // While a test records, a line is the controller's only while what it
    // holds so far begins one of the messages it may then send.
    void judgeLinePrefix();
    // A line ended or was cut before its beginning showed it a message.
    void lineNotAMessage();
    // A checked report whose parts came apart is lost; what its bytes were
    // framed into again holds no report either: that was noise.
    void apartReportLost();
    void netAnswerByte(std::uint8_t b);
    void checkedItemEnd(std::uint8_t check);
    void itemFailed(bool together);
    void itemComplete();
    void pressLogic(Arrival a, const RxContext &ctx);
    // A frame ended without its end: noise opened it or hid its end.
    void closeOpenFrame();
    // A sign of noise at the byte `at` (the hold counts from there). Within
    // the bytes of a failed item it only echoes that failure.
    void noise(const Byte &at, bool itemFailure = false);
    // The sign itself, echo or not.
    void signOfNoise(const Byte &at, bool itemFailure);
    // A failed item on a quiet line counts towards another check rule once
    // no other sign of noise came within the hold around it.
    void judgeItemFailure(std::int64_t ms);
    void dropQuietFailures(std::int64_t ms);
    void startKey(std::int16_t key);
    // A checked report waits for what follows it: a frame that came whole
    // (or a pause) lets it be taken; anything else, and it is framed again
    // from the byte after its key.
    void settle();
    bool rejectPending(const Byte *current = nullptr);
    // Decodes `bytes` again, before anything not yet taken.
    void replay(const Byte *bytes, std::size_t n, const Byte *after = nullptr);

    RxSink &sink_;
    Pos pos_ = Pos::First;
    std::int16_t rx_key = 0;
    std::uint8_t rx_low = 0;
    // The data frame being framed is of a key the channel list lacks.
    bool unlisted_ = false;
    std::int32_t rx_item_value = 0;
    std::int64_t noisyUntil_ = -1;
    std::int64_t frameOpenedMs_ = 0;
    std::int64_t rx_resync_ms = 0;
    std::uint8_t rx_xor = 0;
    std::int16_t rx_press_count = 0;
    std::int64_t rx_press_window_end = 0;
    bool started_ = false;
    Arrival arrival_;
    // The byte being decoded (only while it is).
    const Byte *current_ = nullptr;
    std::uint64_t nextIndex_ = 0;
    // The bytes of the frame being assembled, its first byte first.
    std::array<Byte, 4> frame_{};
    std::size_t frameLen_ = 0;
    // Bytes before this place belong to a failed item: signs there echo it.
    std::uint64_t echoEnd_ = 0;
    // A checked report waiting for what follows it, and the bytes after its
    // key (those of what follows included).
    bool pending_ = false;
    std::int16_t pendingKey_ = 0;
    std::int32_t pendingValue_ = 0;
    std::int64_t pendingMs_ = 0;
    std::vector<Byte> pendingTail_;
    // A parameter frame passed its check since the decoder started.
    bool framePassed_ = false;
    // Failed items not yet judged, the last other sign of noise, the failed
    // items judged quiet in a row, and whether the controller was named.
    std::vector<std::int64_t> quietFailureMs_;
    std::int64_t otherSignMs_ = -1;
    std::int64_t lastFailureMs_ = -1;
    int quietFailures_ = 0;
    bool otherRuleTold_ = false;

    // A checked report whose parts came apart, its key and its last byte,
    // until what its bytes were framed into again shows a report or not.
    bool apartOpen_ = false;
    Byte apartKey_{};
    std::uint64_t apartEnd_ = 0;

    // A text line: while no test records, open to any text; during a
    // recording, still to show that it begins a message the controller may
    // then send, one so far, or noise.
    enum class LineGate : std::uint8_t { Free, Prefix, Message, Noise };
    LineGate lineGate_ = LineGate::Free;
    Byte lineFirst_{};
    // The controller's channel list came: the other lines of its answer
    // may follow it.
    bool answerOpen_ = false;
    std::array<char, kMaxLine> line_{};
    std::size_t lineLen_ = 0;
    std::size_t netNeed_ = 0;
    std::uint8_t netXor_ = 0;
    std::uint8_t netHead_ = 0;

    bool busy_ = false;
    std::vector<Byte> queued_;
    std::size_t queuedHead_ = 0;
    // Bytes to decode again, the next one last.
    std::vector<Byte> replay_;
};

} // namespace kv::devicelink
