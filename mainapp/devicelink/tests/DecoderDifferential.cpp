#include "DecoderDifferential.h"

#include "mainapp/devicelink/ByteDecoder.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkReader.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>
#include <vector>

namespace kv::devicelink::test
{
namespace
{

constexpr std::int64_t kRecordMs = 20;
constexpr std::int64_t kStreamMs = 1200;
constexpr std::int64_t kBeforeSignMs = 100;
const std::vector<int> kChannels = {'0', '1', 'A'};
// Channels the controller streams that its list does not hold (switched on
// since the list came).
const std::vector<int> kUnlisted = {'B', 'J'};
// The keys of the program's bundled channel table.
const std::string kTableKeys = "012345<=ABCDEFGHIJKLMNOPQ";
// What an idle controller says of itself, each line with its end.
const std::vector<std::string> kLines = {
    "%KV-5\r",        "%V-05\r\n",       "%F-50\r",  "%X-3\r",   "%TI\r",        "$01ABJ\r",
    "%K-A|0|500\xff", "%ver:5.2 kv\r\n", "%PANIC\r", "%RATIO\r", "%K-B|1|10\r\n"};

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

std::string itemText(const char *kind, std::initializer_list<int> values)
{
    std::string s = kind;
    for (const int v : values)
        s += " " + std::to_string(v);
    return s;
}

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
};

int heldRaw(std::mt19937 &random, int key)
{
    const kv::chart::ConfigKey &k = kv::chart::ConfigKeyTable(key);
    for (;;) {
        const int raw = static_cast<int>(random() % 65536) >> (random() % 16);
        const double value = raw * static_cast<double>(k.scale);
        if (kv::chart::ParameterHolds(key,
                                      key == 193 && raw > 32767 ? value - 65536 * k.scale : value))
            return raw;
    }
}

void item(std::vector<std::uint8_t> &out, int key, int raw)
{
    out.insert(out.end(), {std::uint8_t(key), std::uint8_t(raw & 0xFF), std::uint8_t(raw >> 8)});
}

// A model-5 controller at firmware level 5 streaming its records, with
// checked reports, start-button presses and parameter frames among them;
// when no test runs, text lines too.
Clean cleanStream(std::uint32_t seed, bool idle)
{
    std::mt19937 random(seed);
    Clean c;
    for (std::int64_t ms = 0; ms < kStreamMs; ms += kRecordMs) {
        Burst b{ms, {}};
        for (const int key : kChannels) {
            const int raw = static_cast<int>(random() % 65536);
            item(b.bytes, key, raw);
            c.samples.insert({ms, key, raw & 0xFF, raw >> 8});
            c.events.push_back({ms, itemText("S", {key, raw & 0xFF, raw >> 8})});
            // Now and then a frame of a channel the list lacks.
            if (random() % 4 == 0)
                item(b.bytes, kUnlisted[random() % kUnlisted.size()],
                     static_cast<int>(random() % 65536));
        }
        const unsigned roll = random() % 100;
        if (roll < 4) {
            const int key = 192 + static_cast<int>(random() % 62);
            const int raw = heldRaw(random, key);
            item(b.bytes, key, raw);
            b.bytes.push_back(std::uint8_t(key ^ raw ^ (raw >> 8)));
            c.reports.push_back({ms, key, raw});
            c.events.push_back({ms, itemText("I", {key, raw})});
        } else if (roll < 6) {
            b.bytes.insert(b.bytes.end(), {'#', '#', '#'});
            c.presses.push_back(ms);
            c.events.push_back({ms, "P"});
        } else if (roll < 7) {
            std::vector<std::uint8_t> frame = {254};
            std::string items = "F";
            for (int i = 0; i < 4; ++i) {
                const int key = 192 + static_cast<int>(random() % 62);
                const int raw = heldRaw(random, key);
                item(frame, key, raw);
                c.frameItems.insert({key, raw});
                items += itemText("", {key, raw});
            }
            frame.push_back(255);
            frame.push_back(kv::chart::XorChecksum(frame.data(), frame.size()));
            b.bytes.insert(b.bytes.end(), frame.begin(), frame.end());
            c.events.push_back({ms, items});
        } else if (roll < 10 && idle) {
            const std::string &line = kLines[random() % kLines.size()];
            const std::size_t length = line.find_first_of("\r\xff");
            c.lines.push_back({c.bursts.size(), b.bytes.size(), line.size()});
            b.bytes.insert(b.bytes.end(), line.begin(), line.end());
            c.events.push_back({ms, "M " + line.substr(0, length)});
        }
        c.bursts.push_back(std::move(b));
    }
    // A last record after a pause ends whatever noise left open.
    c.bursts.push_back({kStreamMs + 1500, {'0', 1, 2}});
    c.samples.insert({kStreamMs + 1500, '0', 1, 2});
    c.events.push_back({kStreamMs + 1500, "S 48 1 2"});
    return c;
}

// Random bytes spliced in at one to three places, each as long as a few
// bytes to a few hundred.
std::vector<Splice> randomSplices(std::uint32_t noiseSeed)
{
    std::mt19937 random(noiseSeed);
    std::vector<Splice> splices(1 + random() % 3);
    for (Splice &s : splices) {
        s.record = random();
        s.at = random();
        s.bytes.resize(1 + (random() % 2 == 0 ? random() % 8 : random() % 400));
        for (auto &n : s.bytes)
            n = static_cast<std::uint8_t>(random());
    }
    return splices;
}

// The noise arrives with the bytes it is spliced into; the last record,
// after the pause, stays clean.
std::vector<Burst> withNoise(const std::vector<Burst> &clean, const std::vector<Splice> &splices,
                             std::set<std::int64_t> &noisyBursts)
{
    std::vector<Burst> out = clean;
    for (const Splice &s : splices) {
        Burst &b = out[s.record % (out.size() - 1)];
        noisyBursts.insert(b.ms);
        b.bytes.insert(b.bytes.begin() + static_cast<std::ptrdiff_t>(s.at % (b.bytes.size() + 1)),
                       s.bytes.begin(), s.bytes.end());
    }
    return out;
}

struct Taken {
    std::int64_t ms;
    std::vector<int> what;
};

class Sink final : public RxSink
{
public:
    ByteDecoder *decoder = nullptr;
    bool idle = false;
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

// Bytes the link's reader took from the port in one read.
struct Read {
    kv::chart::Arrival when;
    std::vector<std::uint8_t> bytes;
};

void decode(Run &run, const std::vector<Read> &reads)
{
    run.sink.decoder = &run.decoder;
    for (const Read &r : reads) {
        for (const std::uint8_t byte : r.bytes)
            run.decoder.feed(byte, r.when);
        // The link drained what waited.
        run.decoder.quiet(r.when.ms);
    }
    run.decoder.quiet(kStreamMs + 1000);
}

// Each burst read as it came.
std::vector<Read> promptly(const std::vector<Burst> &bursts)
{
    std::vector<Read> reads;
    for (const Burst &b : bursts)
        reads.push_back({b.ms, b.bytes});
    return reads;
}

// From byte `late.at` of record `late.record` on, the bytes come in one read
// `late.lateMs` later, with every record sent meanwhile; until then the
// host finds nothing to drain.
std::vector<Read> readLate(const std::vector<Burst> &bursts, const LateRead &late)
{
    const std::size_t k = late.record % (bursts.size() - 1);
    const Burst &cut = bursts[k];
    const auto at = static_cast<std::ptrdiff_t>(late.at % (cut.bytes.size() + 1));
    const std::int64_t readMs = cut.ms + late.lateMs;
    // A network held the bytes while the port was seen empty; an unscheduled
    // reader last saw it empty when it read the bytes before.
    const std::int64_t emptyMs = late.network ? readMs : cut.ms;
    std::vector<Read> reads = promptly({bursts.begin(), bursts.begin() + k});
    reads.push_back({cut.ms, {cut.bytes.begin(), cut.bytes.begin() + at}});
    Read rest{kv::chart::LinkReader::stampOf(readMs, emptyMs, readMs - emptyMs),
              {cut.bytes.begin() + at, cut.bytes.end()}};
    std::size_t next = k + 1;
    for (; next < bursts.size() && bursts[next].ms <= readMs; ++next) {
        // The host finds nothing to drain.
        reads.push_back({bursts[next].ms, {}});
        rest.bytes.insert(rest.bytes.end(), bursts[next].bytes.begin(), bursts[next].bytes.end());
    }
    reads.push_back(rest);
    const std::vector<Read> after = promptly({bursts.begin() + next, bursts.end()});
    reads.insert(reads.end(), after.begin(), after.end());
    return reads;
}

std::string text(const char *what, std::int64_t ms, const std::vector<int> &values)
{
    std::string s = std::string(what) + " at " + std::to_string(ms) + " ms:";
    for (const int v : values)
        s += " " + std::to_string(v);
    return s;
}

// The clean streams are made once each.
const Clean &cleanStreamOf(std::uint32_t seed, bool idle)
{
    static std::map<std::pair<std::uint32_t, bool>, Clean> made;
    auto found = made.find({seed, idle});
    if (found == made.end())
        found = made.emplace(std::pair{seed, idle}, cleanStream(seed, idle)).first;
    return found->second;
}

} // namespace

std::string decoderDifferential(std::uint32_t seed, std::uint32_t noiseSeed)
{
    return decoderDifferential(seed, randomSplices(noiseSeed));
}

std::string decoderDifferential(std::uint32_t seed, const std::vector<Splice> &splices)
{
    const Clean &clean = cleanStreamOf(seed, false);
    Run noisy;
    std::set<std::int64_t> noisyBursts;
    decode(noisy, promptly(withNoise(clean.bursts, splices, noisyBursts)));
    const RxShared &rx = noisy.decoder.shared;
    const bool told = rx.noise_first_ms >= 0;
    const auto inSpan = [&](std::int64_t ms) {
        return told && ms >= rx.noise_first_ms - kBeforeSignMs &&
               ms < rx.noise_last_ms + ByteDecoder::kNoiseHoldMs;
    };
    const std::string span = told ? " (noise told from " + std::to_string(rx.noise_first_ms) +
                                        " to " + std::to_string(rx.noise_last_ms) + " ms)"
                                  : " (no noise told)";
    for (const Taken &s : noisy.sink.unlisted)
        return text("a data frame of a key the list lacks taken", s.ms, s.what) + span;
    // Data frames carry no check: noise that shows no sign can form one
    // among the bytes it came with, never among later ones.
    for (const Taken &s : noisy.sink.samples)
        if (!inSpan(s.ms) && !noisyBursts.count(s.ms) &&
            !clean.samples.count({s.ms, s.what[0], s.what[1], s.what[2]}))
            return text("a data frame the bench did not send then", s.ms, s.what) + span;
    std::map<std::pair<int, int>, int> taken;
    for (const Taken &r : noisy.sink.reports) {
        const bool carried =
            std::any_of(clean.reports.begin(), clean.reports.end(),
                        [&](const Report &c) { return c.key == r.what[0] && c.raw == r.what[1]; });
        if (!carried)
            return text("a report the controller never sent", r.ms, r.what) + span;
        ++taken[{r.what[0], r.what[1]}];
    }
    for (const Report &c : clean.reports) {
        if (inSpan(c.ms))
            continue;
        if (taken[{c.key, c.raw}]-- <= 0)
            return text("a report lost", c.ms, {c.key, c.raw}) + span;
    }
    for (const std::vector<int> &f : noisy.sink.goodFrames)
        for (std::size_t i = 0; i < f.size(); i += 2)
            if (!clean.frameItems.count({f[i], f[i + 1]}))
                return text("a frame item the controller never sent", 0, {f[i], f[i + 1]}) + span;
    // Outside the span each press is taken where the controller sent it,
    // and no other.
    std::multiset<std::int64_t> sent(clean.presses.begin(), clean.presses.end());
    for (const std::int64_t p : noisy.sink.presses) {
        if (inSpan(p))
            continue;
        const auto at = sent.find(p);
        if (at == sent.end())
            return text("a press the controller never sent", p, {}) + span;
        sent.erase(at);
    }
    for (const std::int64_t p : sent)
        if (!inSpan(p))
            return text("a press lost", p, {}) + span;
    return {};
}

} // namespace kv::devicelink::test

