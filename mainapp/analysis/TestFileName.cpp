/*
 * Turns a test name into its ".kv1" file name and its path, and finds the first unused numbered
 * variant of a name. Both TestFilePath and FreeTestName check the name through testFileName first,
 * so a name it refuses gives nothing from either.
 */
#include "TestFileName.h"

#include <QDir>
#include <QFileInfo>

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

std::optional<QString> FreeTestName(const QString &folder, const QString &name)
{
    if (!testFileName(name))
        return std::nullopt;
    // The loop has no upper bound and ends only at a free path; for "run" with "run_2.kv1"
    // present, "run_3" is returned.
    for (int n = 2;; ++n) {
        const QString candidate = name + u'_' + QString::number(n);
        const std::optional<QString> path = TestFilePath(folder, candidate);
        if (path && !QFileInfo::exists(*path))
            return candidate;
    }
}

} // namespace kv::analysis
