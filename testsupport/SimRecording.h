// Streams recorded from the bench simulator: what the controller sent in
// each 20 ms of its time, for feeding the decoder with arrival times.
#pragma once

#include "BenchSim.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kv::test
{

struct SimChunk {
    std::int64_t ms; // controller time at the end of the chunk
    std::vector<std::uint8_t> bytes;
    double rollerRpm; // the bench model's roller speed then
};

struct SimRecording {
    // The first chunks answer the handshake's commands; the run follows.
    static constexpr std::size_t kHandshakeChunks = 4;
    std::vector<SimChunk> chunks;
    int teeth = 0;
    int prescaler = 0;
    // Bytes of the run.
    std::size_t runSize() const
    {
        std::size_t n = 0;
        for (std::size_t i = kHandshakeChunks; i < chunks.size(); ++i)
            n += chunks[i].bytes.size();
        return n;
    }
};

// The simulator is asked for its identity, channels and parameter frame,
// then streams `ms` of a full-throttle run up to `engineRpm`.
inline SimRecording recordRun(int model, int firmware, int ms, double engineRpm = 9000)
{
    kv::benchsim::Config config;
    config.model = model;
    config.firmware = firmware;
    config.switches.idleChatter = false;
    kv::benchsim::normalize(config);
    kv::benchsim::BenchSim sim(config);
    SimRecording rec;
    const auto take = [&] {
        sim.step(kv::benchsim::BenchSim::kTickMs);
        rec.chunks.push_back({sim.timeMs(), sim.takeOutput(), sim.model().rollerRpm()});
    };
    for (const char *command : {"S", "C", "V", "&"}) {
        sim.receive(command);
        take();
    }
    sim.receive("R");
    sim.startInertialRun(engineRpm);
    for (int t = 0; t < ms; t += kv::benchsim::BenchSim::kTickMs)
        take();
    rec.teeth = sim.teeth();
    rec.prescaler = sim.prescaler();
    return rec;
}

} // namespace kv::test
