// Random bytes spliced into a controller's clean stream: outside the span
// the decoder tells, what it takes is what the clean stream carries. The
// clean stream read late, or split by a network, loses nothing.
#include "DecoderDifferential.h"

#include <gtest/gtest.h>

#include <random>

namespace kv::devicelink::test
{
namespace
{

// The cases found before stand in the decoder's table; here 10,000 splices
// of random bytes. A report's check byte passes noise one time in 256: in
// one splice of these, noise forms a report whose check passes and whose
// value its key can hold, which is taken. Every other splice changes
// nothing outside the span the decoder tells.
TEST(DecoderDifferential, NoiseChangesNothingOutsideTheSpanItIsToldIn)
{
    constexpr std::uint32_t kSeeds = 10000;
    const std::vector<std::uint32_t> known = {7587};
    std::vector<std::uint32_t> failed;
    std::string all;
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        const std::string why = decoderDifferential(seed % 64, seed + 1);
        if (why.empty())
            continue;
        failed.push_back(seed);
        all += "seed " + std::to_string(seed) + ": " + why + "\n";
    }
    EXPECT_EQ(failed, known) << all;
}

// The shapes of noise that broke earlier decoders, spliced into every clean stream: a
// lone frame start, a stray byte before a report, a 0 after an item's key,
// a byte no frame starts with, start-button bytes amid noise, a burst.
TEST(DecoderDifferential, TheShapesOfNoiseFoundBeforeChangeNothingOutsideTheirSpan)
{
    std::vector<std::uint8_t> burst(300);
    for (std::size_t i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<std::uint8_t>(i * 37 + 11);
    const std::vector<std::vector<Splice>> shapes = {
        {{10, 0, {254}}},
        {{20, 9, {205}}},
        {{30, 10, {0}}},
        {{12, 0, {7}}},
        {{33, 0, {35, 35, 99, 35}}},
        {{25, 4, burst}},
        {{5, 1, burst}, {40, 2, {254}}, {50, 6, {1}}},
    };
    for (std::uint32_t seed = 0; seed < 64; ++seed)
        for (std::size_t s = 0; s < shapes.size(); ++s)
            EXPECT_EQ(decoderDifferential(seed, shapes[s]), "")
                << "seed " << seed << ", shape " << s;
}

// Trials that went wrong: how many, and the first few.
struct Failures {
    int count = 0;
    std::string first;
    void add(const std::string &trial, const std::string &why)
    {
        if (why.empty())
            return;
        if (++count <= 10)
            first += trial + ": " + why + "\n";
    }
};

// The link's reader goes unscheduled for up to its held threshold anywhere
// in a record: what it then reads it stamps exactly, up to 100 ms late, in
// a stream during a test and in an idle one with text lines.
TEST(DecoderDifferential, AReaderLateByUpToItsHeldThresholdLosesNothing)
{
    std::mt19937 random(105);
    Failures failed;
    for (std::uint32_t trial = 0; trial < 2000; ++trial) {
        const LateRead late{random(), random(), static_cast<std::int64_t>(random() % 101)};
        const bool idle = trial % 2 == 1;
        failed.add("trial " + std::to_string(trial) + (idle ? " (idle), " : ", ") +
                       std::to_string(late.lateMs) + " ms late",
                   lateReadDifferential(trial % 64, idle, late));
    }
    EXPECT_EQ(failed.count, 0) << failed.first;
}

// A network delivers a text line in two parts, up to 0.2 s apart, wherever
// it splits it: the line is whole, while a test records as when none runs.
TEST(DecoderDifferential, ATextLineSplitByANetworkIsWhole)
{
    Failures failed;
    for (const bool idle : {true, false})
        for (std::uint32_t seed = 0; seed < 64; ++seed)
            for (const LinePlace &line : textLines(seed, idle))
                for (std::size_t cut = 1; cut < line.length; ++cut)
                    for (const std::int64_t ms : {60, 200})
                        failed.add("seed " + std::to_string(seed) + (idle ? " (idle)" : "") +
                                       ", byte " + std::to_string(cut) + ", " +
                                       std::to_string(ms) + " ms apart",
                                   lateReadDifferential(seed, idle,
                                                        {line.record, line.at + cut, ms, true}));
    EXPECT_EQ(failed.count, 0) << failed.first;
}

// The reader takes a checked report, or a report and the first bytes of
// the next record, and then goes unscheduled for 0.5 to 2 s while the
// controller streams on: the bytes wait in the system's buffer, so the
// port is never seen empty meanwhile. Nothing is taken that the controller
// did not send, and nothing it sent is lost.
TEST(DecoderDifferential, AReaderHeldHalfASecondToTwoSecondsLosesNothing)
{
    Failures failed;
    const auto trial = [&](std::uint32_t seed, bool idle, const LateRead &late) {
        failed.add("seed " + std::to_string(seed) + (idle ? " (idle)" : "") + ", record " +
                       std::to_string(late.record) + " byte " + std::to_string(late.at) + ", " +
                       std::to_string(late.lateMs) + " ms late" +
                       (late.withRecordBefore ? " with the record before" : ""),
                   lateReadDifferential(seed, idle, late));
    };
    for (const bool idle : {false, true})
        for (std::uint32_t seed = 0; seed < 64; ++seed)
            for (const std::size_t record : reportRecords(seed, idle))
                for (const std::size_t at : {1u, 2u})
                    for (const std::int64_t ms : {501, 2000})
                        trial(seed, idle, {record + 1, at, ms, false, true});
    std::mt19937 random(110);
    for (std::uint32_t trialNo = 0; trialNo < 1000; ++trialNo) {
        const LateRead late{random(), random(), 500 + static_cast<std::int64_t>(random() % 1501),
                            false, random() % 2 == 0};
        trial(trialNo % 64, trialNo % 2 == 1, late);
    }
    EXPECT_EQ(failed.count, 0) << failed.first;
}

// While a test records, a "%" or a "$" that noise puts where an item
// begins is no message of the controller's (its list holds neither): a
// sign of noise from that byte, whatever the bytes after it hold (a roller
// value holding 13 or 255 included), and outside the span told nothing is
// taken that the clean stream does not carry then.
TEST(DecoderDifferential, AStrayPercentOrDollarDuringARecordingIsTold)
{
    Failures failed;
    for (std::uint32_t seed = 0; seed < 8; ++seed)
        for (std::size_t record = 0; record < recordCount(seed); ++record)
            for (const std::size_t at : itemStarts(seed, record))
                for (const std::uint8_t stray : {std::uint8_t('%'), std::uint8_t('$')})
                    failed.add("seed " + std::to_string(seed) + ", record " +
                                   std::to_string(record) + " byte " + std::to_string(at) + ", " +
                                   char(stray),
                               toldDifferential(seed, {{record, at, {stray}}}));
    EXPECT_EQ(failed.count, 0) << failed.first;
}

// A "%" and then random bytes, wherever they fall in a recording: told.
TEST(DecoderDifferential, APercentAndRandomBytesDuringARecordingAreTold)
{
    std::mt19937 random(115);
    Failures failed;
    for (std::uint32_t trial = 0; trial < 3000; ++trial) {
        const std::uint32_t seed = trial % 64;
        const std::size_t record = random() % recordCount(seed);
        const std::vector<std::size_t> starts = itemStarts(seed, record);
        Splice s{record, starts[random() % starts.size()], {'%'}};
        s.bytes.resize(1 + random() % 12);
        for (std::size_t i = 1; i < s.bytes.size(); ++i)
            s.bytes[i] = static_cast<std::uint8_t>(random());
        failed.add("trial " + std::to_string(trial), toldDifferential(seed, {s}));
    }
    EXPECT_EQ(failed.count, 0) << failed.first;
}

// A network splits a checked report, its parts 51 ms to 0.5 s apart: it is
// no report. Lost, it is a sign of noise every time, and nothing is taken
// from its bytes; outside the span told nothing is lost or taken.
TEST(DecoderDifferential, AReportANetworkSplitIsToldWhenLostAndGivesNothing)
{
    Failures failed;
    for (const bool idle : {false, true})
        for (std::uint32_t seed = 0; seed < 64; ++seed)
            for (const ReportPlace &report : reportPlaces(seed, idle))
                for (std::size_t cut = 1; cut < 4; ++cut)
                    for (const std::int64_t ms : {51, 120, 300, 500})
                        failed.add("seed " + std::to_string(seed) + (idle ? " (idle)" : "") +
                                       ", record " + std::to_string(report.record) + ", byte " +
                                       std::to_string(cut) + ", " + std::to_string(ms) +
                                       " ms apart",
                                   splitReportDifferential(
                                       seed, idle, {report.record, report.at + cut, ms, true}));
    EXPECT_EQ(failed.count, 0) << failed.first;
}

} // namespace
} // namespace kv::devicelink::test
