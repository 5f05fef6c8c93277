// Small text helpers shared by every window: field splitting, test names
// and file names, the build's version text.
#pragma once

#include <QString>

namespace kv::chart
{
class KVView38;
}

namespace kv::common
{

struct ChannelRows;

inline const QString kBuildDate = QStringLiteral("14-DEC-2015");
inline const QString kVersion = QStringLiteral("3.8.28.5");

// Cuts the field before the first `separator` off the front of `text`; one
// character of the separator is dropped with it. No separator: the whole
// text, and `text` becomes empty.
QString NextToken(QString &text, const QString &separator);

// Lower-case extension of a name longer than four characters whose last
// four characters begin with "."; else "".
QString FileExtension(const QString &name);

// The name in upper case, without ".kv1".
QString TestNameFromFile(const QString &name);

// TEST_001 -> TEST_002, TEST_999 -> TEST_1000, ABC -> ABC001, 7 -> 701.
void NextTestName(QString &test_name);

// A file dialog's result: a multiple selection (folder NUL name NUL ...)
// gives the folder and the rest; a path gives the folder up to and
// including its last "/" and the file name.
void SplitPath(QString &path, QString &folder);

// "name" CR "(unit)" of the channel whose code is the key's byte: the
// selected test's channels when tests are loaded, else the live channel
// table; "" when no channel has it.
QString ChannelCaption(kv::chart::KVView38 &chart, const ChannelRows &rows, const QString &key);

QString VersionText();

} // namespace kv::common
