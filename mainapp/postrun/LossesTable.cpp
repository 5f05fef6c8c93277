/*
 * Reads and writes the losses table of speed and loss pairs. Choice 0 works on the app settings
 * under the "losses" section, while choice n works on chart test n-1. SelectedTest selects that
 * test for its scope and restores the previous selection on exit, so callers keep their own
 * selection. Saving writes the chart's loss arrays unless a test is running. For choice 0 it also
 * rewrites the settings keys value1.. in order and removes the leftover keys.
 */
#include "LossesTable.h"

#include "chartcontrol/ChartTypes.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"

namespace kv::postrun
{

namespace
{

using kv::chart::kLossPoints;
using kv::common::kAppSettings;

const QString kSection = QStringLiteral("losses");

QString valueKey(int point)
{
    return QStringLiteral("value") + QString::number(point);
}

// Selects chart test `test` for the life of the object, then the test
// selected before.
class SelectedTest
{
public:
    // The previous selection is captured before the change so the destructor can restore it.
    SelectedTest(kv::chart::KVView38 &chart, int test) : chart_(chart), before_(chart.testsel())
    {
        chart_.setTestsel(std::int16_t(test));
    }
    ~SelectedTest() { chart_.setTestsel(before_); }
    SelectedTest(const SelectedTest &) = delete;
    SelectedTest &operator=(const SelectedTest &) = delete;

private:
    kv::chart::KVView38 &chart_;
    std::int16_t before_;
};

QString field(const QStringList &row, int i)
{
    return i < row.size() ? row[i] : QString();
}

} // namespace

QList<QStringList> LossesTableRows(kv::common::App &app, int choice)
{
    QList<QStringList> rows;
    if (choice == 0) {
        for (int i = 1; i <= kLossPoints; ++i) {
            // Keys run value1, value2, ..., and reading stops at the first empty one.
            const QString text = app.settings.GetSettingEx(kAppSettings, kSection, valueKey(i), {});
            if (text.isEmpty())
                break;
            // Saved text ends with ',', so "1000,2.5," splits into "1000", "2.5" and an empty
            // third item.
            rows << text.split(QLatin1Char(','));
        }
        return rows;
    }
    kv::chart::KVView38 &chart = *app.chart;
    SelectedTest selected(chart, choice - 1);
    for (int i = 0; i < kLossPoints; ++i)
        rows << QStringList{kv::common::paddedSingle(chart.LossesRpmArray(std::int16_t(i))),
                            kv::common::paddedSingle(chart.LossesValueArray(std::int16_t(i)))};
    return rows;
}

void SaveLossesTable(LossesEnv &env, int choice, const QList<QStringList> &rows)
{
    kv::common::App &app = env.app;
    // While a test runs, the chart arrays and the grid mark are left alone; for choice 0 the
    // settings are still saved.
    const bool tables = !(env.test_running && env.test_running());
    kv::common::SettingsStore::Batch batch(app.store);
    kv::chart::KVView38 &chart = *app.chart;
    SelectedTest selected(chart, choice - 1);
    int n = 1;
    // Rows past kLossPoints are ignored.
    for (int j = 0; j < kLossPoints && j < rows.size(); ++j) {
        const QString speed = field(rows[j], 0), loss = field(rows[j], 1);
        // j picks the chart slot, so a skipped row leaves its slot's old values. n numbers the
        // saved keys without gaps: rows "", "2000" write chart slot 1 and key value1.
        if (speed.isEmpty())
            continue;
        if (tables) {
            chart.setLossesRpmArray(std::int16_t(j), kv::common::readSingle(speed));
            chart.setLossesValueArray(std::int16_t(j), kv::common::readSingle(loss));
        }
        if (choice == 0)
            app.settings.SaveSettingEx(kAppSettings, kSection, valueKey(n),
                                       speed + QLatin1Char(',') + loss + QLatin1Char(','));
        ++n;
    }
    if (choice == 0) {
        // Removes every key after the last one written, so a longer old table cannot reappear when
        // the list is read back.
        for (; n <= kLossPoints; ++n)
            app.store.remove(kAppSettings, kSection, valueKey(n));
    } else if (tables) {
        // Marks the grid row of the test as modified, only when the chart arrays were actually
        // written.
        kv::analysis::MarcarModificado(env.grid, choice);
    }
}

std::int16_t LossesMode(bool checked, std::int16_t losses_method)
{
    // A checked box gives 1. Otherwise a nonzero losses_method gives 2, and 0 gives 0.
    if (checked)
        return 1;
    return losses_method != 0 ? 2 : 0;
}

} // namespace kv::postrun
