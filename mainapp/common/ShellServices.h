// The folder chooser, the list of font families and the desktop's trash.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace kv::common
{

class Dialogs;

// The folder the user picks (only file-system folders), "" when cancelled.
QString BrowseForFolder(Dialogs &dialogs, QWidget *owner, const QString &title,
                        const QString &initial);

// Moves a file to the desktop's trash; false when it could not.
bool MoveToTrash(const QString &path);

// Font families that can show the Windows character set `charset`; all
// families, or only the scalable ones; `face` not empty: that family only.
QStringList EnumerateFonts(bool allFonts, const QString &face, int charset);

} // namespace kv::common
