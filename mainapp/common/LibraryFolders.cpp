/*
 * Lists the executable's folder, then the ../lib folder beside it, as search folders.
 */
#include "LibraryFolders.h"

#include <QCoreApplication>
#include <QDir>

namespace kv::common
{

QStringList LibraryFolders()
{
    const QString dir = QCoreApplication::applicationDirPath();
    return {dir, QDir(dir).filePath(QStringLiteral("../lib"))};
}

} // namespace kv::common
