// The five-phase profile: its values, the ramp and throttle rates derived
// from them, and the parameters each phase sends, in order. Plain C++.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv::automation
{

struct SeqProfile {
    float seqStart = 3000, seqMax = 12000, seqEnd = 2000;
    std::array<float, 5> seqTime{2, 10, 0, 2, 2};
    std::int16_t optStop = 1;
    float seqThrottle_full = 100, seqThrottle_off = 0;
    float seqOPR_time = 2, seqCLR_time = 2;
    // Ramp rates of phases 1 and 3, rpm per second.
    std::array<float, 2> seq_rate{900, -5000};
};

// seq_rate from the speeds and times.
void SeqCalcRamps(SeqProfile &p);
// The first of seq_rate that the ramp rate's key does not hold as it is
// (0 or 1); -1 when it holds both.
int SeqRampBeyondItsKey(const SeqProfile &p);
// The throttle's opening or closing rate for a travel time.
float SeqThrottleRate(const SeqProfile &p, float time);

// The parameters (key, value) phase 0..5 sends, in order. Phase 5 sends the
// relays (211 = 0) only when `optStop` is set; the caller stops the timer
// between its throttle and its relays.
std::vector<std::pair<int, float>> SeqPhaseParams(const SeqProfile &p, int phase);

constexpr int kSeqPhases = 6;
// Status texts of the phases.
const char *SeqPhaseStatus(int phase);

} // namespace kv::automation
