#include "DecoderStreams.h"

#include <map>
#include <random>

namespace kv::devicelink::test::stream
{
namespace
{

// What an idle controller says of itself, each line with its end.
const std::vector<std::string> kLines = {
    "%KV-5\r",        "%V-05\r\n",       "%F-50\r",  "%X-3\r",   "%TI\r",        "$01ABJ\r",
    "%K-A|0|500\xff", "%ver:5.2 kv\r\n", "%PANIC\r", "%RATIO\r", "%K-B|1|10\r\n"};
// What it says during a test: its emergency stop, the operator's ratio
// request, and its answer to the program's "C" (its list and the set-up of
// its analog inputs).
const std::vector<std::vector<std::string>> kTestLines = {
    {"%PANIC\r"}, {"%RATIO\r"}, {"$01ABJ\r", "%K-A|0|500\xff", "%K-B|1|10\r\n"}};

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
// checked reports, start-button presses, parameter frames and text lines
// among them, during a test as when none runs.
Clean cleanStream(std::uint32_t seed, bool idle)
{
    std::mt19937 random(seed);
    // A test's lines are drawn apart, so its records are those of before.
    std::mt19937 testLines(seed);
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
        } else if (roll < 10) {
            const std::vector<std::string> lines =
                idle ? std::vector<std::string>{kLines[random() % kLines.size()]}
                     : kTestLines[testLines() % kTestLines.size()];
            for (const std::string &line : lines) {
                const std::size_t length = line.find_first_of("\r\xff");
                c.lines.push_back({c.bursts.size(), b.bytes.size(), line.size()});
                b.bytes.insert(b.bytes.end(), line.begin(), line.end());
                c.events.push_back({ms, "M " + line.substr(0, length)});
                if (line[0] == '$')
                    ++c.listsAnswered;
            }
        }
        c.bursts.push_back(std::move(b));
    }
    // A last record after a pause ends whatever noise left open.
    c.bursts.push_back({kStreamMs + 1500, {'0', 1, 2}});
    c.samples.insert({kStreamMs + 1500, '0', 1, 2});
    c.events.push_back({kStreamMs + 1500, "S 48 1 2"});
    return c;
}

} // namespace

std::string itemText(const char *kind, std::initializer_list<int> values)
{
    std::string s = kind;
    for (const int v : values)
        s += " " + std::to_string(v);
    return s;
}

// The clean stream of `seed`, during a test or idle; each is made once.
const Clean &cleanStreamOf(std::uint32_t seed, bool idle)
{
    static std::map<std::pair<std::uint32_t, bool>, Clean> made;
    auto found = made.find({seed, idle});
    if (found == made.end())
        found = made.emplace(std::pair{seed, idle}, cleanStream(seed, idle)).first;
    return found->second;
}

void decode(Run &run, const std::vector<Read> &reads)
{
    run.sink.decoder = &run.decoder;
    for (const Read &r : reads) {
        for (const std::uint8_t byte : r.bytes)
            run.decoder.feed(byte, r.when);
        // The link drained what waited, and found the port empty.
        if (r.portEmptyAfter)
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

std::string text(const char *what, std::int64_t ms, const std::vector<int> &values)
{
    std::string s = std::string(what) + " at " + std::to_string(ms) + " ms:";
    for (const int v : values)
        s += " " + std::to_string(v);
    return s;
}

} // namespace kv::devicelink::test::stream
