// The decoder against itself: a controller's clean stream, and the same
// stream with random bytes spliced in at random places and lengths.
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
std::string decoderDifferential(std::uint32_t seed, std::uint32_t noiseSeed);

// The same with the noise given: each splice puts its bytes at `at` in the
// record `record` (both taken modulo what the stream holds).
struct Splice {
    std::size_t record;
    std::size_t at;
    std::vector<std::uint8_t> bytes;
};
std::string decoderDifferential(std::uint32_t seed, const std::vector<Splice> &splices);

} // namespace kv::devicelink::test
