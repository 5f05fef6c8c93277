// Work of one repaint shared out over a few threads kept for the chart.
#pragma once

#include <functional>

namespace kv::chart
{

// Threads the work is shared over, the caller's included.
int ChartThreads();

// Runs task(0) .. task(count - 1), each once, on the chart's threads and
// the calling one; returns when all have run. Tasks are taken in order by
// whichever thread is free.
void RunOnChartThreads(int count, const std::function<void(int)> &task);

} // namespace kv::chart
