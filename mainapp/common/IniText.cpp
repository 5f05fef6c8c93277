/*
 * Backslash escaping for settings-file text. iniUnescape reverses the fixed escapes of iniEscape,
 * and iniFindUnescaped locates a delimiter such as "=" while stepping over escaped pairs.
 */
#include "IniText.h"

namespace kv::common
{

QString iniEscape(const QString &text, const QString &special)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\n')
            out += QLatin1String("\\n");
        else if (c == u'\r')
            out += QLatin1String("\\r");
        else if (c == QChar(0))
            out += QLatin1String("\\0");
        else if (special.contains(c))
            out += QLatin1Char('\\') + c;
        else
            out += c;
    }
    return out;
}

QString iniUnescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A lone trailing backslash is kept as it is, so a truncated text never reads past its
        // end.
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n')
            out += QChar(u'\n');
        else if (next == u'r')
            out += QChar(u'\r');
        else if (next == u'0')
            out += QChar(0);
        else
            out += next;
    }
    return out;
}

int iniFindUnescaped(const QString &text, QChar ch)
{
    for (int i = 0; i < text.size(); ++i) {
        // Skipping the character after a backslash keeps "a\=b=c" from matching at the escaped
        // "=", so the result is 4.
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == ch)
            return i;
    }
    return -1;
}

} // namespace kv::common
