// The "Average" test: the chosen tests brought onto one engine-speed axis
// (one bin per unit of mean roller speed, at most as many bins as the last
// chosen test has samples) and averaged bin by bin, sample and hold.
#pragma once

#include "mainapp/analysis/TestFile.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kv::postrun
{

struct AverageTest {
    kv::analysis::TestRow row; // the test's grid row
    int preCount = 0, count = 0;
    std::vector<float> roller; // channel index 0
    // Each row's value of the channels to average, by code; a code the test
    // lacks is absent.
    std::map<int, std::vector<float>> channels;
};

struct AverageAxis {
    float n = 0;  // tests averaged
    double R = 0; // mean ratio
    double vmin = 0, vmax = 0;
    int N = 0;     // samples of the new test
    float s = 1;   // bins per roller-speed unit
    int start = 0; // roller speed of bin 0
    // Means of the set-up columns, as the new test's row takes them.
    float diameter = 0, inertia = 0, displacement = 0, eqInertia = 0, temperature = 0, humidity = 0,
          pressure = 0, teeth = 0;
};

// A test's ratio: the leading number of grid column 13, 1 when 0.
float testRatio(const kv::analysis::TestRow &row);

// The common axis of the tests, from their finite roller speeds; nothing
// (with `error` set) when no test is given, none reaches a speed above 0 or
// the mean ratio is not positive.
std::optional<AverageAxis> averageAxis(const std::vector<AverageTest> &tests, QString *error);

// The new test's N samples of channel `code`: each bin the mean over the
// tests with a sample in it. A bin no test reaches has no value for power and
// torque (NaN), holds its neighbour's engine speed and stays 0 otherwise.
// Power and torque take each test's correction factor; with torque mode on,
// torque is scaled by R / r.
std::vector<float> averageChannel(const std::vector<AverageTest> &tests, const AverageAxis &axis,
                                  int code, int torque_mode);

// The roller speed that sample j of the new test stands for.
inline double averageRoller(const AverageAxis &a, int j)
{
    return double(j) / a.s + a.start;
}

// The new test's N roller speeds: averageRoller's where the tests' ratios
// agree; otherwise each bin the mean of the tests' own roller speeds there
// (a bin none reaches holds its neighbour's), so they stay within theirs.
std::vector<float> averageRollerSpeeds(const std::vector<AverageTest> &tests,
                                       const AverageAxis &axis);

// Writes the means into the new test's row (columns 7, 8, 14, 16, 17, 26,
// 27 and 29).
void writeAverageRow(const AverageAxis &a, kv::analysis::TestRow &row);

} // namespace kv::postrun
