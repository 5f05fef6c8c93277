// The sound output lives in a module of its own, loaded at the first sound:
// the multimedia libraries (and the sound server's) stay out of the
// program's start.
#pragma once

#include <QString>

namespace kv::gaugewin
{

class WavePlayer
{
public:
    virtual ~WavePlayer() = default;
    // Whether the system has a sound output.
    virtual bool hasOutput() const = 0;
    // Starts a wave file without waiting; a new start replaces one playing.
    virtual void play(const QString &absolutePath) = 0;
};

// The module's file name (without its suffix) and its one export.
inline constexpr char kWavePlayerModule[] = "kv_waveplayer";
inline constexpr char kCreateWavePlayer[] = "kvCreateWavePlayer";
using CreateWavePlayerFn = WavePlayer *(*)();

} // namespace kv::gaugewin
