// What the histogram, manual scales and power ranges windows reach of the
// program: the chart control (through the app), the shared tool-window
// flag, the main window's two toolbar buttons and its test grid.
#pragma once

#include <functional>

class QAbstractButton;
class QTableWidget;

namespace kv::common
{
class App;
}

namespace kv::postrun
{

struct ToolEnv
{
    kv::common::App &app;
    bool &tool_window_open;
    QAbstractButton *cmdManual = nullptr;
    QAbstractButton *cmdRanges = nullptr;
    QTableWidget *grid = nullptr;
    std::function<void()> ActualizaGrid;
};

} // namespace kv::postrun
