// Whether a file already holds given bytes, so that writing them again
// (and syncing them to the disk) can be skipped.
#pragma once

#include <QByteArray>
#include <QString>

namespace kv::common
{

bool FileHolds(const QString &path, const QByteArray &bytes);

} // namespace kv::common
