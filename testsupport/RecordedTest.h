// A recorded test as a finished run leaves it, for tests and benchmarks of
// the test grid: a new chart test (index 0) with roller, engine, power and
// torque curves, and its grid row inserted as row 1.
#pragma once

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"

namespace kv::test
{

// Power peaks at `power` on sample 200, torque at 40 % of it on sample
// 150; the roller turns 10 rpm more each sample, the engine 25.
inline void AddRecordedTest(kv::chart::KVView38 &chart, kv::analysis::TestGrid &grid,
                            const QString &name, float power, bool engine = true, int samples = 300)
{
    using namespace kv::chart;
    chart.AddTest(samples);
    chart.setCount(samples);
    const std::int16_t roller = chart.AddCh(48, samples);
    const std::int16_t motor = engine ? chart.AddCh(49, samples) : std::int16_t(-1);
    const std::int16_t hp = chart.AddCh(50, samples), tq = chart.AddCh(51, samples);
    for (int i = 0; i < samples; ++i) {
        chart.setDataMatrix(i, roller, float(i * 10));
        if (motor >= 0)
            chart.setDataMatrix(i, motor, float(i * 25));
        chart.setDataMatrix(i, hp, power - 0.001f * float((i - 200) * (i - 200)));
        chart.setDataMatrix(i, tq, 0.4f * power - 0.001f * float((i - 150) * (i - 150)));
    }
    for (std::int16_t ch : {hp, tq}) {
        chart.setInfo(ch, chfactor, 1.0f);
        chart.setInfo(ch, chdecs, 1);
    }
    grid.insertTestRow();
    kv::analysis::TestRow row = kv::analysis::emptyTestRow();
    row[1] = name;
    row[13] = QStringLiteral("2.5");
    row[14] = QStringLiteral("25");
    row[16] = QStringLiteral("60");
    row[17] = QStringLiteral("1000");
    row[19] = QStringLiteral("1");
    row[20] = QStringLiteral("ISO 1585");
    row[26] = QStringLiteral(" 325");
    row[33] = QStringLiteral("Vehicle");
    row[36] = QStringLiteral("3.8.28.5");
    row[39] = QStringLiteral("KP:12|TI:0.5|Ratio:2.5|");
    row[43] = QStringLiteral("n");
    grid.setRowCells(1, row);
    // The cells a new test's row greys.
    for (int c : {0, 5, 6, 10, 11, 12, 25, 26, 27, 28, 31, 32, 34, 35, 36, 37, 38, 39, 42, 43})
        grid.setGrey(1, c, true);
}

} // namespace kv::test
