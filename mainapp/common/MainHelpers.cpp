/*
 * Copies settings into the running program: the configured load cell scale becomes the factor of
 * the chart channel coded 73, and each grid column's print flag is read from the store, printed by
 * default for a fixed set of columns.
 */
#include "MainHelpers.h"

#include "App.h"
#include "NumberText.h"

#include "chartcontrol/KVView38.h"

#include <algorithm>

namespace kv::common
{

void SetLoadCellScale(App &app)
{
    if (!app.chart)
        return;
    const std::int16_t row = app.chart->FindGch(73);
    // Only a non-negative row is set; an lcell_scale of 131072 gives a factor of 2.0.
    if (row >= 0)
        app.chart->setGch(row, kv::chart::chfactor, app.cfg.lcell_scale / 65536.0f);
}

void LoadPrintColumns(App &app)
{
    static constexpr int kPrinted[] = {1, 3, 4, 10, 15, 16, 18, 23};
    for (int col = 0; col < static_cast<int>(app.cfg.print_columns.size()); ++col) {
        const bool printed =
            std::find(std::begin(kPrinted), std::end(kPrinted), col) != std::end(kPrinted);
        // The index is two digits, zero-padded, so column 7 reads print_column_07.
        const QString key = QStringLiteral("print_column_%1").arg(col, 2, 10, QChar(u'0'));
        app.cfg.print_columns[col] = readInteger(app.store.read(
            kAppSettings, QStringLiteral("print"), key, printed ? QStringLiteral("1") : "0"));
    }
}

} // namespace kv::common
