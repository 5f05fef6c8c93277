/*
 * Gives the fuzz targets one temporary folder for the whole run and writes each input into it as a
 * file. folder() makes the folder on its first call and points XDG_CONFIG_HOME and XDG_STATE_HOME
 * at subfolders of it. writeInput then stores the bytes under a name there, truncating earlier
 * content.
 */
#include "FuzzFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace kv::fuzz
{

QString folder()
{
    static QTemporaryDir dir;
    // This lambda runs only on the first call, so the environment is set before any path is handed
    // out.
    static const bool prepared = [] {
        ::setenv("XDG_CONFIG_HOME", qPrintable(dir.filePath(QStringLiteral("config"))), 1);
        ::setenv("XDG_STATE_HOME", qPrintable(dir.filePath(QStringLiteral("state"))), 1);
        return QDir().mkpath(dir.filePath(QStringLiteral("files")));
    }();
    (void)prepared;
    return dir.filePath(QStringLiteral("files"));
}

QString writeInput(const QString &name, const std::uint8_t *data, std::size_t size)
{
    const QString path = QDir(folder()).filePath(name);
    QFile f(path);
    // If the open fails, nothing is written, but the path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    return path;
}

} // namespace kv::fuzz
