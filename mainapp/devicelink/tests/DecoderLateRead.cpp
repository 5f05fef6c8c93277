// The clean streams read late, as a late reader or a network brings them.
#include "DecoderDifferential.h"

#include "DecoderStreams.h"

#include "chartcontrol/link/LinkReader.h"

namespace kv::devicelink::test
{
namespace
{

using namespace stream;

// From byte `late.at` of record `late.record` on, the bytes come in one read
// `late.lateMs` later, with every record sent meanwhile; until then the
// host finds nothing to drain. A network leaves the port empty meanwhile;
// bytes that wait for an unscheduled reader do not.
std::vector<Read> readLate(const std::vector<Burst> &bursts, const LateRead &late)
{
    const std::size_t k = late.record % (bursts.size() - 1);
    const Burst &cut = bursts[k];
    const auto at = static_cast<std::ptrdiff_t>(late.at % (cut.bytes.size() + 1));
    const std::int64_t readMs = cut.ms + late.lateMs;
    const std::size_t prompt = late.withRecordBefore && k > 0 ? k - 1 : k;
    // A network held the bytes while the port was seen empty; an unscheduled
    // reader last saw it empty before its read of the bytes before.
    const std::int64_t emptyMs = late.network ? readMs : bursts[prompt].ms;
    std::vector<Read> reads = promptly({bursts.begin(), bursts.begin() + prompt});
    const std::int64_t firstEmptyMs = bursts[prompt].ms;
    Read first{kv::chart::LinkReader::stampOf(cut.ms, firstEmptyMs, cut.ms - firstEmptyMs),
               {},
               late.network || at == std::ssize(cut.bytes)};
    if (prompt < k)
        first.bytes = bursts[prompt].bytes;
    first.bytes.insert(first.bytes.end(), cut.bytes.begin(), cut.bytes.begin() + at);
    reads.push_back(first);
    Read rest{kv::chart::LinkReader::stampOf(readMs, emptyMs, readMs - emptyMs),
              {cut.bytes.begin() + at, cut.bytes.end()}};
    std::size_t next = k + 1;
    for (; next < bursts.size() && bursts[next].ms <= readMs; ++next) {
        // The host finds nothing to drain.
        reads.push_back({bursts[next].ms, {}, late.network});
        rest.bytes.insert(rest.bytes.end(), bursts[next].bytes.begin(), bursts[next].bytes.end());
    }
    reads.push_back(rest);
    const std::vector<Read> after = promptly({bursts.begin() + next, bursts.end()});
    reads.insert(reads.end(), after.begin(), after.end());
    return reads;
}

} // namespace

std::vector<LinePlace> textLines(std::uint32_t seed, bool idle)
{
    return cleanStreamOf(seed, idle).lines;
}

std::vector<std::size_t> reportRecords(std::uint32_t seed, bool idle)
{
    std::vector<std::size_t> records;
    for (const Report &r : cleanStreamOf(seed, idle).reports)
        records.push_back(static_cast<std::size_t>(r.ms / kRecordMs));
    return records;
}

std::vector<ReportPlace> reportPlaces(std::uint32_t seed, bool idle)
{
    const Clean &clean = cleanStreamOf(seed, idle);
    std::vector<ReportPlace> places;
    for (const Report &r : clean.reports) {
        const std::size_t record = static_cast<std::size_t>(r.ms / kRecordMs);
        const std::vector<std::uint8_t> &bytes = clean.bursts[record].bytes;
        const std::uint8_t report[] = {std::uint8_t(r.key), std::uint8_t(r.raw & 0xFF),
                                       std::uint8_t(r.raw >> 8)};
        const auto at = std::search(bytes.begin(), bytes.end(), report, report + 3);
        places.push_back({record, static_cast<std::size_t>(at - bytes.begin())});
    }
    return places;
}

namespace
{

// The clean stream of `seed` decoded as `late` reads it; during a test
// the program asked for each list the stream holds.
const Clean &decodeLate(Run &run, std::uint32_t seed, bool idle, const LateRead &late)
{
    const Clean &clean = cleanStreamOf(seed, idle);
    run.sink.idle = idle;
    run.sink.listsAsked = idle ? 0 : clean.listsAnswered;
    decode(run, readLate(clean.bursts, late));
    return clean;
}

} // namespace

std::string splitReportDifferential(std::uint32_t seed, bool idle, const LateRead &late)
{
    Run run;
    const Clean &clean = decodeLate(run, seed, idle, late);
    return judgeAgainstClean(clean, run, {});
}

std::string lateReadDifferential(std::uint32_t seed, bool idle, const LateRead &late)
{
    Run run;
    const Clean &clean = decodeLate(run, seed, idle, late);
    const RxShared &rx = run.decoder.shared;
    if (rx.noise_first_ms >= 0)
        return "a sign of noise at " + std::to_string(rx.noise_first_ms) + " ms";
    if (rx.count_k > 0 || rx.frames_cut > 0)
        return "K " + std::to_string(rx.count_k) + ", frames cut " + std::to_string(rx.frames_cut);
    if (!run.sink.unlisted.empty())
        return text("a data frame of a key the list lacks taken", run.sink.unlisted[0].ms,
                    run.sink.unlisted[0].what);
    const std::vector<Event> &got = run.sink.events;
    const std::int64_t lateness = late.lateMs + (late.withRecordBefore ? kRecordMs : 0);
    for (std::size_t i = 0; i < clean.events.size(); ++i) {
        const Event &sent = clean.events[i];
        const std::string at = " sent at " + std::to_string(sent.ms) + " ms";
        if (i == got.size())
            return sent.what + at + " lost";
        if (got[i].what != sent.what)
            return sent.what + at + " lost, " + got[i].what + " taken";
        // A byte's moment is when the reader took it.
        if (got[i].ms < sent.ms || got[i].ms > sent.ms + lateness)
            return sent.what + at + " taken at " + std::to_string(got[i].ms) + " ms";
    }
    if (got.size() > clean.events.size())
        return got[clean.events.size()].what + " taken, never sent";
    return {};
}

} // namespace kv::devicelink::test