namespace kv::devicelink::test
{

std::vector<LinePlace> textLines(std::uint32_t seed)
{
    return cleanStreamOf(seed, true).lines;
}

std::string lateReadDifferential(std::uint32_t seed, bool idle, const LateRead &late)
{
    const Clean &clean = cleanStreamOf(seed, idle);
    Run run;
    run.sink.idle = idle;
    decode(run, readLate(clean.bursts, late));
    const RxShared &rx = run.decoder.shared;
    if (rx.noise_first_ms >= 0)
        return "a sign of noise at " + std::to_string(rx.noise_first_ms) + " ms";
    if (rx.count_k > 0 || rx.frames_cut > 0)
        return "K " + std::to_string(rx.count_k) + ", frames cut " + std::to_string(rx.frames_cut);
    if (!run.sink.unlisted.empty())
        return text("a data frame of a key the list lacks taken", run.sink.unlisted[0].ms,
                    run.sink.unlisted[0].what);
    const std::vector<Event> &got = run.sink.events;
    for (std::size_t i = 0; i < clean.events.size(); ++i) {
        const Event &sent = clean.events[i];
        const std::string at = " sent at " + std::to_string(sent.ms) + " ms";
        if (i == got.size())
            return sent.what + at + " lost";
        if (got[i].what != sent.what)
            return sent.what + at + " lost, " + got[i].what + " taken";
        // A byte's moment is when the reader took it.
        if (got[i].ms < sent.ms || got[i].ms > sent.ms + late.lateMs)
            return sent.what + at + " taken at " + std::to_string(got[i].ms) + " ms";
    }
    if (got.size() > clean.events.size())
        return got[clean.events.size()].what + " taken, never sent";
    return {};
}

} // namespace kv::devicelink::test
