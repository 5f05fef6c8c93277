/*
 * Reads the dialog's fifteen constant rows and compares each value, read as a single, with the
 * chart's constant. A change goes to the chart and is written with its description. Export mode
 * widens what is written.
 */
#include "FormulaConstants.h"

#include "App.h"
#include "NumberText.h"
#include "chartcontrol/KVView38.h"

namespace kv::common
{

void SaveConstants(App &app, const std::array<ConstantRow, 15> &rows)
{
    const QString section = QStringLiteral("constants");
    const bool exporting = app.settings.exporting();
    for (int i = 0; i < 15; ++i) {
        const float v = readSingle(rows[i].value);
        // Without a chart, changed stays false, so a row is written only while exporting.
        const bool changed = app.chart && app.chart->Constant(std::int16_t(i)) != v;
        if (changed)
            app.chart->setConstant(std::int16_t(i), v);
        const QString key = QString::number(i);
        const QString descKey = QStringLiteral("desc") + key;
        if (changed || exporting) {
            app.settings.SaveSettingEx(kAppSettings, section, key, paddedSingle(v));
            app.settings.SaveSettingEx(kAppSettings, section, descKey, rows[i].description);
        }
        if (changed && exporting) {
            app.store.write(kAppSettings, section, key, paddedSingle(v));
            app.store.write(kAppSettings, section, descKey, rows[i].description);
        }
    }
}

} // namespace kv::common
