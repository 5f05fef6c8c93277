// Bytes from the program into the bench simulator, in chunks of up to
// eight with a simulator tick between them.
#include "BenchSim.h"
#include "Config.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::benchsim;
    Config config;
    normalize(config);
    BenchSim sim(config);
    for (std::size_t at = 0; at < size; at += 8) {
        sim.receive(data + at, std::min<std::size_t>(8, size - at));
        sim.step(BenchSim::kTickMs);
        sim.takeOutput();
    }
    return 0;
}
