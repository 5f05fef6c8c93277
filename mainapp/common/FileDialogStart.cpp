#include "FileDialogStart.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace kv::common
{
namespace
{

bool usableFolder(const QString &folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !IsSystemFolder(folder);
}

QMimeType typeByName(const QFileInfo &info)
{
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

bool IsSystemFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    const QString full = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    for (const char *system : {"/proc", "/sys", "/dev"}) {
        const QString root = QString::fromLatin1(system);
        if (full == root || full.startsWith(root + u'/'))
            return true;
    }
    return false;
}

FileDialogStart FileDialogStartOf(const QString &path, const QString &fallback)
{
    const QString home = usableFolder(fallback) ? QFileInfo(fallback).absoluteFilePath()
                                                : QDir::homePath();
    if (path.isEmpty())
        return {home, {}};
    const QFileInfo info(QFileInfo(path).isAbsolute() ? path : QDir(home).filePath(path));
    if (info.isDir())
        return {usableFolder(info.absoluteFilePath()) ? info.absoluteFilePath() : home, {}};
    const QString folder = info.absolutePath();
    return {usableFolder(folder) ? folder : home, info.fileName()};
}

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    if (!info.isFile())
        return icon(info.isRoot() ? Drive : info.isDir() ? Folder : File);
    const QMimeType mime = typeByName(info);
    return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(File)));
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    const QMimeType mime = typeByName(info);
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

} // namespace kv::common
