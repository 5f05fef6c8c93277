// Building the text header of a test file.
#include "TestFile.h"
#include "TestFileNumbers.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"

#include <algorithm>

namespace kv::analysis
{

using namespace kv::chart;
using kv::common::paddedSingle;

namespace
{

// Each header line ends in CR LF; the reader ends a line at CR and at LF alike and drops the empty
// line between them.
const QString kCrLf = QStringLiteral("\r\n");

// Writes "key=value" as given; only the "#" replacement in TestFileHeader changes the value
// afterwards.
QString keyLine(const QString &key, const QString &value)
{
    return key + u'=' + value + kCrLf;
}

// Line 1: "KORVALINT-V3.8 date 14-DEC-2015 (3.8.28.5)".
QString identificationLine(const TestRow &row)
{
    const QString version = row[36];
    return QStringLiteral("KORVALINT-V") + paddedSingle(kv::common::readSingle(version)).trimmed() +
           QStringLiteral(" date ") + row[35] + QStringLiteral(" (") + version +
           QStringLiteral(")") + kCrLf;
}

// Runs of rows as far as the test's rows go, "120-180|400-410"; no line
// when none is left.
QString rowSpansLine(const QString &key, const RowSpans &rows, i32 count)
{
    // Spans starting at or past `count` are dropped, and a span crossing it ends at count - 1:
    // with 220 rows, 100-130 and 200-240 give "100-130|200-219"; with 120 rows they give
    // "100-119".
    QStringList spans;
    for (const RowSpan &s : rows.spans())
        if (s.first < count)
            spans << QString::number(s.first) + u'-' + QString::number(std::min(s.last, count - 1));
    return spans.isEmpty() ? QString() : keyLine(key, spans.join(u'|'));
}

} // namespace

// A row of kTestColumns empty cells, so every column index below kTestColumns is valid.
TestRow emptyTestRow()
{
    TestRow row;
    for (int c = 0; c < kTestColumns; ++c)
        row << QString();
    return row;
}

// No line when the chart adds no static losses; otherwise kLossPoints rpm|value pairs follow, and
// each value is also followed by "|".
QString StaticLossesInfo(kv::common::App &app)
{
    KVView38 &chart = *app.chart;
    if (chart.AddStaticLosses() == 0)
        return {};
    QString line = QStringLiteral("static_losses_info=");
    for (i16 i = 0; i < kLossPoints; ++i)
        line += paddedSingle(chart.LossesRpmArray(i)) + u'|' +
                paddedSingle(chart.LossesValueArray(i)) + u'|';
    return line + kCrLf;
}

// Reads the chart data of `test` by selecting it for the length of the call. A version below 3 is
// raised to 3.8 in the chart test itself, not only in the header.
QString TestFileHeader(kv::common::App &app, kv::channels::ChannelTable &table, const TestRow &row,
                       i16 test)
{
    KVView38 &chart = *app.chart;
    const auto &cfg = app.cfg;
    const i16 previous = chart.testsel();
    chart.setTestsel(test);
    if (chart.Test(TD_Version).toFloat() < 3)
        chart.setTest(TD_Version, 3.8f);
    const auto item = [&](TestDataEnum i) { return filePlain(chart.Test(i).toDouble()); };

    QString h = identificationLine(row);
    h += keyLine("FW_ver", row[37]);
    h += keyLine("version", paddedSingle(chart.Test(TD_Version).toFloat()));
    h += keyLine("f0", filePlain(cfg.sample_rate));
    h += keyLine("temp", row[14]);
    h += keyLine("humidity", row[16]);
    h += keyLine("pressure", row[17]);
    if (cfg.unit_temp)
        h += keyLine("temp_farenheit", row[15]);
    if (cfg.unit_pressure)
        h += keyLine("pressure_inhg", row[18]);
    h += keyLine("corr_fact", row[19]);
    h += keyLine("corr_type", row[20]);
    h += keyLine("diameter", row[26]);
    h += keyLine("teeth", row[27]);
    h += keyLine("prescaler", row[28]);
    h += keyLine("inertia", row[29]);
    h += keyLine("cm3", row[7]);
    h += keyLine("disp_correction", row[9]);
    h += keyLine("eqinertia", row[8]);
    h += keyLine("dis", row[30]);
    // On a vehicle dyno the maximum's key takes the lower-cased speed label, e.g. "max_kmh".
    const QString speedKey =
        cfg.vehicle_dyno ? app.units.speed_label.toLower() : QStringLiteral("rpm");
    h += keyLine("max_" + speedKey, row[10]);
    h += keyLine("max_rpm", row[11]);
    h += keyLine("max_rpm_engine", row[12]);
    h += keyLine("ratio2", row[13]);
    h += keyLine("weight", row[24]);
    h += keyLine("comments", row[22]);
    h += keyLine("datetime", row[23]);
    h += keyLine("channels", row[25]);
    h += table.ChannelInfoText(test);
    h += StaticLossesInfo(app);
    h += keyLine("timeoffset", row[21]);
    h += keyLine("lowpass2", item(TD_LowPass2));
    h += keyLine("HFfilter", item(TD_HFfilter));
    h += keyLine("pre_count", item(TD_PreCount));
    h += keyLine("post_count", item(TD_PostCount));
    h += keyLine("errors", row[38]);
    // The rows written over noise, and a step test's own rows.
    const ChartTest &shown = chart.model().ResolveTest();
    // Both span lines are held to chart.count(), the rows the test has now, and are left out when
    // nothing is left.
    h += rowSpansLine(QStringLiteral("noise_rows"), shown.writtenRows, chart.count());
    h += rowSpansLine(QStringLiteral("step_rows"), shown.stepRows, chart.count());
    h += keyLine("recalculable", chart.Test(TD_Recalculable).toInt() != 0 ? "1" : "0");
    h += keyLine("kv4_config", row[39]);
    h += keyLine("kvx_device", row[40]);
    h += keyLine("test_mode", row[41]);
    h += keyLine("pic_clk", row[42]);
    // The thickness of channel 0 is written only when it is above 1 and the test has channels.
    if (chart.Test(TD_Channels).toInt() > 0) {
        const double thickness = chart.Info(0, chlinethickness).toDouble();
        if (thickness > 1)
            h += keyLine("LineThickness", filePlain(thickness));
    }
    h += keyLine("lenght", row[31]);
    // The first "#" of a file is always the separator.
    h.replace(u'#', QStringLiteral("[]"));
    chart.setTestsel(previous);
    return h;
}

} // namespace kv::analysis
