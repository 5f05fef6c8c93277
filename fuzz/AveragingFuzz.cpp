// The "Average" of two tests read from the same test file: their common
// axis, every channel they hold averaged on it, and the new test's row.
#include "FuzzFiles.h"
#include "FuzzTests.h"

#include "mainapp/postrun/Averaging.h"
#include "mainapp/postrun/ChartSamples.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

// The chart code whose channel supplies the roller samples. Every code from 49 to 255 is looked up
// as a channel to average.
constexpr std::int16_t kRollerCode = 48;

// Builds one test's input to the average by selecting test `test` on the chart and then reading
// it. Its grid row is test + 1, so test 0 reads row 1.
kv::postrun::AverageTest averageInput(kv::fuzz::LoadedTests &tests, int test)
{
    kv::chart::KVView38 &chart = tests.chart;
    chart.setTestsel(static_cast<std::int16_t>(test));
    kv::postrun::AverageTest t;
    t.row = tests.grid.rowCells(test + 1);
    t.preCount = chart.Test(kv::chart::TD_PreCount).toInt();
    t.count = chart.count();
    const int roller = chart.FindCh(kRollerCode);
    // A negative FindCh result means no roller channel, and channel 0's samples stand in for it.
    t.roller = kv::postrun::channelSamples(chart, roller >= 0 ? roller : 0, t.count);
    for (int code = kRollerCode + 1; code < 256; ++code) {
        const int k = chart.FindCh(static_cast<std::int16_t>(code));
        // Only codes the chart holds enter `channels`, keyed by their code.
        if (k >= 0)
            t.channels[code] = kv::postrun::channelSamples(chart, k, t.count);
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kv::postrun;
    static kv::fuzz::LoadedTests tests;
    const QString path = kv::fuzz::writeInput(QStringLiteral("input.kv1"), data, size);
    // Loading the same file twice gives tests 0 and 1, the two tests averaged below.
    if (tests.load(path) && tests.load(path)) {
        const std::vector<AverageTest> two{averageInput(tests, 0), averageInput(tests, 1)};
        QString error;
        // With no common axis, averageAxis returns nothing and no channel or row is written.
        if (const std::optional<AverageAxis> axis = averageAxis(two, &error)) {
            // Each code in the first test's map is averaged across both tests on the shared axis.
            for (const auto &channel : two.front().channels)
                averageChannel(two, *axis, channel.first, tests.app.cfg.torque_mode);
            kv::analysis::TestRow row = kv::analysis::emptyTestRow();
            writeAverageRow(*axis, row);
        }
    }
    // The tests are static across inputs, so clear runs on every path, failed loads included, to
    // empty the chart for the next input.
    tests.clear();
    return 0;
}
