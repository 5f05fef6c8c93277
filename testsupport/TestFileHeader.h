// Reading the header of a test file the program wrote.
#pragma once

#include <QFile>
#include <QString>

#include <optional>

namespace kv::test
{

// The value of the header line "key=value" of the test file at `path`;
// none when the file or the line is missing.
inline std::optional<QString> TestFileHeaderValue(const QString &path, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray prefix = (key + QLatin1Char('=')).toLatin1();
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return QString::fromLatin1(line.mid(prefix.size())).trimmed();
    return std::nullopt;
}

} // namespace kv::test
