/*
 * Registers .kv1 files with the desktop for the current user. It builds a shared-mime-info package
 * and a desktop entry in memory, then writes each one only when its bytes differ from the file
 * already on disk. Both paths hang off dataHome, so XDG_DATA_HOME moves everything.
 * RegisterFileType's result tells whether anything changed, and RefreshDesktopDatabases then runs
 * the system's cache tools over the two folders.
 */
#include "FileAssociation.h"

#include "SameBytes.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace kv::common
{
namespace
{

QString dataHome()
{
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // An empty or unset XDG_DATA_HOME falls back to ~/.local/share under the home folder.
    return xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : xdg;
}

// Escapes of a string value of a desktop entry.
QString escapeValue(const QString &value)
{
    QString out;
    // Each character is handled once, so a backslash in the input becomes two and the escapes
    // added here are never escaped again.
    for (const QChar c : value) {
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Writes the file unless it already holds exactly these bytes.
bool writeIfDifferent(const QString &path, const QByteArray &bytes)
{
    // False is returned both when the file already matches and on any failure, so false means the
    // disk was not changed.
    if (FileHolds(path, bytes))
        return false;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

const QString kComment = QStringLiteral("Korvalint KVx file");

QByteArray mimePackage()
{
    // The comment is HTML-escaped because it is placed inside XML; the MIME type is inserted as it
    // stands.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/"
                          "shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>%2</comment>\n"
                          "    <glob pattern=\"*.kv1\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(kKv1MimeType, kComment.toHtmlEscaped())
        .toUtf8();
}

QByteArray desktopEntry(const QString &program)
{
    // The program is first quoted as one Exec argument with %f appended for the file to open. The
    // whole value then gets the string escapes, so a backslash already escaped for Exec is doubled
    // again.
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Korvalint38\n"
                                  "Comment=") +
                   escapeValue(kComment) + QStringLiteral("\nExec=") +
                   escapeValue(DesktopExecArgument(program) + QStringLiteral(" %f")) +
                   QStringLiteral("\n");
    const std::string icon = kv::platform::findDataFile("pelvarstonix.ico");
    // Without the icon file the Icon key is left out.
    if (!icon.empty())
        text += QStringLiteral("Icon=") + escapeValue(QString::fromStdString(icon)) + u'\n';
    // NoDisplay keeps the entry out of menus while it can still be used to open files of this
    // type.
    text += QStringLiteral("MimeType=") + kKv1MimeType +
            QStringLiteral(";\nTerminal=false\nNoDisplay=true\n");
    return text.toUtf8();
}

} // namespace

QString MimePackagePath()
{
    return dataHome() + QStringLiteral("/mime/packages/korvalint38-kv1.xml");
}

QString DesktopEntryPath()
{
    return dataHome() + QStringLiteral("/applications/korvalint38.desktop");
}

QString DesktopExecArgument(const QString &argument)
{
    // These characters force quoting, and an empty argument is quoted as well, giving "".
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    for (const QChar c : argument) {
        // Only quoted arguments need these backslashes, because each of the four characters is
        // reserved and so forces quoting. For example, /opt/my app/run becomes "/opt/my app/run".
        if (quote && (c == u'"' || c == u'`' || c == u'$' || c == u'\\'))
            out += u'\\';
        out += c;
        // A percent sign is doubled whether or not the argument is quoted, since a single % would
        // be read as a field code: 50% becomes 50%%.
        if (c == u'%')
            out += u'%';
    }
    return quote ? u'"' + out + u'"' : out;
}

bool RegisterFileType(const QString &program)
{
    const bool mime = writeIfDifferent(MimePackagePath(), mimePackage());
    const bool desktop = writeIfDifferent(DesktopEntryPath(), desktopEntry(program));
    // Both writes happen before the results are combined, so neither file is skipped.
    return mime || desktop;
}

void RefreshDesktopDatabases()
{
    const struct {
        const char *tool;
        QString folder;
    } updates[] = {{"update-mime-database", dataHome() + QStringLiteral("/mime")},
                   {"update-desktop-database", dataHome() + QStringLiteral("/applications")}};
    for (const auto &u : updates) {
        // A tool not found on PATH is skipped. A tool that is found is started detached, so
        // nothing waits for it or checks its result.
        const QString tool = QStandardPaths::findExecutable(QString::fromLatin1(u.tool));
        if (!tool.isEmpty())
            QProcess::startDetached(tool, {u.folder});
    }
}

} // namespace kv::common
