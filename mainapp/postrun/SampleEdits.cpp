#include "SampleEdits.h"

#include <algorithm>
#include <cmath>

namespace kv::postrun
{

void filterGlitches(std::vector<float> &x, int last)
{
    last = std::min(last, int(x.size()));
    if (last - 1 <= kRunStart)
        return;
    float held = x[kRunStart];
    int run = 0;
    for (int i = kRunStart; i < last - 1; ++i) {
        const float v = x[size_t(i)];
        // A sample that is not a number stays where it is and holds nothing.
        if (!std::isfinite(v))
            continue;
        const float high = v * 1.6f, low = v * 0.6f;
        if (!std::isfinite(held) || (high > held && low < held) || run > 2) {
            held = v;
            run = 0;
        } else {
            ++run;
        }
        x[size_t(i)] = held;
    }
}

void lowPass(std::vector<float> &x, int n)
{
    if (x.size() < 3)
        return;
    const float weight = float(n), divisor = float(n + 1);
    // A sample that is not a number stays where it is, out of the
    // recurrence; the next number starts it again when none came before.
    float previous = x[2];
    for (size_t i = 3; i < x.size(); ++i) {
        if (!std::isfinite(x[i]))
            continue;
        if (std::isfinite(previous))
            x[i] = (x[i] + weight * previous) / divisor;
        previous = x[i];
    }
}

float engineFromRoller(const std::vector<float> &roller, std::vector<float> &engine, int n,
                       float ratio, bool miles)
{
    n = std::min({n, int(roller.size()), int(engine.size())});
    float largest = 0;
    for (int i = 0; i < n; ++i) {
        float v = roller[size_t(i)] * ratio;
        if (miles)
            v *= 1.609f;
        engine[size_t(i)] = v;
        largest = std::max(largest, v);
    }
    return largest;
}

std::vector<float> slipCurve(const std::vector<float> &roller, const std::vector<float> &engine,
                             double k, bool shift)
{
    std::vector<float> slip(roller.size(), 0.0f);
    float m = 0;
    for (size_t i = 0; i < roller.size(); ++i) {
        const float r = roller[i];
        if (r > 1 && i > size_t(kRunStart)) {
            const float e = i < engine.size() ? engine[i] : 0.0f;
            const float s = float((double(e / r) / k - 1) * 100);
            slip[i] = s;
            if (m == 0 || s < m)
                m = s;
        } else if (i > 0) {
            slip[i - 1] = 0;
        }
    }
    if (shift && m > 0)
        for (float &s : slip)
            s -= m;
    return slip;
}

void lambdaCurve(const std::vector<float> &input, std::vector<float> &lambda, float target, int f)
{
    const size_t first = 49;
    if (lambda.size() <= first || target == 0)
        return;
    const auto in = [&input](size_t i) { return i < input.size() ? input[i] : 0.0f; };
    const float weight = float(f), divisor = float(f + 1);
    // A sample that is not a number stays where it is, out of the average;
    // the next number starts it again when none came before.
    float avg = in(first);
    for (size_t i = first; i < lambda.size(); ++i) {
        const float x = in(i);
        if (!std::isfinite(x)) {
            lambda[i] = x;
            continue;
        }
        avg = std::isfinite(avg) ? (x + weight * avg) / divisor : x;
        if (avg > 0)
            lambda[i] = (avg / target - 1) * 100;
        else
            lambda[i - 1] = 0;
    }
}

} // namespace kv::postrun
