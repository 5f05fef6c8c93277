/*
 * Builds the two CSV exports as one QString each: fields ended by ";", lines ended by CR LF.
 * Numbers take print-statement form with the caller's decimal separator. appendNumber and
 * appendFormatted each append one field together with its ";". sampleAt turns a missing sample
 * into NaN, so it becomes an empty field. RawDataCsv writes one row per sample; PowerCsv writes a
 * row each time the engine speed passes the next step multiple.
 */
#include "ExportCsv.h"

#include "mainapp/common/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kv::postrun
{

namespace
{

const QString kLineEnd = QStringLiteral("\r\n");

QString withSeparator(QString text, QChar decimal)
{
    // Only '.' is swapped, so with ',' the text "1.5" becomes "1,5".
    if (decimal != u'.')
        text.replace(u'.', decimal);
    return text;
}

// Appends v with `decimals` places (at most the table's bound) and the ";"
// after it. A sample that is not a number (NaN, infinite) is an empty field
// in both files, which a spreadsheet reads as empty.
void appendFormatted(QString &out, float v, int decimals, QChar decimal)
{
    if (std::isfinite(v))
        out += withSeparator(
            kv::common::FormatNum(v, std::clamp(decimals, 0, kv::common::kMaxDecimals)), decimal);
    out += u';';
}

// Appends the print statement's form of v and the ";" after it.
void appendNumber(QString &out, double v, int digits, QChar decimal)
{
    if (!std::isfinite(v)) {
        out += u';';
        return;
    }
    char buf[kv::common::kSignificantChars];
    const int n = kv::common::significantChars(v, digits, buf);
    // Non-negative values get a leading blank, so 1.5 gives " 1.5 ;" while -0.25 gives "-.25 ;".
    if (buf[0] != '-')
        out += u' ';
    for (int i = 0; i < n; ++i)
        out += buf[i] == '.' ? decimal : QChar(char16_t(buf[i]));
    out += QLatin1String(" ;");
}

// Past a channel's last sample there is nothing: an empty field.
float sampleAt(const std::vector<float> &samples, int s)
{
    return s >= 0 && s < int(samples.size()) ? samples[size_t(s)]
                                             : std::numeric_limits<float>::quiet_NaN();
}

} // namespace

QString csvNumber(float v, QChar decimal)
{
    QString out;
    appendNumber(out, v, 7, decimal);
    // Drops only the ";", leaving the trailing blank of the field form.
    out.chop(1);
    return out;
}

QString csvNumber(double v, QChar decimal)
{
    QString out;
    appendNumber(out, v, 15, decimal);
    out.chop(1);
    return out;
}

QString RawDataCsv(const RawExport &e, QChar decimal)
{
    QString out;
    // Only a capacity hint of about 12 characters per cell. The text still grows past it when
    // needed.
    out.reserve(64 + e.header.size() + qsizetype(e.columns.size()) * std::max(e.count, 0) * 12);
    out += QStringLiteral("Test Name: ") + e.testName + kLineEnd;
    out += e.header + kLineEnd + kLineEnd;
    for (const RawColumn &c : e.columns) {
        // The time column comes right before the channel at index 0. With no such channel among
        // the columns, there is no time column.
        if (c.index == 0)
            out += e.timeCaption + u';';
        out += c.name + u';';
    }
    out += kLineEnd;
    // A rate of 0 or less counts as 1, so the time column is then the sample number and no
    // division by zero occurs.
    const double freq = e.freq > 0 ? e.freq : 1.0;
    // The last sample is left out, so a count of 0 or 1 gives no data rows.
    for (int s = 0; s < e.count - 1; ++s) {
        for (const RawColumn &c : e.columns) {
            if (c.index == 0)
                appendNumber(out, double(s) / freq, 15, decimal);
            float v = sampleAt(c.samples, s);
            // Keys 50 and 51 are the codes the power export takes as power and torque. Only those
            // two columns are scaled by their factor.
            if (e.compensate && (c.key == 50 || c.key == 51))
                v *= c.factor;
            appendNumber(out, v, 7, decimal);
        }
        out += kLineEnd;
    }
    return out;
}

int powerStep(int print_rpm_step)
{
    // 0 gives 100, 2 gives 500, 3 gives 1000, and 1 or any other value gives 250.
    switch (print_rpm_step) {
    case 0:
        return 100;
    case 2:
        return 500;
    case 3:
        return 1000;
    default:
        return 250;
    }
}

QString PowerCsv(const PowerExport &e, QChar decimal)
{
    QString out = e.header + kLineEnd + kLineEnd + e.titles.join(u';') + kLineEnd;
    const double freq = e.freq > 0 ? e.freq : 1.0;
    const int step = e.step > 0 ? e.step : 250;
    float threshold = 0;
    const int count = int(e.roller.size());
    // Starts at the test's first sample after the pre-count and, as in the raw file, skips the
    // last sample.
    for (int s = std::max(e.first, 0); s < count - 1; ++s) {
        const float rpm = e.ratio * e.roller[size_t(s)];
        if (!std::isfinite(rpm))
            continue; // no row, no mark
        // Example with step 250: a first speed of 1130 gives floor(4.52) * 250 = 1000. While the
        // computed multiple is 0 (speeds below one step), it is recomputed at each sample.
        if (threshold == 0)
            threshold = std::floor(rpm / float(step)) * float(step);
        if (rpm <= threshold)
            continue;
        appendNumber(out, double(s) / freq, 15, decimal);
        appendFormatted(out, e.roller[size_t(s)], e.rollerDecimals, decimal);
        // The speed column holds the step multiple, not the measured speed.
        appendNumber(out, threshold, 7, decimal);
        appendFormatted(out, sampleAt(e.power, s) * e.powerFactor, e.powerDecimals, decimal);
        appendFormatted(out, sampleAt(e.torque, s) * e.torqueFactor, e.torqueDecimals, decimal);
        out += kLineEnd;
        // The threshold moves up one step per row. Example: at threshold 1000 a speed of 1600
        // writes the 1000 row, and the next sample above 1250 writes the 1250 row.
        threshold += float(step);
    }
    return out;
}

} // namespace kv::postrun
