// The sample arithmetic of the edits of a recorded test, in single
// precision, over plain sample arrays. Samples 0 to 49 are the pre-trigger
// samples; the run proper starts at sample 50.
#pragma once

#include <vector>

namespace kv::postrun
{

constexpr int kRunStart = 50;

// Replaces isolated spikes from sample 50 to last - 2 by the last accepted
// value: a sample is accepted strictly between held / 1.6 and held / 0.6,
// or after three replaced in a row. A sample that is not a number stays.
void filterGlitches(std::vector<float> &x, int last);

// First-order low pass of size n from sample 3 on; a sample that is not a
// number stays, and the recurrence goes on from the number before it.
void lowPass(std::vector<float> &x, int n);

// Engine speed from the roller: roller x ratio (x 1.609 more in miles).
// Only the first n samples; returns the largest value written (0 for none).
float engineFromRoller(const std::vector<float> &roller, std::vector<float> &engine, int n,
                       float ratio, bool miles);

// Slip in percent of engine over roller x k after sample 50 where the
// roller turns; shifted down by the smallest value when `shift`.
std::vector<float> slipCurve(const std::vector<float> &roller, const std::vector<float> &engine,
                             double k, bool shift);

// Lambda correction in percent of the smoothed input (length f) against
// the target, from sample 49 on, into `lambda`.
void lambdaCurve(const std::vector<float> &input, std::vector<float> &lambda, float target, int f);

} // namespace kv::postrun
