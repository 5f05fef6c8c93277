/*
 * Works out where the file dialogs open and which folder they remember. Each kind of file has its
 * own remembered folder, which is used before the program's folder.
 */
#include "DialogFolders.h"

#include "App.h"
#include "Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace kv::common
{

QString ProgramFolder(const App &app)
{
    return app.cfg.test_folder.isEmpty() ? QDir::homePath() : app.cfg.test_folder;
}

QString DialogFolder(const App &app, const Dialogs &dialogs, const QString &kind)
{
    const QString last = dialogs.lastFolder(kind);
    return last.isEmpty() ? ProgramFolder(app) : last;
}

QString InDialogFolder(const App &app, const Dialogs &dialogs, const QString &kind,
                       const QString &name)
{
    // An absolute name is kept as given; a relative one is placed in the dialog folder.
    if (QFileInfo(name).isAbsolute())
        return name;
    return QDir(DialogFolder(app, dialogs, kind)).filePath(name);
}

void RememberDialogFolder(Dialogs &dialogs, const QString &kind, const QString &chosen)
{
    // A cancelled dialog returns an empty name, which leaves the remembered folder as it was.
    if (!chosen.isEmpty())
        dialogs.setLastFolder(kind, QFileInfo(chosen).absolutePath());
}

} // namespace kv::common
