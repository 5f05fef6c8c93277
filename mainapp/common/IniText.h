// Escaping of names and values in the settings files, so any text (line
// breaks, "=", brackets) survives a write and a read.
#pragma once

#include <QString>

namespace kv::common
{

// Backslash, CR, LF and NUL are always escaped; `special` lists further
// characters to escape ("=[]" for names).
QString iniEscape(const QString &text, const QString &special = {});
QString iniUnescape(const QString &text);
// Position of the first unescaped `ch`, or -1.
int iniFindUnescaped(const QString &text, QChar ch);

} // namespace kv::common
