// Random bytes spliced into a controller's clean stream: outside the span
// the decoder tells, what it takes is what the clean stream carries.
#include "DecoderDifferential.h"

#include <gtest/gtest.h>

namespace kv::devicelink::test
{
namespace
{

// The cases stand in the decoder's table; here 10,000 splices of
// random bytes. Data frames carry no check, so a splice can still cut a
// clean stream into a report whose check passes by chance: a few in ten
// thousand, as the README says.
TEST(DecoderDifferential, NoiseChangesNothingOutsideTheSpanItIsToldIn)
{
    constexpr std::uint32_t kSeeds = 10000;
    std::vector<std::string> failed;
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        std::string why = decoderDifferential(seed % 64, seed + 1);
        if (!why.empty())
            failed.push_back("seed " + std::to_string(seed) + ": " + why);
    }
    std::string all;
    for (const std::string &f : failed)
        all += f + "\n";
    EXPECT_LE(failed.size(), kSeeds / 1000) << all;
}

} // namespace
} // namespace kv::devicelink::test
