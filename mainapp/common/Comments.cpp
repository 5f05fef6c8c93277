/*
 * Converts comments between the one-line stored form and readable text. TextToComments replaces CR
 * LF before any lone CR or LF, so a CR LF pair becomes one "|" and not two.
 */
#include "Comments.h"

namespace kv::common
{

QString CommentsToText(const QString &stored)
{
    QString text = stored;
    text.replace(QLatin1Char('|'), QLatin1String("\r\n"));
    text.replace(QLatin1String("[]"), QLatin1String("#"));
    return text;
}

QString TextToComments(const QString &text)
{
    QString stored = text;
    stored.replace(QLatin1String("\r\n"), QLatin1String("|"));
    stored.replace(QLatin1Char('\r'), QLatin1Char('|'));
    stored.replace(QLatin1Char('\n'), QLatin1Char('|'));
    stored.replace(QLatin1Char('#'), QLatin1String("[]"));
    return stored;
}

} // namespace kv::common
