// The channel colour table: per channel-table row a palette of eight
// colours, one per test slot. Colours are 0xBBGGRR.
#pragma once

#include <array>
#include <cstdint>
#include <random>

namespace kv::chart
{
class KVView38;
}

namespace kv::common
{

class App;
class SettingsStore;
struct ChannelRows;

constexpr std::int32_t RGB(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

std::int32_t DarkenColor(std::int32_t colour);
std::int32_t LightenColor(std::int32_t colour);
// 0.4 red + 0.6 green + 0.3 blue, rounded half to even (0..332).
std::int16_t ColorBrightness(std::int32_t colour);

class ColourTable
{
public:
    static constexpr int kSlots = 9, kRows = 201;

    // Defaults, then the stored colours (section "color32"); sets the
    // chart's BackColor and ForeColor when a chart is given.
    void LoadColors(SettingsStore &store, const ChannelRows &rows, kv::chart::KVView38 *chart);

    // Colour of a channel-table row for a test: slot (test And 7), or slot
    // 0 with group colours; never 0 (black becomes 1); 0 for rows out of range.
    std::int32_t TestChannelColor(int test, int row, bool groupColours) const;

    std::int32_t at(int slot, int row) const { return table_[slot][row]; }
    void set(int slot, int row, std::int32_t colour) { table_[slot][row] = colour; }

private:
    std::array<std::array<std::int32_t, kRows>, kSlots> table_{};
    std::mt19937 random_; // never seeded: every start draws the same colours
};

// The table of the program: rebuilt from the store and handed to the chart.
void LoadColors(App &app);
// Reads the chart's GroupChannelColors.
std::int32_t TestChannelColor(App &app, int test, int row);

} // namespace kv::common
