/*
 * Tells whether a calculated row's stored formula, unit and maximum are exactly one set the
 * program once shipped for that code, by searching a small fixed table.
 */
#include "RetiredFormulas.h"

#include <algorithm>
#include <array>

namespace kv::channels
{

namespace
{

struct Retired {
    int code;
    const char *formula;
    const char *unit;
    float maximum;
};

// "Corrected power" read the power in watts as horsepower.
constexpr std::array<Retired, 1> kRetired{{
    {0x74, "C2*F", "HP", 2000.0f},
}};

} // namespace

bool isRetiredFormula(int code, const QString &formula, const QString &unit, float maximum)
{
    return std::any_of(kRetired.begin(), kRetired.end(), [&](const Retired &r) {
        // All four values must match exactly; the maximum is compared with ==. A change by the
        // operator to any one of them makes the row no longer count as retired.
        return r.code == code && formula == QLatin1String(r.formula) &&
               unit == QLatin1String(r.unit) && maximum == r.maximum;
    });
}

} // namespace kv::channels
