// Moving channel settings from the table into tests, and small operations
// on the test list.
#include "ChannelKey.h"
#include "ChannelTable.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Colours.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"

namespace kv::channels
{

using namespace kv::chart;
using kv::common::runHook;

void ChannelTable::CopiarCanalTest(i16 code)
{
    // Runs first, even when the code is found in neither the table nor the test.
    runHook(hooks.ClearLiveValues);
    KVView38 &chart = *app.chart;
    // The code's row in the channel table (gch) and its position among the selected test's
    // channels (Info) must both exist, or nothing is copied.
    const i16 row = chart.FindGch(code);
    if (row < 0)
        return;
    const i16 idx = chart.FindCh(code);
    if (idx < 0)
        return;
    chart.setInfo(idx, chname, chart.gch(row, chname));
    chart.setInfo(idx, chunit, chart.gch(row, chunit));
    // The colour is chosen from the last test's index (testcount() - 1) and the table row, not
    // from the selected test's index.
    chart.setInfo(idx, chcolor, kv::common::TestChannelColor(app, chart.testcount() - 1, row));
    // These items are copied as they stand in the table row. The name and unit were copied just
    // above.
    for (const CHTYPE item :
         {chfreq, chmaxv, chuppb, chlowb, chminzv, chfilter, chcalculated, chformula})
        chart.setInfo(idx, item, chart.gch(row, item));
}

void ChannelTable::AddCalculatedChannels()
{
    KVView38 &chart = *app.chart;
    // Only codes the selected test lacks are added. Each one is then filled from its table row.
    const auto addMissing = [&](i16 code) {
        if (chart.FindCh(code) >= 0)
            return;
        chart.AddCh(code, 0);
        CopiarCanalTest(code);
    };
    addMissing(CH_POWER);
    addMissing(CH_TORQUE);
    // A row whose chcalculated has bit 0x20 set is added too: a value of 0x21 qualifies, 1 does
    // not.
    for (i16 r = 0; r < app.channels.ch_count; ++r)
        if (chart.gch(r, chcalculated).toInt() & 0x20)
            addMissing(static_cast<i16>(chart.gch(r, chkey).toInt()));
    // When AddStaticLosses returns 0, the loss points are not read from the settings.
    if (chart.AddStaticLosses() == 0)
        return;
    // Points 1..kLossPoints come from keys "value1", "value2", … of section "losses", each holding
    // "rpm,loss". They fill array slots i - 1. A missing key gives readSingle two empty tokens.
    for (i16 i = 1; i <= kLossPoints; ++i) {
        QString text = app.settings.GetSettingEx(kv::common::kAppSettings, QStringLiteral("losses"),
                                                 QStringLiteral("value") + QString::number(i), {});
        const QString rpm = kv::common::NextToken(text, QStringLiteral(","));
        const QString loss = kv::common::NextToken(text, QStringLiteral(","));
        chart.setLossesRpmArray(i - 1, kv::common::readSingle(rpm));
        chart.setLossesValueArray(i - 1, kv::common::readSingle(loss));
    }
}

void ChannelTable::UpdateSpecialChannels(QString &device_channels, i16 &calc_engine_rpm)
{
    KVView38 &chart = *app.chart;
    // Codes 48, 50, 51 and 53 are marked as hardware channels wherever the table has a row for
    // them.
    for (const int code : {48, 50, 51, 53}) {
        const i16 row = chart.FindGch(code);
        if (row >= 0)
            chart.setGch(row, chavailable, AVAIL_HW);
    }
    const QChar five = keyChar(53);
    // When code 53's key is missing, it is inserted before the first character (from index 1)
    // whose code exceeds 53. For example, keys for 48 and 60 get it at index 1, before 60. If no
    // later character exceeds 53, it is not inserted. Either way calc_engine_rpm becomes -1; it is
    // 0 only when the key was already there.
    if (!device_channels.contains(five)) {
        for (qsizetype i = 1; i < device_channels.size(); ++i) {
            if (keyCode(device_channels[i]) > 53) {
                device_channels.insert(i, five);
                break;
            }
        }
        calc_engine_rpm = -1;
    } else {
        calc_engine_rpm = 0;
    }
    for (i16 r = 0; r < app.channels.ch_count; ++r) {
        const int code = chart.gch(r, chkey).toInt();
        // Rows with bit 0x20 in chcalculated, and rows of preset 13 whose key is in
        // device_channels (after the insertion above), become hardware channels.
        if ((chart.gch(r, chcalculated).toInt() & 0x20) ||
            (chart.gch(r, chpreset).toInt() == 13 && device_channels.contains(keyChar(code))))
            chart.setGch(r, chavailable, AVAIL_HW);
    }
}

void ChannelTable::MarcarTestsModificados()
{
    KVView38 &chart = *app.chart;
    for (i16 t = 0; t < chart.testcount(); ++t) {
        // Each test is selected in turn to write its filter values. The last test stays selected
        // when the loop ends.
        chart.setTestsel(t);
        chart.setTest(TD_HFfilter, chart.FilterA());
        chart.setTest(TD_LowPass2, chart.LowPass2());
        // Test t sits on grid row t + 1.
        if (hooks.MarcarModificado)
            hooks.MarcarModificado(t + 1);
    }
}

int LiveRowCount(KVView38 &chart)
{
    // Briefly selects TEST_GRD to read its channel count, then restores the previous selection.
    const i16 selected = chart.testsel();
    chart.setTestsel(TEST_GRD);
    const int rows = chart.Test(TD_Channels).toInt();
    chart.setTestsel(selected);
    return rows;
}

bool ChannelTable::RemoveTestChannel(i16 idx, const QString &testName,
                                     const std::function<bool(const QString &question)> &ask)
{
    KVView38 &chart = *app.chart;
    // Index 0, negative indexes and anything at or beyond the test's channel count are refused
    // before the question is asked.
    if (idx <= 0 || idx >= chart.Test(TD_Channels).toInt())
        return false;
    const QString question = QStringLiteral("Are you sure to remove channel:\r\n'") +
                             chart.Info(idx, chname).toString() +
                             QStringLiteral("'\r\n\r\nfrom test: \r\n'") + testName + u'\'';
    if (!ask(question))
        return false;
    // The code and the grid row are read before RemoveCh, so they describe the channel being
    // removed.
    const int code = chart.Info(idx, chkey).toInt();
    const int row = chart.testsel() + 1;
    chart.RemoveCh(idx);
    // The chart's selection leaves the removed channel: its name would go
    // on titling the axis and the status bar.
    chart.setSelCh(0);
    // The key character is removed from the channels column only when both grid hooks exist.
    // QString::remove drops every occurrence of it.
    if (hooks.GridText && hooks.SetGridText)
        hooks.SetGridText(row, kChannelsColumn,
                          hooks.GridText(row, kChannelsColumn).remove(keyChar(code)));
    if (hooks.MarcarModificado)
        hooks.MarcarModificado(row);
    if (hooks.ActualizaTodo)
        hooks.ActualizaTodo(true);
    return true;
}

} // namespace kv::channels
