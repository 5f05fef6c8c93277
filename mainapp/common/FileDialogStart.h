// Where a file dialog opens, and what it may look at there: the program's
// own folders, never a system folder (/proc, /sys, /dev), whose files can
// block a reader for ever (/proc/kmsg waits for the kernel's next line).
#pragma once

#include <QFileIconProvider>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QString>

namespace kv::common
{

// True for /proc, /sys and /dev and anything below them, links followed.
bool IsSystemFolder(const QString &path);

struct FileDialogStart {
    QString folder; // an existing folder, never a system one
    QString name;   // the file name offered, maybe empty
};

// `path`'s folder (or `path` itself when it is a folder) when it exists and
// is no system folder, else `fallback` (else the home folder); a relative
// `path` is taken in `fallback`. The file name of `path` is kept.
FileDialogStart FileDialogStartOf(const QString &path, const QString &fallback);

// Icons and types by a file's name alone: nothing opens a listed file. The
// type is looked up once per name ending (all after the name's first dot,
// or the whole name without one), for every file that ends so.
class NameOnlyIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

private:
    struct Kind {
        QIcon icon;
        QString type;
    };
    // The model may ask from its gatherer's thread.
    Kind kindOf(const QFileInfo &info) const;
    mutable QMutex mutex_;
    mutable QHash<QString, Kind> kinds_;
};

} // namespace kv::common
