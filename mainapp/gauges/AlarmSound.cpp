/*
 * Plays an alarm wave file through a sound module loaded on demand from the library folders, and
 * falls back to the replaceable beep function otherwise. deviceAvailable and beep are plain
 * function members, so a test can swap either. player() searches for the module once and keeps the
 * result, including a failed search, for the rest of the object's life.
 */
#include "AlarmSound.h"

#include "WavePlayer.h"
#include "mainapp/common/LibraryFolders.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace kv::gaugewin
{

AlarmSound::AlarmSound()
    : deviceAvailable([this] { return player() && player()->hasOutput(); }),
      beep([] { QApplication::beep(); })
{
}

AlarmSound::~AlarmSound() = default;

WavePlayer *AlarmSound::player()
{
    // The flag is set before the search, so when no folder holds the module the search is not
    // repeated on later calls.
    if (!playerLoaded_) {
        playerLoaded_ = true;
        // It stays loaded for the rest of the run.
        for (const QString &folder : kv::common::LibraryFolders()) {
            QLibrary module(QDir(folder).filePath(QLatin1String(kWavePlayerModule)));
            // The first folder whose module resolves the factory symbol wins; later folders are
            // not tried.
            if (const auto create =
                    reinterpret_cast<CreateWavePlayerFn>(module.resolve(kCreateWavePlayer))) {
                player_.reset(create());
                break;
            }
        }
    }
    return player_.get();
}

AlarmSound::Played AlarmSound::play(const QString &path)
{
    // No device, no file at that path or no loaded player each lead to the beep instead of a wave.
    if (!deviceAvailable() || !QFileInfo(path).isFile() || !player()) {
        beep();
        return Played::Beep;
    }
    player()->play(QFileInfo(path).absoluteFilePath());
    return Played::Wave;
}

} // namespace kv::gaugewin
