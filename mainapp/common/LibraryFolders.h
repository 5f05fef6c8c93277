// Where the program's own libraries and modules are looked for: beside the
// program (a build), then in ../lib (an installation).
#pragma once

#include <QStringList>

namespace kv::common
{

QStringList LibraryFolders();

} // namespace kv::common
