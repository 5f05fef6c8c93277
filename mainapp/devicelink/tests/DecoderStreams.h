// The streams the decoder differential decodes: a model-5 controller's
// clean records, the sink that keeps what the decoder hands on, and the
// link's reads of the records.
#pragma once

#include "DecoderDifferential.h"

#include "mainapp/devicelink/ByteDecoder.h"

#include "chartcontrol/link/ConfigKeyTable.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kv::devicelink::test::stream
{

inline constexpr std::int64_t kRecordMs = 20;
inline constexpr std::int64_t kStreamMs = 1200;
inline const std::vector<int> kChannels = {'0', '1', 'A'};
// Channels the controller streams that its list does not hold (switched on
// since the list came).
inline const std::vector<int> kUnlisted = {'B', 'J'};
// The keys of the program's bundled channel table.
inline const std::string kTableKeys = "012345<=ABCDEFGHIJKLMNOPQ";

// The bytes that arrive together at one moment.
struct Burst {
    std::int64_t ms;
    std::vector<std::uint8_t> bytes;
};

struct Report {
    std::int64_t ms;
    int key;
    int raw;
};

// Something the decoder hands on, at the moment it arrived: a data frame
// "S key low high", a report "I key raw", a press "P", a good parameter
// frame "F" and its items, a text line "M" and its text.
struct Event {
    std::int64_t ms;
    std::string what;
};

std::string itemText(const char *kind, std::initializer_list<int> values);

struct Clean {
    std::vector<Burst> bursts;
    // Everything the decoder is to hand on, in order.
    std::vector<Event> events;
    std::vector<LinePlace> lines;
    // Each data frame with the moment it was sent.
    std::set<std::tuple<std::int64_t, int, int, int>> samples;
    std::vector<Report> reports;
    std::vector<std::int64_t> presses;
    std::set<std::pair<int, int>> frameItems;
    // Channel lists the stream holds: each answers a "C" of the program's.
    int listsAnswered = 0;
};

// The clean stream of `seed`, during a test or idle; each is made once.
const Clean &cleanStreamOf(std::uint32_t seed, bool idle);

struct Taken {
    std::int64_t ms;
    std::vector<int> what;
};

class Sink final : public RxSink
{
public:
    ByteDecoder *decoder = nullptr;
    bool idle = false;
    // Channel lists asked for and not yet come.
    int listsAsked = 0;
    std::vector<Event> events;
    std::vector<Taken> samples;
    std::vector<Taken> unlisted;
    std::vector<Taken> reports;
    std::vector<std::int64_t> presses;
    std::vector<std::vector<int>> goodFrames;
    std::vector<int> frame;

    RxContext rxContext() const override
    {
        RxContext c;
        c.device_model = 5;
        c.firmware_ver = 5;
        c.frame_checksum = 1;
        c.test_running = !idle;
        c.channel_list_waiting = listsAsked > 0;
        for (const int key : kChannels)
            c.streamed[key / 64] |= std::uint64_t{1} << (key % 64);
        for (const char key : kTableKeys)
            c.channels[std::size_t(key) / 64] |= std::uint64_t{1} << (key % 64);
        return c;
    }
    void ProcessSample(std::int16_t key, std::int16_t low, std::int16_t high) override
    {
        // The special keys (roller periods, temperature) are no channel's.
        if (key < 0)
            return;
        if (std::find(kChannels.begin(), kChannels.end(), key) == kChannels.end())
            unlisted.push_back({decoder->arrivalMs(), {key, low, high}});
        // What the sample path takes: not amid noise.
        else if (!decoder->noisy()) {
            samples.push_back({decoder->arrivalMs(), {key, low, high}});
            events.push_back({decoder->arrivalMs(), itemText("S", {key, low, high})});
        }
    }
    void ProcessDeviceMessage(std::string_view line) override
    {
        events.push_back({decoder->arrivalMs(), "M " + std::string(line)});
        if (line.starts_with('$') && listsAsked > 0)
            --listsAsked;
    }
    void ConfigFrameStart() override { frame.clear(); }
    void ConfigFrameItem(std::int16_t key, std::int32_t raw) override
    {
        const int state = decoder->shared.config_frame_state;
        if (state == 2)
            return;
        if (state != 0) {
            frame.insert(frame.end(), {key, raw});
            return;
        }
        // What the item routine takes: a value its key can hold, of a key
        // it keeps (the parameters and the thermocouple offsets).
        if (kv::chart::IsConfigKey(key) ? !holds(key, raw) : key != 177 && key != 178)
            return;
        reports.push_back({decoder->arrivalMs(), {key, raw}});
        events.push_back({decoder->arrivalMs(), itemText("I", {key, raw})});
    }
    void ConfigFrameOK(std::int16_t) override
    {
        for (std::size_t i = 0; i < frame.size(); i += 2)
            if (kv::chart::IsConfigKey(frame[i]) && !holds(frame[i], frame[i + 1]))
                return; // a bad frame
        goodFrames.push_back(frame);
        std::string items = "F";
        for (const int v : frame)
            items += " " + std::to_string(v);
        events.push_back({decoder->arrivalMs(), items});
    }
    void ConfigFrameBad(std::int16_t, std::int16_t) override {}
    void ButtonPressed(std::int16_t) override
    {
        presses.push_back(decoder->arrivalMs());
        events.push_back({decoder->arrivalMs(), "P"});
    }

private:
    static bool holds(int key, int raw)
    {
        const double scale = kv::chart::ConfigKeyTable(key).scale;
        const double value = key == 193 && raw > 32767 ? (raw - 65536) * scale : raw * scale;
        return kv::chart::ParameterHolds(key, value);
    }
};

struct Run {
    Sink sink;
    ByteDecoder decoder{sink};
};

// Bytes the link's reader took from the port in one read; after it the
// host found the port empty, the system's buffer included, or bytes still
// waited there unread.
struct Read {
    kv::chart::Arrival when;
    std::vector<std::uint8_t> bytes;
    bool portEmptyAfter = true;
};

// Feeds every read to the decoder; the link drains what waited after each.
void decode(Run &run, const std::vector<Read> &reads);
// Each burst read as it came.
std::vector<Read> promptly(const std::vector<Burst> &bursts);

std::string text(const char *what, std::int64_t ms, const std::vector<int> &values);

// Empty when outside the span the decoder told (from 0.1 s before its first
// sign of noise to a second after its last) every data frame taken is one
// the clean stream carries at that moment (or came with `noisyBursts`),
// every report and press of the clean stream is taken and no other, and
// nothing is taken of a channel the list lacks; otherwise what went wrong.
std::string judgeAgainstClean(const Clean &clean, const Run &noisy,
                              const std::set<std::int64_t> &noisyBursts);

} // namespace kv::devicelink::test::stream
