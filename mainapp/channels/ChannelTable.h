// The channel table: the live test of the chart control, one row per record
// of channels.ini, with the operator's overrides from the settings store.
// Loads and saves it, copies its rows into tests, reads and writes the
// channel lines of test files, and sends the analog input set-up.
#pragma once

#include "PresetList.h"

#include "mainapp/common/HookList.h"
#include "mainapp/common/SettingsState.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>

namespace kv::chart
{
class KVView38;
}

namespace kv::common
{
class App;
}

namespace kv::channels
{

using kv::common::i16;
using kv::common::i32;

// Where the composition root plugs the parts above the channel table into
// it: the device link, the auxiliary sources, the main window's test grid.
// Outside the program (in tests) an empty hook skips its step.
struct ChannelHooks {
    // Auxiliary sources: renames the OBD-II rows while the vehicle link is ready.
    std::function<void()> NombrarCanalesOBD;
    // Ends the program at once (no channel table to run with).
    std::function<void()> EndProgram;
    // Device link: ch_value(50..52) and roller_rpm back to 0.
    std::function<void()> ClearLiveValues;
    // Device link: the link to the controller is open.
    std::function<bool()> port_open;
    // Main window's test grid (test t is row t + 1): a cell, its write, the
    // unsaved mark of a row (only an empty mark becomes "*"), and the
    // refresh of everything, with or without recalculation.
    std::function<QString(int row, int col)> GridText;
    std::function<void(int row, int col, const QString &text)> SetGridText;
    std::function<void(int row)> MarcarModificado;
    std::function<void(bool recalcular)> ActualizaTodo;

    kv::common::HookList hookList() const
    {
        return {KV_HOOK(NombrarCanalesOBD), KV_HOOK(EndProgram),   KV_HOOK(ClearLiveValues),
                KV_HOOK(port_open),         KV_HOOK(GridText),     KV_HOOK(SetGridText),
                KV_HOOK(MarcarModificado),  KV_HOOK(ActualizaTodo)};
    }
};

// The test grid's column of a test's channel keys, one character each.
constexpr int kChannelsColumn = 25;

// One channel line of a test file, as read.
struct ChannelInfo {
    int code = 0;
    QString name, unit;
    float maxv = 0, loadfactor = 0;
    i16 freq = 0;
    i32 count = 0;
    QString formula;
    i16 calculated = 0;
};

enum class ChannelInfoResult {
    Skipped, // no channel: an unreadable line or a count of 0
    Created,
    Damaged, // a count below 0 or beyond what the file holds: nothing created
};

// The fields of a channel line ("C H|name|unit|maxv|...|"); code 124, whose
// key is the separator, reads from its hexadecimal field ("| 7C|name|...").
// Nothing for an empty value or one whose first field has no key.
std::optional<ChannelInfo> readChannelInfo(const QString &value);

// The five bytes of the "F" command.
QByteArray commandF(int a, int b, int c);
// Analog set-up values of a row: 1 for exactly 2.5 V, else 0; the
// frequency in tens of hertz, halves to even.
int voltageCode(float chvoltage);
int frequencyByte(double chfreq);

// The calculated channels editor's list items: "74-Name", and the code of
// an item (its first two characters in hexadecimal; -1 for none).
QString channelItem(int code, const QString &name);
int itemCode(const QString &item);
// The code "+" proposes for the selected test: after its last channel's
// code, at least 116, one the test lacks, never 124 ("|"); -1 when none
// is left below 256.
int NextCalculatedCode(kv::chart::KVView38 &chart);

// The fields the calculated channels editor shows for a code that neither
// the test nor the table has: a new channel's name "CH", unit "u", one
// decimal, no formula, and a maximum of 0, which limits nothing.
QVariant NewChannelItem(int item);

// Number of rows of the live channel table, those appended for codes of
// test channels that channels.ini lacks included.
int LiveRowCount(kv::chart::KVView38 &chart);

// Text n of the language table, or the English text while none is loaded.
QString langText(const kv::common::App &app, int n, const QString &english);

class ChannelTable
{
public:
    explicit ChannelTable(kv::common::App &app) : app(app) {}
    ChannelTable(const ChannelTable &) = delete;
    ChannelTable &operator=(const ChannelTable &) = delete;

    void LoadChannels();
    void LoadPresets();
    void SaveChannels();

    // Test channels (on the chart's selected test).
    void CopiarCanalTest(i16 code);
    void AddCalculatedChannels();
    void UpdateSpecialChannels(QString &device_channels, i16 &calc_engine_rpm);
    void MarcarTestsModificados();

    // Channel lines of test files.
    QString ChannelInfoText(i16 test);
    // `maxCount`: the most samples a channel of the file can hold.
    ChannelInfoResult ParseChannelInfo(const QString &value, i32 maxCount);
    // A code the table lacks gets a row after the last one, named after the
    // test channel, so the channel list, the cursor panel and the chart's
    // selection find it; nothing for a code the table has.
    void AppendTableRow(const ChannelInfo &info);

    // Removes channel `idx` (never the first) of the selected test once
    // `ask` answers the question with Yes: the key leaves the test's
    // channel list, the test is marked changed, the chart selects its first
    // channel and everything is refreshed with recalculation. False when
    // nothing was removed.
    bool RemoveTestChannel(i16 idx, const QString &testName,
                           const std::function<bool(const QString &question)> &ask);

    // Analog input set-up.
    void SendCommandF(int a, int b, int c);
    // The "F" frame of a row, when the link is open and the device takes
    // it; then the request of the channel configuration.
    void SendAnalogSetup(int row);
    void RequestChannelConfig();
    // Up to firmware 3 no row samples above 50 Hz: such rows get 50; the
    // number of rows changed.
    int LimitFrequencies();

    bool portOpen() const { return hooks.port_open && hooks.port_open(); }

    kv::common::App &app;
    PresetList channel_presets;
    // -1 while the channel settings window waits for its "C" answer.
    i16 chlist_request = 0;
    // The open channel settings window's ActualizaFreqs; empty while closed.
    std::function<void()> ActualizaFreqs;
    ChannelHooks hooks;
    // Folder of channels.ini and ch_presets.ini; empty: the program's data folders.
    QString dataFolder;

private:
    QString dataFile(const QString &name) const;
    bool loadRow(int row, QString record);
    void resetRow(int row);
    void loadOverrides(int row, int code, QString &tableText);
    void loadCalibration(int row, QString tableText);
    void loadScaleRanges();
};

} // namespace kv::channels
