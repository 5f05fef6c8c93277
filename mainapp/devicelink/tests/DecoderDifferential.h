// The decoder against itself: a controller's clean stream, and the same
// stream with random bytes spliced in at random places and lengths, or
// read late.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::devicelink::test
{

// Decodes the clean stream made from `seed` and the same stream with the
// noise `noiseSeed` spliced in. Empty when outside the span the decoder
// told (from 0.1 s before its first sign of noise to a second after its
// last) every data frame taken is one the clean stream carries at that
// moment, every report and start-button press of the clean stream is
// taken and no other press, nowhere is a frame of a channel the list lacks
// taken, nor a report or a parameter frame that the clean stream does not
// carry; otherwise what went wrong.
// `told`, where given, says whether the decoder told any sign of noise.
std::string decoderDifferential(std::uint32_t seed, std::uint32_t noiseSeed, bool *told = nullptr);

// The same with the noise given: each splice puts its bytes at `at` in the
// record `record` (both taken modulo what the stream holds).
struct Splice {
    std::size_t record;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
};
std::string decoderDifferential(std::uint32_t seed, const std::vector<Splice> &splices,
                                bool *told = nullptr);
// The same, where the noise is to show a sign: "no sign of noise" when it
// showed none, and the bytes it came with are judged as any others.
std::string toldDifferential(std::uint32_t seed, const std::vector<Splice> &splices);
// The records of the stream of `seed` during a test, and where in record
// `record` an item begins (the end of its data frames included).
std::size_t recordCount(std::uint32_t seed);
std::vector<std::size_t> itemStarts(std::uint32_t seed, std::size_t record);

// The clean stream of `seed` read late: from byte `at` of record `record`
// on (both taken modulo what the stream holds), its bytes come in one read
// `lateMs` after the record, with every record sent meanwhile, stamped as
// the link's reader stamps them. Either the reader went unscheduled after
// the bytes before (it last saw the port empty then), or a network held
// the bytes (the port was seen empty until they came).
struct LateRead {
    std::size_t record;
    std::size_t at;
    std::int64_t lateMs;
    bool network = false;
    // The reader, a record late already, took the record before in the
    // same read as the bytes before `at`.
    bool withRecordBefore = false;
};
// Empty when the decoder hands on every data frame, report, press, good
// parameter frame and text line of the clean stream, in order, each at a
// moment from its sending to its reading, nothing else, and tells no sign
// of noise; otherwise what went wrong. Text lines come among the records
// whether or not a test runs.
std::string lateReadDifferential(std::uint32_t seed, bool idle, const LateRead &late);

// Where the stream of `seed` holds a text line: its record, its first byte
// there and its length with its end.
struct LinePlace {
    std::size_t record;
    std::size_t at;
    std::size_t length;
};
std::vector<LinePlace> textLines(std::uint32_t seed, bool idle);
// The records of the stream of `seed` that end with a checked report.
std::vector<std::size_t> reportRecords(std::uint32_t seed, bool idle);
// Each checked report of the stream of `seed`: its record and its key's
// place there.
struct ReportPlace {
    std::size_t record;
    std::size_t at;
};
std::vector<ReportPlace> reportPlaces(std::uint32_t seed, bool idle);
// The clean stream of `seed` read late as `late` says, where the late read
// splits a checked report: empty when the report is taken or, lost, told as
// noise, and outside the span told nothing is taken that the clean stream
// does not carry then; otherwise what went wrong.
std::string splitReportDifferential(std::uint32_t seed, bool idle, const LateRead &late);

} // namespace kv::devicelink::test
