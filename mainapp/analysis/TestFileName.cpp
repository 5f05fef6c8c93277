#include "TestFileName.h"

#include <QDir>

namespace kv::analysis
{

std::optional<QString> testFileName(const QString &name)
{
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
        name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0)))
        return std::nullopt;
    return name + QStringLiteral(".kv1");
}

std::optional<QString> TestFilePath(const QString &folder, const QString &name)
{
    const std::optional<QString> file = testFileName(name);
    if (!file)
        return std::nullopt;
    return QDir(folder).filePath(*file);
}

} // namespace kv::analysis
