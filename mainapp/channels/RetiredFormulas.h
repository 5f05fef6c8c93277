// Formulas of calculated rows that the bundled channel table no longer
// ships. An exit writes every calculated row's formula to the settings
// store, so a store written before a bundled formula changed still holds
// the old one, though the operator never chose it.
#pragma once

#include <QString>

namespace kv::channels
{

// True when `formula`, `unit` and `maximum` are exactly what the program
// once shipped for the row of `code`.
bool isRetiredFormula(int code, const QString &formula, const QString &unit, float maximum);

} // namespace kv::channels
