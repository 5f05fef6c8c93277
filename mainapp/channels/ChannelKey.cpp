/*
 * Converts channel codes between their byte, the character of that byte in the file codec (through
 * the platform helpers), a visible label and upper-case hexadecimal text. It also blanks the
 * characters that would split a channel line. hexCode and readHexCode agree for codes 0 to 255.
 */
#include "ChannelKey.h"

#include "platform/Cp1252.h"

namespace kv::channels
{

QChar keyChar(int code)
{
    return QChar(kv::platform::channelKeyChar(code));
}

int keyCode(QChar ch)
{
    return kv::platform::channelKeyCode(ch.unicode());
}

QString keyLabel(int code)
{
    const QChar ch = keyChar(code);
    if (ch.isPrint() && !ch.isSpace())
        return QString(ch);
    // Only the low byte is shown, so 0x90 becomes "<90>".
    return u'<' + hexCode(code & 0xFF) + u'>';
}

QString hexCode(int code)
{
    return QString::number(code, 16).toUpper();
}

int readHexCode(const QString &text)
{
    const QString t = text.trimmed();
    int value = 0;
    qsizetype digits = 0;
    // "7C|x" gives 124, because reading stops at the first non-digit. "100" gives -1, as 256 is
    // too large, and an empty or non-hex start also gives -1.
    for (; digits < t.size(); ++digits) {
        const char16_t c = t[digits].unicode();
        const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                      : c >= u'A' && c <= u'F' ? c - u'A' + 10
                      : c >= u'a' && c <= u'f' ? c - u'a' + 10
                                               : -1;
        if (d < 0)
            break;
        value = value * 16 + d;
        // Checking inside the loop rejects a long run of digits before value can overflow.
        if (value > 255)
            return -1;
    }
    return digits == 0 ? -1 : value;
}

bool hasLineBreaker(const QString &text)
{
    return text.contains(u'|') || text.contains(u'\r') || text.contains(u'\n');
}

QString withoutLineBreakers(QString text)
{
    // Each breaker becomes a blank, so the text keeps its length.
    for (QChar &c : text)
        if (c == u'|' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

} // namespace kv::channels
