// The controller's eight relay outputs (parameter 211, one bit per relay):
// the mask last shown, per-relay automatic off times, the momentary Start
// output (bit 6), and the captions kept in the settings store.
#pragma once

#include "ParamWindow.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace kv::common
{
class App;
}

namespace kv::devicelink
{

class DeviceLink;

class Relays final : public ParamWindow
{
public:
    static constexpr std::int16_t kCtrlRelays = 211;
    static constexpr int kStartBit = 6;
    // The Start output is never held longer than this.
    static constexpr std::int64_t kStartLimitMs = 10000;
    static const std::array<const char *, 8> kDesignCaptions;

    Relays(kv::common::App &app, DeviceLink &link);

    // Shows the mask in force and the one waiting for a table transfer's
    // end (the same when none waits) on the panel (null: no panel).
    std::function<void(std::int16_t mask, std::int16_t waiting)> ShowMask;

    // Switches one relay through the gate, from the mask last set; false,
    // and nothing changes, when the gate neither takes it nor keeps it for
    // a table transfer's end.
    bool SetRelay(int bit, bool on);
    void MostrarRelays(std::int16_t mask);
    void RelayTimers();
    void LoadRelaySettings();
    void SaveRelaySettings();
    // The main window's parameter-window part: only the relay mask.
    void Update(std::int16_t &key, float &value) override;

    // The momentary Start output: pressed, released, and the 100 ms repeat
    // (which also releases it once it was held for the limit).
    void StartPressed();
    void StartReleased();
    void StartRepeat();
    bool startHeld() const { return startHeldSince_ != 0; }

    std::int16_t relay_bits = 0;
    std::array<float, 8> relay_time{};         // s; 0: stays on
    std::array<std::int64_t, 8> relay_off_at{}; // monotonic ms; 0: none
    std::array<QString, 8> captions;
    // The button whose rename menu is open (6: the Start label) and its
    // caption then.
    int relay_edit_index = 0;
    QString relay_edit_caption;

    // The mask as last set: the one waiting for a transfer, else in force.
    std::int16_t setBits() const;

private:
    // Sends a mask; true when it went out or waits for a transfer.
    bool sendMask(int mask);
    void showPanel() const;

    kv::common::App &app_;
    DeviceLink &link_;
    std::int64_t startHeldSince_ = 0;
};

} // namespace kv::devicelink
