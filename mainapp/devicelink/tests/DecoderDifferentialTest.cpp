// Random bytes spliced into a controller's clean stream: outside the span
// the decoder tells, what it takes is what the clean stream carries.
#include "DecoderDifferential.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace kv::devicelink::test
