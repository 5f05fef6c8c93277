// The warning sound: a wave file played without waiting; the system beep
// when no sound device is there or the file cannot be played.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSoundEffect;

namespace kv::gaugewin
{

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
    std::unique_ptr<QSoundEffect> effect_;
};

} // namespace kv::gaugewin
