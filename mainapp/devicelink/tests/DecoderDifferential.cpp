// The clean streams with random bytes spliced in.
#include "DecoderDifferential.h"

#include "DecoderStreams.h"

#include <map>
#include <random>
#include <set>

namespace kv::devicelink::test
{
namespace
{

using namespace stream;

constexpr std::int64_t kBeforeSignMs = 100;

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

} // namespace

std::string stream::judgeAgainstClean(const Clean &clean, const Run &noisy,
                                      const std::set<std::int64_t> &noisyBursts)
{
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

std::string decoderDifferential(std::uint32_t seed, std::uint32_t noiseSeed, bool *told)
{
    return decoderDifferential(seed, randomSplices(noiseSeed), told);
}

std::string decoderDifferential(std::uint32_t seed, const std::vector<Splice> &splices, bool *told)
{
    const Clean &clean = cleanStreamOf(seed, false);
    Run noisy;
    noisy.sink.listsAsked = clean.listsAnswered;
    std::set<std::int64_t> noisyBursts;
    decode(noisy, promptly(withNoise(clean.bursts, splices, noisyBursts)));
    if (told != nullptr)
        *told = noisy.decoder.shared.noise_first_ms >= 0;
    return judgeAgainstClean(clean, noisy, noisyBursts);
}

std::string toldDifferential(std::uint32_t seed, const std::vector<Splice> &splices)
{
    const Clean &clean = cleanStreamOf(seed, false);
    Run noisy;
    noisy.sink.listsAsked = clean.listsAnswered;
    std::set<std::int64_t> noisyBursts;
    decode(noisy, promptly(withNoise(clean.bursts, splices, noisyBursts)));
    if (noisy.decoder.shared.noise_first_ms < 0)
        return "no sign of noise";
    // What the noise came with is judged as any other byte: told, it lies
    // in the span.
    return judgeAgainstClean(clean, noisy, {});
}

std::vector<std::size_t> itemStarts(std::uint32_t seed, std::size_t record)
{
    const Burst &b = cleanStreamOf(seed, false).bursts[record];
    // The data frames come first, three bytes each; then what else the
    // record holds, if anything.
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    for (; at < b.bytes.size() && b.bytes[at] < 128 && b.bytes[at] != '#' && b.bytes[at] != '%' &&
           b.bytes[at] != '$';
         at += 3)
        starts.push_back(at);
    starts.push_back(at);
    return starts;
}

std::size_t recordCount(std::uint32_t seed)
{
    return cleanStreamOf(seed, false).bursts.size() - 1;
}

} // namespace kv::devicelink::test
