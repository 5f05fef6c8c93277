/*
 * Derives the profile's ramp and throttle rates and lists, for each phase, the controller
 * parameters (key, value) to send, plus a status text per phase. The ramp rates reach the
 * controller only through phases 1 and 3, so SeqCalcRamps must run after any change to the speeds
 * or times. The throttle rate is computed fresh when phases 0 and 2 are built.
 */
#include "SequencerProfile.h"

#include "chartcontrol/link/ConfigKeyTable.h"
#include "chartcontrol/link/LinkTypes.h"

#include <cmath>

namespace kv::automation
{

using namespace kv::chart;

namespace
{

constexpr float kSteady = 1, kRamp = 2; // TestMode values
constexpr float kMaxThrottleRate = 50;

// Whole rpm per second, rounded down. With the defaults, 3000 to 12000 over 10 s gives 900 and
// 12000 to 2000 over 2 s gives -5000. A zero time gives 0 instead of dividing by zero.
float rampRate(float from, float to, float time)
{
    return time == 0 ? 0.0f : std::floor((to - from) / time);
}

} // namespace

void SeqCalcRamps(SeqProfile &p)
{
    p.seq_rate[0] = rampRate(p.seqStart, p.seqMax, p.seqTime[1]);
    p.seq_rate[1] = rampRate(p.seqMax, p.seqEnd, p.seqTime[3]);
}

int SeqRampBeyondItsKey(const SeqProfile &p)
{
    // Checks phase 1's rate before phase 3's, so index 0 wins when both fail.
    for (int i = 0; i < 2; ++i)
        if (!ParameterHolds(CTRL_RAMP_RATE, p.seq_rate[std::size_t(i)]))
            return i;
    return -1;
}

float SeqThrottleRate(const SeqProfile &p, float time)
{
    // A zero travel time means the fastest rate, the same cap as below.
    if (time == 0)
        return kMaxThrottleRate;
    // For example, full 100, off 0 and 2 s give 100 * 2.55 / 2 / 50 = 2.55. Short times are capped
    // at 50.
    const float rate = (p.seqThrottle_full - p.seqThrottle_off) * 2.55f / time / 50.0f;
    return rate > kMaxThrottleRate ? kMaxThrottleRate : rate;
}

std::vector<std::pair<int, float>> SeqPhaseParams(const SeqProfile &p, int phase)
{
    switch (phase) {
    case 0:
        return {{CTRL_THR1, p.seqThrottle_full},
                {CTRL_PID_REF, p.seqStart},
                {CTRL_MIN_RPM, p.seqEnd},
                {CTRL_MODE, kSteady},
                {CTRL_THR1_OPR, SeqThrottleRate(p, p.seqOPR_time)}};
    case 1:
        return {{CTRL_MAX_RPM, p.seqMax}, {CTRL_RAMP_RATE, p.seq_rate[0]}, {CTRL_MODE, kRamp}};
    case 2:
        return {{CTRL_PID_REF, p.seqMax},
                {CTRL_MODE, kSteady},
                {CTRL_THR1_CLR, SeqThrottleRate(p, p.seqCLR_time)},
                {CTRL_THR1, p.seqThrottle_off}};
    case 3:
        return {{CTRL_MIN_RPM, p.seqEnd},
                {CTRL_RAMP_RATE, p.seq_rate[1]},
                {CTRL_MODE, kRamp},
                {CTRL_THR1, p.seqThrottle_off}};
    case 4:
        return {{CTRL_PID_REF, p.seqEnd}, {CTRL_MODE, kSteady}, {CTRL_THR1, p.seqThrottle_off}};
    case 5:
        if (p.optStop != 0)
            return {{CTRL_THR1, p.seqThrottle_off}, {CTRL_RELAYS, 0}};
        return {{CTRL_THR1, p.seqThrottle_off}};
    default:
        return {};
    }
}

const char *SeqPhaseStatus(int phase)
{
    // One text per phase 0..5. The two ramps share "Ramp".
    static constexpr const char *kTexts[kSeqPhases] = {"Started", "Ramp", "Steady",
                                                       "Ramp",    "Idle", "Finish"};
    return phase >= 0 && phase < kSeqPhases ? kTexts[phase] : "";
}

} // namespace kv::automation
