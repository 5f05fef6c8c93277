/*
 * Thin wrappers over Qt for three desktop services: choosing a folder, moving a file to the trash
 * and listing font families. The folder chooser passes straight through the given Dialogs object.
 * The font list takes Qt's families for one writing system, chosen from a Windows character-set
 * code, then filters them by face and by scalability.
 */
#include "ShellServices.h"

#include "Dialogs.h"

#include <QFile>
#include <QFontDatabase>

namespace kv::common
{
namespace
{

// Any code not listed falls to Latin, so an unrecognised charset still yields the Latin families
// and never an empty writing-system query.
QFontDatabase::WritingSystem writingSystem(int charset)
{
    switch (charset) {
    case 128:
        return QFontDatabase::Japanese;
    case 129:
    case 130:
        return QFontDatabase::Korean;
    case 134:
        return QFontDatabase::SimplifiedChinese;
    case 136:
        return QFontDatabase::TraditionalChinese;
    case 161:
        return QFontDatabase::Greek;
    case 163:
        return QFontDatabase::Vietnamese;
    case 177:
        return QFontDatabase::Hebrew;
    case 178:
        return QFontDatabase::Arabic;
    case 204:
        return QFontDatabase::Cyrillic;
    case 222:
        return QFontDatabase::Thai;
    default:
        return QFontDatabase::Latin; // ANSI, Central European, Turkish, Baltic
    }
}

} // namespace

QString BrowseForFolder(Dialogs &dialogs, QWidget *owner, const QString &title,
                        const QString &initial)
{
    return dialogs.getExistingDirectory(owner, title, initial);
}

bool MoveToTrash(const QString &path)
{
    return QFile::moveToTrash(path);
}

QStringList EnumerateFonts(bool allFonts, const QString &face, int charset)
{
    QStringList out;
    // With `face` set, only families equal to it ignoring case pass, so the result is empty when
    // that family lacks the chosen writing system.
    for (const QString &family : QFontDatabase::families(writingSystem(charset))) {
        if (!face.isEmpty() && family.compare(face, Qt::CaseInsensitive) != 0)
            continue;
        if (allFonts || QFontDatabase::isScalable(family))
            out << family;
    }
    return out;
}

} // namespace kv::common
