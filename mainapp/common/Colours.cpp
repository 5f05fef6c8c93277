/*
 * Builds and serves the channel colour table. LoadColors fills slot 0 of rows 0..199 with random
 * colours and fixed ones for a few rows, then makes slots 1..7 by darkening the slot before. It
 * then puts fixed palettes into rows 2 and 3 and lays the stored colours over all of this. When a
 * chart is given, it also sets the chart's back and fore colours. TestChannelColor picks the slot
 * from the test number, and the App-level wrappers pass the program's store, rows and chart.
 */
#include "Colours.h"

#include "App.h"
#include "ChartProperty.h"
#include "NumberText.h"
#include "Settings.h"
#include "SettingsState.h"
#include "SettingsStore.h"

#include <cmath>

namespace kv::common
{
namespace
{

const QString kSection = QStringLiteral("color32");

int byteOf(std::int32_t c, int shift)
{
    // Shift 0 reads red, 8 reads green and 16 reads blue, in the 0xBBGGRR layout.
    return (c >> shift) & 0xFF;
}

template <typename F> std::int32_t mapBytes(std::int32_t c, F f)
{
    return RGB(f(byteOf(c, 0)), f(byteOf(c, 8)), f(byteOf(c, 16)));
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

std::int32_t DarkenColor(std::int32_t colour)
{
    // Each channel drops to 80%, cut down to an integer: 200 becomes 160 and 1 becomes 0.
    return mapBytes(colour, [](int v) { return static_cast<int>(0.8 * v); });
}

std::int32_t LightenColor(std::int32_t colour)
{
    // Each channel rises by 20 and stops at 255: 250 gives 255.
    return mapBytes(colour, [](int v) { return std::min(v + 20, 255); });
}

std::int16_t ColorBrightness(std::int32_t colour)
{
    // White gives 102 + 153 + 76.5 = 331.5, which rounds to 332, the top of the range.
    return toInteger(0.4 * byteOf(colour, 0) + 0.6 * byteOf(colour, 8) + 0.3 * byteOf(colour, 16));
}

void ColourTable::LoadColors(SettingsStore &store, const ChannelRows &rows, KVView38 *chart)
{
    constexpr int kLoaded = 200;
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int row = 0; row < kLoaded; ++row)
        table_[0][row] = static_cast<std::int32_t>(std::nearbyint(unit(random_) * 16777215.0));
    table_[0][0] = RGB(176, 255, 176);
    table_[0][1] = RGB(160, 255, 64);
    // A row index taken from the channel rows is used only when it falls inside the loaded rows.
    const auto rowOk = [](int r) { return r >= 0 && r < kLoaded; };
    if (rowOk(rows.ch_idx_termo1))
        table_[0][rows.ch_idx_termo1] = RGB(255, 240, 64);
    if (rowOk(rows.ch_idx_ana1))
        table_[0][rows.ch_idx_ana1] = RGB(255, 255, 255);
    // Slot s of a row is its slot 0 colour darkened s times.
    for (int row = 0; row < kLoaded; ++row)
        for (int slot = 1; slot < 8; ++slot)
            table_[slot][row] = DarkenColor(table_[slot - 1][row]);

    static constexpr std::int32_t kRow2[8] = {RGB(255, 50, 0),  RGB(255, 140, 0), RGB(140, 80, 0),
                                              RGB(255, 255, 0), RGB(140, 140, 0), RGB(0, 255, 0),
                                              RGB(0, 140, 0),   RGB(140, 0, 0)};
    static constexpr std::int32_t kRow3[8] = {
        RGB(0, 255, 255),   RGB(0, 0, 255),     RGB(255, 0, 255), RGB(140, 0, 140),
        RGB(255, 160, 160), RGB(200, 120, 120), RGB(0, 140, 140), RGB(140, 0, 140)};
    // Rows 2 and 3 are written after the darkening loop, so their eight slots are fixed colours
    // and not darkened copies.
    for (int slot = 0; slot < 8; ++slot) {
        table_[slot][2] = kRow2[slot];
        table_[slot][3] = kRow3[slot];
    }

    // A stored text that is not a number keeps the default colour.
    const auto stored = [&](const QString &key) -> std::optional<std::int32_t> {
        const auto text = store.find(kAppSettings, kSection, key);
        bool ok = false;
        const double v = text ? text->trimmed().toDouble(&ok) : 0.0;
        return ok ? std::optional<std::int32_t>(toLong(v)) : std::nullopt;
    };
    // Keys pad slot and row to at least two digits: slot 3, row 7 reads "color0307", and row 150
    // reads "color03150".
    for (int slot = 0; slot < 8; ++slot)
        for (int row = 0; row < kLoaded; ++row)
            if (const auto c = stored(QStringLiteral("color") + twoDigits(slot) + twoDigits(row)))
                table_[slot][row] = *c;
    if (chart) {
        // A missing background reads as 0, black; a missing text colour reads as white.
        prop(&KVView38::BackColor, &KVView38::setBackColor)
            .set(*chart, stored(QStringLiteral("background")).value_or(0));
        prop(&KVView38::ForeColor, &KVView38::setForeColor)
            .set(*chart, stored(QStringLiteral("text")).value_or(RGB(255, 255, 255)));
    }
}

std::int32_t ColourTable::TestChannelColor(int test, int row, bool groupColours) const
{
    if (row < 0 || row >= 200)
        return 0;
    // With group colours off, test 9 uses slot 1, since only the low three bits count.
    const int slot = groupColours ? 0 : (test & 7);
    const std::int32_t c = table_[slot][row] & 0xFFFFFF;
    return c == 0 ? 1 : c;
}

void LoadColors(App &app)
{
    app.colours.LoadColors(app.store, app.channels, app.chart);
}

std::int32_t TestChannelColor(App &app, int test, int row)
{
    const bool group = app.chart && app.chart->GroupChannelColors() != 0;
    return app.colours.TestChannelColor(test, row, group);
}

} // namespace kv::common
