// The sound module: wave files through Qt Multimedia.
#include "WavePlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace
{

// A single QSoundEffect is held, so only one sound can play at a time.
class SoundEffectPlayer final : public kv::gaugewin::WavePlayer
{
public:
    bool hasOutput() const override { return !QMediaDevices::audioOutputs().isEmpty(); }
    void play(const QString &absolutePath) override
    {
        // Stopping first makes a new start replace a sound that is still playing.
        effect_.stop();
        effect_.setSource(QUrl::fromLocalFile(absolutePath));
        effect_.play();
    }

private:
    QSoundEffect effect_;
};

} // namespace

// extern "C" keeps the name unmangled so the loader can find it by the kCreateWavePlayer string;
// the caller owns the returned player.
extern "C" Q_DECL_EXPORT kv::gaugewin::WavePlayer *kvCreateWavePlayer()
{
    return new SoundEffectPlayer;
}
