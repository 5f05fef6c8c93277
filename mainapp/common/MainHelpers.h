// Settings-side helpers of the main window: the load cell's scale and the
// print flags of the test-grid columns.
#pragma once

namespace kv::common
{

class App;

// The live load-cell channel (code 73) gets chfactor = lcell_scale / 65536.
void SetLoadCellScale(App &app);

// print/print_column_00..44, read directly from the store; by default
// columns 1, 3, 4, 10, 15, 16, 18 and 23 are printed.
void LoadPrintColumns(App &app);

} // namespace kv::common
