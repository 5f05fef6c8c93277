/*
 * Reads and writes text files in the Windows-1252 code page and splits their content. splitLines
 * accepts CR, LF or CRLF line endings. inputItems splits a line on commas, allowing items in
 * double quotes. AppendFile keeps one file open for appending, converting each string it writes
 * and flushing it at once.
 */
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

QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CRLF counts as one break, so "a", CRLF, "b" gives two lines, while a lone CR or LF each
        // end a line, so two LFs in a row give an empty line between them.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A final line break adds no empty line after it.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

QStringList inputItems(const QString &line)
{
    QStringList items;
    int i = 0;
    // The <= lets one more pass run after the last comma, so a trailing comma gives a final empty
    // item and an empty line gives one empty item.
    while (i <= line.size()) {
        while (i < line.size() && line[i] == u' ')
            ++i;
        QString item;
        // A quoted item keeps its spaces and ends at the next quote or at the end of the line;
        // anything between the closing quote and the next comma is dropped.
        if (i < line.size() && line[i] == u'"') {
            const qsizetype close = line.indexOf(u'"', i + 1);
            const qsizetype end = close < 0 ? line.size() : close;
            item = line.mid(i + 1, end - i - 1);
            i = static_cast<int>(end) + 1;
            const qsizetype comma = line.indexOf(u',', i);
            i = comma < 0 ? static_cast<int>(line.size()) + 1 : static_cast<int>(comma) + 1;
        } else {
            const qsizetype comma = line.indexOf(u',', i);
            const qsizetype end = comma < 0 ? line.size() : comma;
            // Unquoted items are trimmed of surrounding spaces.
            item = line.mid(i, end - i).trimmed();
            i = static_cast<int>(end) + 1;
        }
        items << item;
    }
    return items;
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
    // A read error after a successful open is also reported, and text is left unchanged.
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
    // Closing first lets the same object switch to another file, and the file's folder is created
    // before it is opened.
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
    // True only when every byte was written and flushed; writing to a file that is not open fails.
    return file_.write(bytes) == bytes.size() && file_.flush();
}

bool AppendFile::writeLine(const QString &text)
{
    // Lines end in CRLF on every platform.
    return write(text + QStringLiteral("\r\n"));
}

} // namespace kv::common
