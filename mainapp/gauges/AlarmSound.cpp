#include "AlarmSound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace kv::gaugewin
{

AlarmSound::AlarmSound()
    : deviceAvailable([] { return !QMediaDevices::audioOutputs().isEmpty(); }),
      beep([] { QApplication::beep(); })
{
}

AlarmSound::~AlarmSound() = default;

AlarmSound::Played AlarmSound::play(const QString &path)
{
    if (!deviceAvailable() || !QFileInfo(path).isFile()) {
        beep();
        return Played::Beep;
    }
    if (!effect_)
        effect_ = std::make_unique<QSoundEffect>();
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    effect_->play();
    return Played::Wave;
}

} // namespace kv::gaugewin
