#include "Averaging.h"

#include "chartcontrol/model/ChartTypes.h"
#include "mainapp/common/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::postrun
{

using kv::common::readSingle;

namespace
{

// The set-up columns averaged, and where each mean goes.
struct MeanColumn {
    int col;
    float AverageAxis::*mean;
};
const MeanColumn kMeans[] = {
    {26, &AverageAxis::diameter}, {29, &AverageAxis::inertia},     {7, &AverageAxis::displacement},
    {8, &AverageAxis::eqInertia}, {14, &AverageAxis::temperature}, {16, &AverageAxis::humidity},
    {17, &AverageAxis::pressure}, {27, &AverageAxis::teeth},
};

int roundEven(double v)
{
    return kv::common::toLong(v);
}

} // namespace

float testRatio(const kv::analysis::TestRow &row)
{
    const float r = readSingle(row.value(13));
    return r == 0 ? 1.0f : r;
}

std::optional<AverageAxis> averageAxis(const std::vector<AverageTest> &tests, QString *error)
{
    AverageAxis a;
    double ratioSum = 0;
    int cap = 50;
    for (const AverageTest &t : tests) {
        a.n += 1;
        const float r = testRatio(t.row);
        ratioSum += r;
        for (const MeanColumn &m : kMeans)
            a.*m.mean += readSingle(t.row.value(m.col));
        cap = t.count > 50 ? t.count : 50;
        const int end = std::min<int>(t.count, int(t.roller.size()));
        for (int j = std::max(t.preCount, 0); j < end; ++j) {
            const double v = t.roller[size_t(j)] * r;
            // Only speeds that are numbers make the axis.
            if (!std::isfinite(v))
                continue;
            if (v > a.vmax)
                a.vmax = v;
            if (a.vmin == 0 || (v > 0 && v < a.vmin))
                a.vmin = v;
        }
    }
    if (a.n == 0) {
        if (error)
            *error = QStringLiteral("No test to average.");
        return std::nullopt;
    }
    if (!(a.vmax > 0)) {
        if (error)
            *error = QStringLiteral("No test reaches a roller speed above 0: nothing to average.");
        return std::nullopt;
    }
    a.R = ratioSum / a.n;
    if (!(a.R > 0)) {
        if (error)
            *error = QStringLiteral("The tests' mean ratio is not positive: nothing to average.");
        return std::nullopt;
    }
    for (const MeanColumn &m : kMeans)
        a.*m.mean /= a.n;
    a.vmax = std::min(a.vmax, 100000.0);
    a.N = roundEven((a.vmax - a.vmin) / a.R);
    if (a.N < 100)
        a.N = 100;
    if (cap < a.N) {
        a.s = float(cap) / float(a.N);
        a.N = cap;
    }
    a.start = roundEven(a.vmin / a.R);
    return a;
}

namespace
{

// Adds test `t`'s samples, `value` of each, to the bins its engine speeds
// reach, sample and hold; `samples` is how many it holds. Rows whose value
// or speed is not a number, and the row after them, fill their bins with
// nothing.
template <typename Value>
void addToBins(const AverageTest &t, const AverageAxis &a, int samples, Value value,
               std::vector<double> &sum, std::vector<int> &counted)
{
    const int bins = int(sum.size());
    const float r = testRatio(t.row);
    int i = 0;
    bool afterGap = false; // the row before held no value
    const int end = std::min({t.count, int(t.roller.size()), samples});
    for (int j = std::max(t.preCount, 0); j < end && i < bins; ++j) {
        const double v = t.roller[size_t(j)] * r;
        const double x = value(j);
        if (!(v > 0 && v < a.vmax)) {
            afterGap = afterGap || !std::isfinite(v) || !std::isfinite(x);
            continue;
        }
        const double p = (v / a.R - a.start) * a.s;
        if (i == 0)
            i = std::max(roundEven(p), 0);
        // A stretch of rows without a value reaches up to the next row with
        // one: the bins it crosses take nothing from this test.
        const bool measured = std::isfinite(x) && !afterGap;
        afterGap = !std::isfinite(x);
        while (p > i && i < bins) {
            if (measured) {
                sum[size_t(i)] += x;
                ++counted[size_t(i)];
            }
            ++i;
        }
    }
}

bool ratiosAgree(const std::vector<AverageTest> &tests)
{
    return std::all_of(tests.begin(), tests.end(), [&](const AverageTest &t) {
        return testRatio(t.row) == testRatio(tests.front().row);
    });
}

// Each bin's mean over the tests with a value in it; a bin none reaches
// holds its neighbour's mean, the first bins the first mean.
std::vector<float> heldMeans(const std::vector<double> &sum, const std::vector<int> &counted,
                             int bins)
{
    std::vector<float> out(static_cast<size_t>(bins));
    const auto reached =
        std::find_if(counted.begin(), counted.begin() + bins, [](int c) { return c > 0; });
    const auto firstReached = size_t(reached - counted.begin());
    float held = firstReached < size_t(bins) ? float(sum[firstReached] / counted[firstReached]) : 0;
    for (int j = 0; j < bins; ++j) {
        if (counted[size_t(j)] > 0)
            held = float(sum[size_t(j)] / counted[size_t(j)]);
        out[size_t(j)] = held;
    }
    return out;
}

} // namespace

std::vector<float> averageChannel(const std::vector<AverageTest> &tests, const AverageAxis &a,
                                  int code, int torque_mode)
{
    std::vector<double> sum(size_t(a.N) + 3, 0.0);
    std::vector<int> counted(sum.size(), 0); // tests with a sample in each bin
    for (const AverageTest &t : tests) {
        const auto found = t.channels.find(code);
        if (found == t.channels.end())
            continue;
        const std::vector<float> &data = found->second;
        const float f = code == 50 || code == 51 ? readSingle(t.row.value(19)) : 1.0f;
        const float r = testRatio(t.row);
        addToBins(
            t, a, int(data.size()),
            [&](int j) {
                double x = data[size_t(j)] * f;
                if (code == 51 && torque_mode != 0)
                    x = x / r * a.R;
                return x;
            },
            sum, counted);
    }
    // The engine speed runs on through bins no test reaches, as the roller
    // speed does; power and torque have no value there.
    if (code == kv::chart::CH_ENGINE)
        return heldMeans(sum, counted, a.N);
    const bool figure = code == kv::chart::CH_POWER || code == kv::chart::CH_TORQUE;
    const float empty = figure ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
    std::vector<float> out(size_t(a.N), empty);
    for (int j = 0; j < a.N; ++j)
        if (counted[size_t(j)] > 0)
            out[size_t(j)] = float(sum[size_t(j)] / counted[size_t(j)]);
    return out;
}

std::vector<float> averageRollerSpeeds(const std::vector<AverageTest> &tests, const AverageAxis &a)
{
    std::vector<float> out(size_t(a.N));
    if (ratiosAgree(tests)) {
        for (int j = 0; j < a.N; ++j)
            out[size_t(j)] = float(averageRoller(a, j));
        return out;
    }
    std::vector<double> sum(size_t(a.N) + 3, 0.0);
    std::vector<int> counted(sum.size(), 0);
    for (const AverageTest &t : tests)
        addToBins(
            t, a, int(t.roller.size()), [&](int j) { return double(t.roller[size_t(j)]); }, sum,
            counted);
    return heldMeans(sum, counted, a.N);
}

void writeAverageRow(const AverageAxis &a, kv::analysis::TestRow &row)
{
    for (const MeanColumn &m : kMeans)
        row[m.col] = kv::common::paddedSingle(a.*m.mean);
    row[27] = kv::common::plainInt(kv::common::toInteger(std::trunc(a.teeth)));
}

} // namespace kv::postrun
