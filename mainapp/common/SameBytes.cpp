/*
 * Compares a file with bytes; a failed open or a differing size answers false before anything is
 * read.
 */
#include "SameBytes.h"

#include <QFile>

namespace kv::common
{

bool FileHolds(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.size() == bytes.size() && file.readAll() == bytes;
}

} // namespace kv::common
