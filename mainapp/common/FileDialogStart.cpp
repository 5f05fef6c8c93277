/*
 * Decides where a file dialog opens and supplies an icon provider that never reads the files it
 * lists. FileDialogStartOf splits a path into a folder and a name, and replaces a missing or
 * system folder with the fallback or the home folder. IsSystemFolder resolves links, so a link
 * into /proc counts as a system folder. The icon provider caches one icon and type per name
 * ending, guarded by a mutex.
 */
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

// What a file's type depends on in its name: all after its first dot (a
// leading dot excepted), else the whole name.
QString nameEnding(const QString &name)
{
    // Starting the search at index 1 keeps a hidden file's leading dot: .bashrc is its own ending,
    // archive.tar.gz gives .tar.gz, and README gives README.
    const qsizetype dot = name.indexOf(u'.', 1);
    return dot < 0 ? name : name.mid(dot);
}

} // namespace

bool IsSystemFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // A path that does not exist has no canonical form, so its cleaned absolute path is checked
    // instead.
    const QString full = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    for (const char *system : {"/proc", "/sys", "/dev"}) {
        const QString root = QString::fromLatin1(system);
        // The added slash keeps names such as /device or /process from matching.
        if (full == root || full.startsWith(root + u'/'))
            return true;
    }
    return false;
}

FileDialogStart FileDialogStartOf(const QString &path, const QString &fallback)
{
    // The fallback is used only when it passes usableFolder itself; otherwise the home folder is
    // used.
    const QString home = usableFolder(fallback) ? QFileInfo(fallback).absoluteFilePath()
                                                : QDir::homePath();
    if (path.isEmpty())
        return {home, {}};
    // A relative path is resolved inside the folder chosen just above.
    const QFileInfo info(QFileInfo(path).isAbsolute() ? path : QDir(home).filePath(path));
    if (info.isDir())
        return {usableFolder(info.absoluteFilePath()) ? info.absoluteFilePath() : home, {}};
    const QString folder = info.absolutePath();
    // When a file's folder is unusable, the dialog opens in the fallback but still offers the
    // name: /proc/x.txt gives the fallback folder and x.txt.
    return {usableFolder(folder) ? folder : home, info.fileName()};
}

NameOnlyIconProvider::Kind NameOnlyIconProvider::kindOf(const QFileInfo &info) const
{
    const QString name = info.fileName();
    const QString ending = nameEnding(name);
    // The lock covers both the lookup and the insert, because the model may ask from another
    // thread.
    const QMutexLocker lock(&mutex_);
    if (const auto known = kinds_.constFind(ending); known != kinds_.cend())
        return *known;
    // MatchExtension decides by the name alone, so the file itself is never opened.
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    const Kind kind{
        QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(File))),
        mime.comment().isEmpty() ? mime.name() : mime.comment()};
    return *kinds_.insert(ending, kind);
}

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    if (!info.isFile())
        return icon(info.isRoot() ? Drive : info.isDir() ? Folder : File);
    return kindOf(info).icon;
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (!info.isFile())
        return QFileIconProvider::type(info);
    return kindOf(info).type;
}

} // namespace kv::common
