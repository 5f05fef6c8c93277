// What a committed property does to its test: the cells of the test's grid
// row it writes and the chart items of the selected test it sets.
#pragma once

#include "mainapp/analysis/TestGrid.h"

#include <QString>

#include <functional>

namespace kv::common
{
class App;
}

namespace kv::testgrid
{

// Applies `text` typed into property `column` of grid row `row` (the
// chart's selected test); true when power and torque must be recalculated.
// `histogramRatio` writes the histogram's ratio into column 13 (a ratio of
// 0 asks for it).
bool ApplyProperty(kv::common::App &app, kv::analysis::TestGrid &grid, int row, int column,
                   const QString &text, const std::function<void()> &histogramRatio);

using kv::analysis::MarcarModificado;

} // namespace kv::testgrid
