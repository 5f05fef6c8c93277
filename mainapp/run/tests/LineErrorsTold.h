#pragma once
// How the end of a test begins its message about the link: what the link
// counted, or noise it counted nothing for.

#include <QString>

namespace kv::run::test
{

inline const QString kCountedErrors = QStringLiteral("The link counted errors during test ");
inline const QString kReceivedNoise = QStringLiteral("The link received noise during test ");

// The message's start for a test whose errors line reads errorsLine.
inline QString lineErrorsTold(const QString &errorsLine)
{
    return errorsLine == QLatin1String("K:0 D+:0 D-:0") ? kReceivedNoise : kCountedErrors;
}

// Whether text is that message, of either kind.
inline bool namesLineErrors(const QString &text)
{
    return text.contains(kCountedErrors) || text.contains(kReceivedNoise);
}

} // namespace kv::run::test
