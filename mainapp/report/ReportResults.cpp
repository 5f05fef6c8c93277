// The results block of the report: the selected test's name, comments and
// inversion note, its data table by the chart's X axis with the maximum
// rows marked, and the wheel, losses and engine figures of a vehicle dyno.
#include "ReportPage.h"

#include "chartcontrol/KVView38.h"
#include "chartcontrol/model/ChartModel.h"
#include "chartcontrol/model/SampleClock.h"
#include "mainapp/analysis/HeldRows.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/MaxFigures.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/TestTime.h"
#include "mainapp/common/Units.h"
#include "platform/Cp1252.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::report
{

using kv::chart::KVView38;
using kv::common::FormatNum;

namespace
{

// FindCh looks up these channel codes for the power and torque columns.
constexpr std::int16_t kPowerCode = 50, kTorqueCode = 51;
// The sample rate used when the test reports no positive frequency.
constexpr double kSamplesPerSecond = 50;
const QString kMore = QStringLiteral("... (more)");

// The values that chart.mode() returns for the X axis.
enum XMode { TimeMode = 0, SpeedMode = 1, RpmMode = 2 };

// Channel `index` at row `row` of the selected test: the sample it held at
// the row's time, empty where it held none.
QString channelText(KVView38 &chart, std::int32_t row, std::int16_t index, int decimals)
{
    kv::chart::ChartTest &test = chart.model().ResolveTest();
    const kv::chart::ChannelRecord *ch = test.channelAt(index);
    if (ch == nullptr)
        return {};
    // The channel's own clock turns the row into its sample index; an index at or past the
    // channel's count, or a NaN sample, gives an empty cell.
    const std::int32_t k = kv::chart::clockOf(*ch, test.header).sampleAtRow(row);
    const float v = k < ch->count() ? chart.DataMatrix(k, index) : NAN;
    return std::isnan(v) ? QString() : FormatNum(v, decimals);
}

// X value of sample `s` of the selected test by the chart's X mode.
double xValue(kv::common::App &app, std::int32_t s)
{
    KVView38 &chart = *app.chart;
    // Time mode takes the test's seconds; speed and RPM scale column 0 by Xratio.
    if (chart.mode() == TimeMode)
        return kv::common::TestSeconds(app, s);
    return double(chart.Xratio()) * chart.DataMatrix(s, 0);
}

double channelInfo(KVView38 &chart, std::int16_t ch, std::int32_t item)
{
    // A negative index means the channel was not found, and its value reads as 0.
    return ch < 0 ? 0 : chart.Info(ch, item).toDouble();
}

double sampleOf(KVView38 &chart, std::int32_t s, std::int16_t ch)
{
    return ch < 0 ? 0 : double(chart.DataMatrix(s, ch)) * channelInfo(chart, ch, kv::chart::chfactor);
}

} // namespace

// Samples column 0 every 20 samples, from the first run sample up to the later of half the test
// and the power maximum's sample. Each rise of more than 1 adds one and each fall subtracts one;
// 10 falls and 3 rises give -7, so the run counts as inverted.
bool ReportPage::invertedRun() const
{
    KVView38 &chart = *app_.chart;
    const std::int16_t power = chart.FindCh(kPowerCode);
    const int maxAt = power < 0 ? 0 : chart.Info(power, kv::chart::chmaxAT).toInt();
    const std::int32_t end = std::max<std::int32_t>(std::lrint(chart.count() / 2.0), maxAt);
    int n = 0;
    double prev = 0;
    for (std::int32_t s = kv::common::FirstRunSample(app_); s < end; s += 20) {
        const double v = chart.DataMatrix(s, 0);
        if (v > prev + 1)
            ++n;
        if (v < prev - 1)
            --n;
        prev = v;
    }
    return n < -5;
}

QString ReportPage::cell(int row, int col) const
{
    // Without a grid every cell reads empty.
    return grid_.tests ? grid_.tests->TextMatrix(row, col) : QString();
}

void ReportPage::PrintResults()
{
    const kv::common::SettingsState &c = app_.cfg;
    // On page 1 the results print only when print_data_page is 1; any later page always takes
    // them.
    if (!app_.chart || !(c.print_data_page == 1 || currentPage_ != 1))
        return;
    KVView38 &chart = *app_.chart;
    if (chart.testcount() == 0)
        return;
    // A separate data page starts at 10% of the width (1190 twips on A4) and 2000 twips down.
    if (c.print_data_page > 1) {
        leftX_ = static_cast<int>(std::lrint(pageWidth_ * 0.1));
        currentY_ = 2000;
    }
    // The grid's row 0 holds the titles, so zero-based test n is grid row n+1.
    const int row = chart.TestSelCUR() + 1;
    const std::int16_t remembered = chart.testsel();
    // Chart reads go to the selected test, so the current test is selected while the block prints
    // and the previous selection is restored at the end.
    chart.setTestsel(chart.TestSelCUR());

    PrintResultsHeading(row);
    // Kept so that further columns of data rows start again at this height.
    dataTop_ = static_cast<int>(std::lrint(currentY_));
    // The header has to come before figuresOf, because it sets powerIndex_ and torqueIndex_.
    PrintDataHeader();
    const Figures power = figuresOf(powerIndex_), torque = figuresOf(torqueIndex_);
    PrintDataRows(power, torque, dataMarks(row));
    if (c.vehicle_dyno)
        PrintVehicleFigures(power, torque);
    // Colour and weight are reset so that drawing after the table is not red or bold.
    fore_ = Qt::black;
    setBold(false);
    chart.setTestsel(remembered);
}

void ReportPage::PrintResultsHeading(int row)
{
    currentX_ = leftX_;
    setBold(true);
    print(app_.lang_text(167));
    setBold(false);
    print(cell(row, 1));
    endLine();
    endLine();
    // Column 22 holds the comments: "[]" prints as "#", and each "|"-separated part prints on its
    // own line, indented 200 twips.
    QString comments = cell(row, 22);
    if (!comments.isEmpty()) {
        comments.replace(QStringLiteral("[]"), QStringLiteral("#"));
        currentX_ = leftX_;
        setBold(true);
        print(app_.lang_text(143));
        setBold(false);
        endLine();
        for (const QString &part : comments.split(QChar(u'|'))) {
            currentX_ = leftX_ + 200;
            print(part);
            endLine();
        }
        endLine();
    }
    // Stored for PrintDataRows, which uses it to run speed marks downwards.
    invertedTest_ = invertedRun();
    if (invertedTest_ && app_.cfg.print_dyno_details) {
        currentX_ = leftX_ + 200;
        print(QStringLiteral("NOTE: this test is inverted"));
        endLine();
        endLine();
    }
}

ReportPage::Figures ReportPage::figuresOf(std::int16_t ch) const
{
    KVView38 &chart = *app_.chart;
    Figures f;
    // For a channel index of 0 or below the figures stay zero with at = -1, so no data row matches
    // a maximum.
    if (ch <= 0)
        return f;
    const double factor = channelInfo(chart, ch, kv::chart::chfactor);
    f.at = chart.Info(ch, kv::chart::chmaxAT).toInt();
    f.max = channelInfo(chart, ch, kv::chart::chmax) * factor;
    // Wheel, losses and engine are derived from the scaled maximum and minimum and from whether
    // losses are added.
    const kv::common::MaxFigures m = kv::common::maxFigures(
        f.max, channelInfo(chart, ch, kv::chart::chmin) * factor, chart.AddLosses() == 1);
    f.wheel = m.wheel;
    f.losses = m.losses;
    f.engine = m.engine;
    return f;
}

ReportPage::Marks ReportPage::dataMarks(int row) const
{
    const kv::common::SettingsState &c = app_.cfg;
    KVView38 &chart = *app_.chart;
    const int mode = chart.mode();
    Marks m;
    // The test's own first run sample: sample 50 of a recorded test, an
    // average's first bin.
    const double xFirst = xValue(app_, kv::common::FirstRunSample(app_));
    // RPM, or speed on a dyno that is not a vehicle dyno, steps by 100, 250, 500 or 1000 from
    // print_rpm_step clamped to 0..3; a first X of 1730 with step 250 starts the marks at 1500.
    if (mode == RpmMode || (mode == SpeedMode && !c.vehicle_dyno)) {
        static constexpr double kRpmSteps[] = {100, 250, 500, 1000};
        m.step = kRpmSteps[std::clamp<int>(c.print_rpm_step, 0, 3)];
        m.first = std::floor(xFirst / m.step) * m.step;
    } else if (mode == SpeedMode) {
        // Rows that fit: 28 in landscape or 60 in portrait, tripled on a separate data page.
        const int rows = (c.print_landscape ? 28 : 60) * (c.print_data_page == 2 ? 3 : 1);
        // Rounds to the nearest 10: 23 gives 20 and 27 gives 30.
        m.first = std::floor((xFirst + 5) / 10) * 10;
        // The finest of 10, 5, 2.5 and 1 is chosen whose row count stays under rows; with a range
        // of 120 and 60 rows, 120/2.5 = 48 fits but 120 does not, so the step is 2.5.
        const double range = kv::common::readNumber(cell(row, 10)) - m.first;
        m.step = 10;
        if (range / 5 < rows)
            m.step = 5;
        if (range / 2.5 < rows)
            m.step = 2.5;
        if (range < rows)
            m.step = 1;
    } else {
        double freq = chart.Test(kv::chart::TD_Freq0).toDouble();
        if (freq <= 0)
            freq = kSamplesPerSecond;
        // 500 samples at 50 per second make 10 s, so the step is 0.2; beyond 10 s it is 0.5,
        // beyond 13 s 1, and beyond 26 s 2.
        const double duration = chart.count() / freq;
        m.step = 0.1;
        if (duration > 2.6)
            m.step = 0.2;
        if (duration > 10)
            m.step = 0.5;
        if (duration > 13)
            m.step = 1;
        if (duration > 26)
            m.step = 2;
        // Labels at or below their samples' time.
        m.first = std::floor(xFirst / m.step) * m.step;
    }
    return m;
}

void ReportPage::PrintDataRows(const Figures &power, const Figures &torque, Marks marks)
{
    KVView38 &chart = *app_.chart;
    // Time never runs backwards: only speed marks follow a falling test.
    const bool downwards = invertedTest_ && chart.mode() != TimeMode;
    double mark = marks.first;
    bool started = false;
    // The rows end where the power does.
    const std::int32_t count = kv::analysis::HeldRows(chart, powerIndex_);
    // Only one mark is passed per sample, so a jump over several marks is taken up over the next
    // samples.
    for (std::int32_t s = kv::common::FirstRunSample(app_); s <= count - 2; ++s) {
        const double x = xValue(app_, s);
        const double time = kv::common::TestSeconds(app_, s);
        const double p = sampleOf(chart, s, powerIndex_), t = sampleOf(chart, s, torqueIndex_);
        // The first crossing only sets started, without printing a row, and no rows print below
        // 90% of the page height.
        if (downwards ? x < mark : x > mark) {
            // A row whose power holds no value (written over noise) prints none.
            if (started && currentY_ <= pageHeight_ * 0.9 && !std::isnan(p))
                PrintDataRow(mark, p, t, time, 0, s);
            mark += downwards ? -marks.step : marks.step;
            started = true;
        }
        // The maximum rows print at their own sample with the exact X, and the maximum value is
        // marked red.
        if (s == power.at)
            PrintDataRow(kv::common::SampleXValue(app_, s), power.max, t, time, 1, s);
        if (s == torque.at)
            PrintDataRow(kv::common::SampleXValue(app_, s), p, torque.max, time, 2, s);
        // Past 85% of the height, a separate data page opens a new column 5100 twips to the right
        // while leftX_ stays below the width minus 6000. On portrait A4 that gives columns at 1190
        // and 6290; landscape adds one at 11390. Otherwise the table ends with "(more)".
        if (currentY_ > pageHeight_ * 0.85) {
            if (app_.cfg.print_data_page > 1 && leftX_ < pageWidth_ - 6000) {
                leftX_ += 5100;
                currentY_ = dataTop_;
                PrintDataHeader();
            } else {
                fore_ = Qt::black;
                setBold(false);
                currentX_ = leftX_ + 900 - textWidth(kMore);
                print(kMore);
                endLine();
                break;
            }
        }
    }
}

void ReportPage::PrintVehicleFigures(const Figures &power, const Figures &torque)
{
    KVView38 &chart = *app_.chart;
    endLine();
    fore_ = Qt::black;
    const int pdec = int(channelInfo(chart, powerIndex_, kv::chart::chdecs));
    const int tdec = int(channelInfo(chart, torqueIndex_, kv::chart::chdecs));
    // Each line puts the bold label at leftX_, power at +1500 and torque at +2500 twips.
    const auto summary = [&](int text, double pv, double tv) {
        currentX_ = leftX_;
        setBold(true);
        print(app_.lang_text(text));
        setBold(false);
        currentX_ = leftX_ + 1500;
        print(FormatNum(pv, pdec) + QStringLiteral(" ") + app_.units.power_label);
        currentX_ = leftX_ + 2500;
        print(FormatNum(tv, tdec) + QStringLiteral(" ") + app_.units.torque_label);
        endLine();
    };
    summary(550, power.wheel, torque.wheel);
    summary(170, power.losses, torque.losses);
    summary(171, power.engine, torque.engine);
}

void ReportPage::PrintDataHeader()
{
    KVView38 &chart = *app_.chart;
    const kv::common::SettingsState &c = app_.cfg;
    // Right edges: the X column is 700 wide and the next four are 950 each, so leftX_ 1190 gives
    // 1890, 2840, 3790, 4740 and 5690.
    colRight_[0] = leftX_;
    colRight_[1] = colRight_[0] + 700;
    for (int k = 2; k <= 5; ++k)
        colRight_[k] = colRight_[k - 1] + 950;
    // Starts at zero for this header; after the headings currentY_ moves to it.
    cellBottom_ = 0;
    setBold(true);
    fore_ = Qt::black;
    const int mode = chart.mode();
    const QString xTitle = mode == TimeMode    ? QStringLiteral("T\r(s)")
                           : mode == SpeedMode ? app_.units.speed_label
                                               : QStringLiteral("RPM");
    PrintWrapped(colRight_[0], colRight_[1], xTitle, true);
    // Found here for every header, including each new column on a data page; the rows and
    // figuresOf read them.
    powerIndex_ = chart.FindCh(kPowerCode);
    torqueIndex_ = chart.FindCh(kTorqueCode);
    const auto unitTitle = [this, &chart](int text, std::int16_t ch) {
        const QString unit = ch < 0 ? QString() : chart.Info(ch, kv::chart::chunit).toString();
        return app_.lang_text(text) + QStringLiteral("\r(") + unit + QStringLiteral(")");
    };
    PrintWrapped(colRight_[1], colRight_[2], unitTitle(168, powerIndex_), true);
    PrintWrapped(colRight_[2], colRight_[3], unitTitle(169, torqueIndex_), true);
    for (int k = 0; k < 2; ++k) {
        extraIndex_[k] = -1;
        extraDecimals_[k] = 0;
        const QString &key = c.print_col_key[4 + k];
        // Column 5 repeating column 4's channel takes no room.
        if (key.isEmpty() || (k == 1 && key == c.print_col_key[4]))
            continue;
        // The key's first character gives the channel code; decimals come from the live channel
        // when one is found, otherwise 0.
        const auto code = std::int16_t(kv::platform::channelKeyCode(key.at(0).unicode()));
        extraIndex_[k] = chart.FindCh(code);
        const std::int16_t live = chart.FindGch(code);
        if (live >= 0)
            extraDecimals_[k] = chart.gch(live, kv::chart::chdecs).toInt();
    }
    const auto caption = [this, &chart](const QString &key) {
        return kv::common::ChannelCaption(chart, app_.channels, key);
    };
    // A key of a single space marks a time column: titled "T", except in time mode, where the X
    // column already shows time.
    QString title4;
    if (extraIndex_[0] >= 0)
        title4 = caption(c.print_col_key[4]);
    else if (c.print_col_key[4] == QStringLiteral(" "))
        title4 = mode == TimeMode ? QString() : QStringLiteral("T");
    PrintWrapped(colRight_[3], colRight_[4], title4, true);
    // Without a fifth channel, column 5 collapses onto column 4, so the rule below ends there.
    if (extraIndex_[1] < 0)
        colRight_[5] = colRight_[4];
    else
        PrintWrapped(colRight_[4], colRight_[5], caption(c.print_col_key[5]), true);
    endLine();
    setBold(false);
    currentY_ = cellBottom_;
    line(leftX_, currentY_, colRight_[5], currentY_);
    // 15 twips of gap under the rule.
    currentY_ += 15;
}

void ReportPage::PrintDataRow(double x, double power, double torque, double time, int highlight,
                              std::int32_t sample)
{
    KVView38 &chart = *app_.chart;
    const kv::common::SettingsState &c = app_.cfg;
    const int mode = chart.mode();
    const auto right = [this](int edge, const QString &text) {
        currentX_ = colRight_[edge] - textWidth(text);
        print(text);
    };
    // Marked cells print red and bold. The X cell is marked for either maximum, the power cell
    // only for highlight 1 and the torque cell only for 2.
    const auto look = [this](bool marked) {
        fore_ = marked ? QColor(255, 0, 0) : QColor(Qt::black);
        setBold(marked);
    };
    QString xText;
    // Time shows 2 decimals, RPM 0, and speed 1 on a vehicle dyno; otherwise speed uses
    // plainSingle.
    if (mode == TimeMode)
        xText = FormatNum(x, 2);
    else if (mode == SpeedMode)
        xText = c.vehicle_dyno ? FormatNum(x, 1) : kv::common::plainSingle(float(x));
    else
        xText = FormatNum(x, 0);
    look(highlight > 0);
    right(1, xText);
    look(highlight == 1);
    right(2, FormatNum(power, int(channelInfo(chart, powerIndex_, kv::chart::chdecs))));
    look(highlight == 2);
    right(3, FormatNum(torque, int(channelInfo(chart, torqueIndex_, kv::chart::chdecs))));
    // Column 4 prints only when a key is chosen; without a channel, time fills it outside time
    // mode.
    if (!c.print_col_key[4].isEmpty()) {
        look(false);
        QString text;
        if (extraIndex_[0] >= 0)
            text = channelText(chart, sample, extraIndex_[0], extraDecimals_[0]);
        else if (mode != TimeMode)
            text = FormatNum(time, 2);
        right(4, text);
    }
    if (extraIndex_[1] >= 0)
        right(5, channelText(chart, sample, extraIndex_[1], extraDecimals_[1]));
    endLine();
}

} // namespace kv::report
