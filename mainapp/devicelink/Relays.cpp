/*
 * Keeps the controller's eight relay outputs as one mask, sent as parameter kCtrlRelays through
 * DeviceLink. setBits prefers the mask still waiting for a table transfer's end over the one last
 * shown, so each SetRelay builds on the latest request. Relays with a run time get a monotonic off
 * time, which RelayTimers checks. The Start bit is momentary: StartPressed records when it was
 * set, StartRepeat re-sends the mask, and the bit is released after kStartLimitMs. Captions and
 * run times are read from and written to the "relays" settings section.
 */
#include "Relays.h"

#include "DeviceLink.h"

#include "mainapp/common/App.h"
#include "mainapp/common/NumberText.h"

#include "platform/MonoClock.h"

#include <algorithm>
#include <cmath>

namespace kv::devicelink
{

namespace
{

const QString kSection = QStringLiteral("relays");

// For example, 3 gives "func_name_3", and timerKey(3) gives "timer_3".
QString captionKey(int n)
{
    return QStringLiteral("func_name_") + QString::number(n);
}

QString timerKey(int n)
{
    return QStringLiteral("timer_") + QString::number(n);
}

} // namespace

// The index is the bit number, so index 6 is the "Start" caption of kStartBit.
const std::array<const char *, 8> Relays::kDesignCaptions = {
    "Func4", "Func3", "Fan2", "Fan1", "Func2", "Func1", "Start", "Ignition"};

Relays::Relays(kv::common::App &app, DeviceLink &link) : app_(app), link_(link)
{
    for (int n = 0; n < 8; ++n)
        captions[n] = QString::fromLatin1(kDesignCaptions[n]);
}

// A waiting value of 68.0 gives 68; when nothing waits, relay_bits is returned.
std::int16_t Relays::setBits() const
{
    return static_cast<std::int16_t>(
        std::lround(link_.WaitingValue(kCtrlRelays).value_or(float(relay_bits))));
}

void Relays::showPanel() const
{
    if (ShowMask)
        ShowMask(relay_bits, setBits());
}

bool Relays::sendMask(int mask)
{
    const auto by = link_.sentByOperator();
    if (link_.SendParamValue(kCtrlRelays, float(mask))) {
        MostrarRelays(static_cast<std::int16_t>(mask));
        return true;
    }
    // Not taken, the panel shows what the program keeps and what waits.
    showPanel();
    // Returns true only when the gate kept this very mask waiting.
    return setBits() == mask;
}

bool Relays::SetRelay(int bit, bool on)
{
    if (bit < 0 || bit > 7)
        return false;
    // Made from what was last set, bit by bit, waiting or not.
    const int c = 1 << bit;
    const int from = setBits();
    // With 64 set, switching bit 2 on gives 64 | 4 = 68, and switching bit 6 off gives 64 & 191 =
    // 0.
    const int mask = on ? from | c : from & (255 - c);
    if (!sendMask(mask))
        return false;
    // A run time of 2.5 s gives now + 2500 ms; switching off, or having no run time, clears any
    // pending off time.
    relay_off_at[bit] = on && relay_time[bit] > 0
                            ? kv::platform::nowMs() + std::llround(double(relay_time[bit]) * 1000.0)
                            : 0;
    return true;
}

void Relays::MostrarRelays(std::int16_t mask)
{
    relay_bits = mask;
    showPanel();
}

void Relays::RelayTimers()
{
    const std::int64_t now = kv::platform::nowMs();
    const auto by = link_.sentBy(Sender::Automatic);
    for (int n = 0; n < 8; ++n)
        if (relay_off_at[n] > 0 && now >= relay_off_at[n]) {
            // Cleared before switching, so a refused switch-off is not retried on the next call.
            relay_off_at[n] = 0;
            SetRelay(n, false);
        }
    // Releases Start even when the repeat stops arriving.
    if (startHeld() && now - startHeldSince_ >= kStartLimitMs)
        StartReleased();
}

void Relays::LoadRelaySettings()
{
    for (int n = 0; n < 8; ++n) {
        const QString caption = app_.store.read(kv::common::kAppSettings, kSection, captionKey(n), {});
        // An empty stored caption keeps the current one.
        if (!caption.isEmpty())
            captions[n] = caption;
        relay_time[n] = kv::common::readSingle(
            app_.store.read(kv::common::kAppSettings, kSection, timerKey(n), {}));
    }
    showPanel();
}

void Relays::SaveRelaySettings()
{
    for (int n = 0; n < 8; ++n) {
        app_.store.write(kv::common::kAppSettings, kSection, captionKey(n), captions[n]);
        app_.store.write(kv::common::kAppSettings, kSection, timerKey(n),
                         kv::common::plainSingle(relay_time[n]));
    }
}

void Relays::Update(std::int16_t &key, float &value)
{
    if (key != kCtrlRelays)
        return;
    // NaN fails both comparisons and becomes 0 too.
    if (!(value >= 0 && value <= 255))
        value = 0;
    MostrarRelays(static_cast<std::int16_t>(std::lround(value)));
}

void Relays::StartPressed()
{
    if (SetRelay(kStartBit, true))
        startHeldSince_ = std::max<std::int64_t>(kv::platform::nowMs(), 1);
}

void Relays::StartReleased()
{
    if (!startHeld())
        return;
    startHeldSince_ = 0;
    SetRelay(kStartBit, false);
}

void Relays::StartRepeat()
{
    if (!startHeld())
        return;
    if (kv::platform::nowMs() - startHeldSince_ >= kStartLimitMs) {
        StartReleased();
        return;
    }
    // Re-sending the same mask keeps the output held.
    sendMask(setBits());
}

} // namespace kv::devicelink
