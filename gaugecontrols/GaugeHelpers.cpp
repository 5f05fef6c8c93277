/*
 * Holds the library-wide colour scheme and background text as function-local statics shared by
 * every control, together with stateless text, scale-table and rounding helpers.
 */
#include "GaugeHelpers.h"

#include "platform/dispatch/Dispatch.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kv::gauges
{

void SetColorScheme(std::int16_t style)
{
    static const SchemeColors schemes[] = {
        {0x707070, 0x909090, 0x505050, 0xFFFFE0, 0xD0F0D0, 0x000000},
        {0x707070, 0xB0B0B0, 0x303030, 0xAFEFEF, 0x7FBFBF, 0x000000},
        {0xA0A0A0, 0xE0E0E0, 0x606060, 0x501010, 0x804040, 0xFFFFFF},
    };
    // Styles outside 0..2 keep whatever colours were last set, all zero at first.
    if (style >= 0 && style <= 2)
        schemeColors() = schemes[style];
}

SchemeColors &schemeColors()
{
    static SchemeColors colors;
    return colors;
}

QString &backgroundText()
{
    static QString text;
    return text;
}

QString FormatValue(double value, int decs)
{
    // A negative decs becomes 0 decimals, and any comma becomes a dot.
    QString text = QString::number(value, 'f', std::max(decs, 0));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

std::int32_t DialScale(std::int64_t range, std::int32_t &labelStep)
{
    struct Row {
        std::int64_t threshold;
        std::int32_t step;
        std::int32_t divisor; // 0: keep the divisor
    };
    static const Row rows[] = {
        {14000000, 1000000, 100000},
        {7000000, 500000, 0},
        {2800000, 200000, 0},
        {1400000, 100000, 10000},
        {700000, 50000, 0},
        {280000, 20000, 0},
        {140000, 10000, 1000},
        {70000, 5000, 0},
        {28000, 2000, 0},
        {14000, 1000, 100},
        {7000, 500, 0},
        {2800, 200, 0},
        {1400, 100, 1},
        {700, 50, 0},
        {280, 20, 0},
        {210, 15, 0},
        {140, 10, 0},
        {70, 5, 0},
        {28, 2, 0},
        {14, 1, 0},
    };
    labelStep = 2000000;
    std::int32_t divisor = 1000000;
    // Every row whose threshold is at least range overwrites the step, so the smallest such
    // threshold wins; the divisor is the last nonzero one seen. E.g. range 500 ends on the 700 row
    // with step 50 and takes divisor 1 from the 1400 row; above 14000000 the starting 2000000 and
    // 1000000 stay.
    for (const Row &row : rows) {
        if (range > row.threshold)
            continue;
        labelStep = row.step;
        if (row.divisor != 0)
            divisor = row.divisor;
    }
    return divisor;
}

float GridStep(double span)
{
    static const struct {
        double threshold;
        float step;
    } rows[] = {{40000, 3000}, {15000, 2000}, {10000, 1000}, {5000, 500}, {2000, 250},
                {1200, 100},   {500, 50},     {220, 20},     {150, 15},   {100, 10},
                {50, 5},       {20, 2},       {10, 1},       {1, 0.2f}};
    float step = 5000;
    // The same scan: span 300 ends on the 500 row, giving step 50; spans up to 1 give 0.2, and
    // spans over 40000 keep 5000.
    for (const auto &row : rows)
        if (span <= row.threshold)
            step = row.step;
    return step;
}

void ApplyChildFonts(const QList<QWidget *> &children, const QFont &font)
{
    for (QWidget *child : children) {
        if (!child)
            continue;
        QFont f = child->font();
        f.setFamily(font.family());
        // Only the family changes; the full resolve mask keeps the child's own size and weight
        // from being inherited later.
        f.setResolveMask(QFont::AllPropertiesResolved);
        child->setFont(f);
    }
}

QString generalNumberText(float value)
{
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'g', 7);
}

QColor toQColor(std::uint32_t bgr)
{
    // The low byte is red: 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

std::int64_t roundClamped(double v, std::int64_t lo, std::int64_t hi)
{
    // NaN gives 0 when 0 lies within [lo, hi], otherwise the nearer bound.
    if (std::isnan(v))
        return std::clamp<std::int64_t>(0, lo, hi);
    // Values at or beyond a bound return before rounding, so only values between the bounds reach
    // roundHalfEven.
    if (v <= static_cast<double>(lo))
        return lo;
    if (v >= static_cast<double>(hi))
        return hi;
    return std::clamp(kv::dispatch::roundHalfEven(v), lo, hi);
}

} // namespace kv::gauges
