/*
 * Carries the manual-scale and power-average settings between the chart control and the text of
 * the small windows' fields. The Apply functions take each field's leading number with readSingle,
 * set the chart, recolour the toolbar button when there is one, and redraw. The Texts functions
 * format the chart's current values for the fields, in the same order the Apply functions read
 * them.
 */
#include "ChartScales.h"

#include "ToolEnv.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/MainWindowHelpers.h"
#include "mainapp/common/NumberText.h"

namespace kv::postrun
{

namespace
{

using kv::common::readSingle;

// ScaleInfo items -1 .. -5, in the order of the fields.
std::int16_t scaleItem(int field)
{
    // Field 0 maps to item -1 and field 4 to item -5.
    return static_cast<std::int16_t>(-1 - field);
}

} // namespace

void ApplyScales(ToolEnv &env, bool manual, const ScaleTexts &fields)
{
    kv::chart::KVView38 &chart = *env.app.chart;
    // In automatic mode the field texts are ignored and the stored ranges are left as they were.
    chart.setAutoScale(manual ? 0 : 1);
    if (manual)
        for (int i = 0; i < kScaleFields; ++i)
            chart.setScaleInfo(scaleItem(i), readSingle(fields[i]));
    // The toolbar button may be absent, and then only the chart is updated.
    if (env.cmdManual)
        kv::common::UpdateManualButton(chart, env.cmdManual);
    chart.Refresh();
}

ScaleTexts ScaleFieldTexts(ToolEnv &env)
{
    ScaleTexts out;
    for (int i = 0; i < kScaleFields; ++i)
        out[i] = kv::common::FormatNum(env.app.chart->ScaleInfo(scaleItem(i)), kScaleDecimals[i]);
    return out;
}

void ApplyRanges(ToolEnv &env, int option, const RangeTexts &fields)
{
    kv::chart::KVView38 &chart = *env.app.chart;
    // With -1 the averaging mode is kept, but the four ranges below are still written.
    if (option >= 0)
        chart.setEnableAverageHP(static_cast<std::int16_t>(option));
    chart.setAvRPMini(readSingle(fields[0]));
    chart.setAvRPMend(readSingle(fields[1]));
    chart.setAvTimeIni(readSingle(fields[2]));
    chart.setAvTimeEnd(readSingle(fields[3]));
    if (env.cmdRanges)
        kv::common::UpdateAverageButton(chart, env.cmdRanges, env.grid);
    chart.Refresh();
    // Called after the redraw so that the grid is rebuilt from the ranges just stored. It is
    // skipped when no callback is set.
    if (env.ActualizaGrid)
        env.ActualizaGrid();
}

RangeTexts RangeFieldTexts(ToolEnv &env)
{
    const kv::chart::KVView38 &chart = *env.app.chart;
    using kv::common::plainSingle;
    return {plainSingle(chart.avRPMini()), plainSingle(chart.avRPMend()),
            plainSingle(chart.avTimeIni()), plainSingle(chart.avTimeEnd())};
}

} // namespace kv::postrun
