// Where the file dialogs for the operator's files open: in the folder last
// chosen for that kind of file, else in the test folder, else in the home
// folder; never in the program's folder.
#pragma once

#include <QString>

namespace kv::common
{

class App;
class Dialogs;

// The program's own folder for the operator's files: the test folder, else
// the home folder.
QString ProgramFolder(const App &app);
QString DialogFolder(const App &app, const Dialogs &dialogs, const QString &kind);
// `name` in the dialog folder of `kind`; a name with a folder of its own
// keeps it.
QString InDialogFolder(const App &app, const Dialogs &dialogs, const QString &kind,
                       const QString &name);
// Remembers the folder of `chosen` for the next dialog of `kind`.
void RememberDialogFolder(Dialogs &dialogs, const QString &kind, const QString &chosen);

} // namespace kv::common
