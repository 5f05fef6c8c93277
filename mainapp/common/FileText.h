// Text files of the program: single-byte codec, lines ended by CR LF, CR or
// LF, and a log file held open for appending.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

namespace kv::common
{

QString fromFileBytes(const QByteArray &bytes);
QByteArray toFileBytes(const QString &text);

// Lines of a text; a final line break does not start another line.
QStringList splitLines(const QString &text);

// Items of a line as comma-delimited text input reads them: an item ends at
// a comma outside double quotes or at the line's end, leading and trailing
// blanks are dropped, quotes removed.
QStringList inputItems(const QString &line);

// Reads a whole text file; false when it cannot be opened or read.
bool readTextFile(const QString &path, QString &text, QString *error = nullptr);

// A text file opened for appending (created when missing) and held open.
class AppendFile
{
public:
    bool open(const QString &path);
    bool isOpen() const { return file_.isOpen(); }
    QString errorString() const { return file_.errorString(); }
    QString path() const { return file_.fileName(); }
    // Appends the text and CR LF, flushed at once; false on a write error.
    bool writeLine(const QString &text);
    // Appends the bytes of the text as they are.
    bool write(const QString &text);
    void close() { file_.close(); }

private:
    QFile file_;
};

} // namespace kv::common
