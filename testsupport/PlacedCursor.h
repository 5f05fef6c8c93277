// The operator's cursor placed with the mouse: moves over the chart to the
// column of a sample of its current test, as a hand on the mouse would.
#pragma once

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/view/ChartScale.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace kv::test
{

// The chart moved over at `x` pixels from its left edge, twice (the first
// move over a chart only arms its cursor).
inline void MoveOverChart(kv::chart::KVView38 &chart, int x)
{
    for (const int at : {x - 1, x}) {
        const QPointF p(at, chart.height() / 2);
        QMouseEvent move(QEvent::MouseMove, p, chart.mapToGlobal(p), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(&chart, &move);
    }
}

// The mouse moved to the first column showing sample `sample` or a later
// one of the chart's current test; returns that column, -1 when none shows
// it.
inline int PlaceCursor(kv::chart::KVView38 &chart, std::int32_t sample)
{
    kv::chart::ChartTest *test = chart.model().loadedTest(chart.TestSelCUR());
    if (!test)
        return -1;
    MoveOverChart(chart, chart.width() / 2); // the chart drawn at its size
    for (int x = chart.ox() + 1; x < chart.width(); ++x) {
        int y = 0;
        std::int32_t at = 0;
        float xv = 0, yv = 0;
        chart.screenScale().CursorLookup(x, y, at, xv, yv, 0, test);
        if (at >= sample) {
            MoveOverChart(chart, x);
            return x;
        }
    }
    return -1;
}

} // namespace kv::test
