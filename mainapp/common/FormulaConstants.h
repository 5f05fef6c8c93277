// The formula constants K0..K14 as the configuration dialog stores them:
// value and description per constant in section "constants".
#pragma once

#include <QString>

#include <array>

namespace kv::common
{

class App;

struct ConstantRow {
    QString value; // the text in the grid's value cell
    QString description;
};

// Takes the rows at OK: a constant whose value changed goes to the chart and
// is written with its description. While a configuration file is exported,
// every constant and description is written into the file, and the changed
// ones also reach the store.
void SaveConstants(App &app, const std::array<ConstantRow, 15> &rows);

} // namespace kv::common
