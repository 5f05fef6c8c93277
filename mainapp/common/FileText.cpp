#include "FileText.h"

#include "platform/Cp1252.h"

#include <QFileInfo>

#include "platform/Paths.h"

namespace kv::common
{

QString fromFileBytes(const QByteArray &bytes)
{
    const std::u16string text =
        kv::platform::decodeCp1252(std::string_view(bytes.constData(), bytes.size()));
    return QString::fromStdU16String(text);
}

QByteArray toFileBytes(const QString &text)
{
    const std::string bytes = kv::platform::encodeCp1252(text.toStdU16String());
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

bool readTextFile(const QString &path, QString &text, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    text = fromFileBytes(bytes);
    return true;
}

bool AppendFile::open(const QString &path)
{
    file_.close();
    kv::platform::ensureDir(QFileInfo(path).absolutePath().toStdString());
    file_.setFileName(path);
    return file_.open(QIODevice::WriteOnly | QIODevice::Append);
}

bool AppendFile::write(const QString &text)
{
    if (!file_.isOpen())
        return false;
    const QByteArray bytes = toFileBytes(text);
    return file_.write(bytes) == bytes.size() && file_.flush();
}

bool AppendFile::writeLine(const QString &text)
{
    return write(text + QStringLiteral("\r\n"));
}

} // namespace kv::common
