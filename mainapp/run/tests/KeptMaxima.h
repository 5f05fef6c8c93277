// The maxima a recorded test shows in the grid (roller speed, roller rpm,
// engine rpm) and writes in its file's header, against its kept samples:
// those from the pre-count to the count.
#pragma once

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/mainwindow/Program.h"
#include "mainapp/mainwindow/frmMain.h"
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartTypes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>

namespace kv::run::test
{

// Grid columns 10, 11 and 12 of row `row`.
inline std::array<QString, 3> maxCells(const kv::analysis::TestGrid &grid, int row)
{
    return {grid.TextMatrix(row, 10), grid.TextMatrix(row, 11), grid.TextMatrix(row, 12)};
}

// The largest sample test `test` keeps of channel `code`.
inline float keptMaximum(kv::chart::KVView38 &chart, int test, std::int16_t code)
{
    chart.setTestsel(std::int16_t(test));
    const std::int16_t ch = chart.FindCh(code);
    EXPECT_GE(ch, 0) << "channel " << code;
    const int count = chart.Info(ch, kv::chart::chcount).toInt();
    float max = -std::numeric_limits<float>::infinity();
    for (int i = std::max(chart.Test(kv::chart::TD_PreCount).toInt(), 0); i < count; ++i)
        max = std::max(max, chart.DataMatrix(i, ch));
    return max;
}

// Row `test + 1` shows the maxima of test `test`'s kept samples.
inline void expectKeptMaxima(kv::chart::KVView38 &chart, const kv::analysis::TestGrid &grid,
                             int test)
{
    const auto cells = maxCells(grid, test + 1);
    EXPECT_FLOAT_EQ(float(kv::common::readNumber(cells[1])),
                    keptMaximum(chart, test, kv::chart::CH_ROLLER))
        << cells[1].toStdString();
    EXPECT_NEAR(kv::common::readNumber(cells[2]), keptMaximum(chart, test, kv::chart::CH_ENGINE),
                0.5)
        << cells[2].toStdString();
}

// The value of header line `key` of the test file at `path`.
inline QString headerValue(const QString &path, const QByteArray &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf("\n" + key + "=");
    if (at < 0)
        return {};
    const qsizetype from = at + key.size() + 2;
    return QString::fromLatin1(bytes.mid(from, bytes.indexOf('\r', from) - from)).trimmed();
}

// The recorded test 0 shows the maxima of its kept samples in the grid and
// its saved header; opened again from File › Open, the same.
inline void expectKeptMaximaThroughReopening(kv::mainwindow::Program &program)
{
    kv::chart::KVView38 &chart = *program.app.chart;
    const kv::analysis::TestGrid &grid = program.window->tests;
    expectKeptMaxima(chart, grid, 0);
    const auto cells = maxCells(grid, 1);
    const QString path = grid.TextMatrix(1, 34);
    const QByteArray speedKey =
        program.app.cfg.vehicle_dyno != 0
            ? "max_" + program.app.units.speed_label.toLower().toLatin1()
            : QByteArray("max_rpm");
    EXPECT_DOUBLE_EQ(kv::common::readNumber(headerValue(path, speedKey)),
                     kv::common::readNumber(cells[0]));
    EXPECT_DOUBLE_EQ(kv::common::readNumber(headerValue(path, "max_rpm_engine")),
                     kv::common::readNumber(cells[2]));

    const int before = chart.testcount();
    kv::mainwindow::test::OpenFromFileMenu(program, path);
    ASSERT_EQ(chart.testcount(), before + 1);
    ASSERT_EQ(grid.TextMatrix(1, 34), path);
    expectKeptMaxima(chart, grid, 0);
    EXPECT_EQ(maxCells(grid, 1), cells) << "reopened";
}

} // namespace kv::run::test
