// Port 1000: canned ELM327 answers, so the whole dialogue runs without an
// adapter. Its state lasts as long as the library, across connections.
#pragma once

#include "Pacer.h"

#include <cstdint>
#include <random>
#include <string>

namespace kv::obd
{

class ObdSimulation
{
public:
    // Writes the answer to `request` into `answer` (the dialogue's answer
    // buffer). The first request ever gets none; unknown AT commands leave
    // the buffer as it was. Waits go through `pacer`.
    void answer(const std::string &request, std::string &answer, vehicle::Pacer &pacer);

    int engineRamp() const { return ramp_; }

private:
    // 0 to 3: a pseudo-random integer 0..32767 divided by 10000.
    int noise();

    bool firstRequest_ = true;
    std::int16_t stopCountdown_ = 20;
    bool searching_ = false;
    std::int16_t ramp_ = 3640;
    std::minstd_rand rng_;
};

} // namespace kv::obd
