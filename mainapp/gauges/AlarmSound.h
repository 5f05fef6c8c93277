// The warning sound: a wave file played without waiting; the system beep
// when no sound device is there (or no sound module), or the file cannot be
// played.
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace kv::gaugewin
{

class WavePlayer;

class AlarmSound
{
public:
    AlarmSound();
    ~AlarmSound();

    enum class Played { Wave, Beep };
    // A new start replaces a sound still playing.
    Played play(const QString &path);

    // Whether a sound output exists; tests stand in for the device.
    std::function<bool()> deviceAvailable;
    std::function<void()> beep;

private:
    // The sound module, loaded at the first call; null when it is missing.
    WavePlayer *player();

    std::unique_ptr<WavePlayer> player_;
    bool playerLoaded_ = false;
};

} // namespace kv::gaugewin
