// The desktop association of test files (.kv1): a shared-mime-info type
// application/x-kv1 and a desktop entry that opens such files with the
// program, both written for the user under $XDG_DATA_HOME (default
// ~/.local/share).
#pragma once

#include <QString>

namespace kv::common
{

inline const QString kKv1MimeType = QStringLiteral("application/x-kv1");

// $XDG_DATA_HOME/mime/packages/korvalint38-kv1.xml
QString MimePackagePath();
// $XDG_DATA_HOME/applications/korvalint38.desktop
QString DesktopEntryPath();

// One argument of an Exec line: quoted when it holds a reserved character,
// with the escapes of the Desktop Entry rules (and "%" doubled).
QString DesktopExecArgument(const QString &argument);

// Writes both files for `program` (the running executable); a file whose
// content is already right is left alone. True when a file was written;
// failures are silent (false).
bool RegisterFileType(const QString &program);

// Refreshes the user's MIME and desktop-entry caches with the system's
// tools, each only when installed.
void RefreshDesktopDatabases();

} // namespace kv::common
