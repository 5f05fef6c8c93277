// Where a test is saved: the test folder, the test's name, ".kv1".
#pragma once

#include <QString>

#include <optional>

namespace kv::analysis
{

// The test's name as a file name, or nothing for a name that could leave
// the test folder or name no file: empty, ".", "..", or holding a path
// separator or NUL.
std::optional<QString> testFileName(const QString &name);

// The path of test `name` in `folder`; nothing for a name testFileName refuses.
std::optional<QString> TestFilePath(const QString &folder, const QString &name);

// The first of "name_2", "name_3", ... whose file `folder` lacks; nothing
// for a name testFileName refuses.
std::optional<QString> FreeTestName(const QString &folder, const QString &name);

} // namespace kv::analysis
