/*
 * Converts the controller's network settings between the bytes of an answer and the text the
 * window shows, and checks typed text before it is sent. Each setting id equals its value length
 * in bytes. Both functions switch on the id cast to NetSetting, and an id outside the four yields
 * empty text or no value.
 */
#include "EthernetSettings.h"

#include <QStringList>

namespace kv::controllerwin
{

namespace
{

// A whole decimal number of at most `digits` digits, within 0..max.
std::optional<int> wholeNumber(const QString &t, int digits, int max)
{
    // The digit cap also keeps v from overflowing: five digits reach at most 99999. Signs and
    // spaces are refused, while leading zeros are taken, so "007" gives 7.
    if (t.isEmpty() || t.size() > digits)
        return std::nullopt;
    int v = 0;
    for (const QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    if (v > max)
        return std::nullopt;
    return v;
}

bool hexPair(const QString &t)
{
    // Only upper-case digits pass, so callers upper-case the text first.
    if (t.size() != 2)
        return false;
    for (const QChar c : t)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

} // namespace

QString NetAnswerText(int id, std::string_view value)
{
    // The length check comes first, so byte(i) never reads past the value.
    if (value.size() != static_cast<std::size_t>(id))
        return {};
    const auto byte = [&value](std::size_t i) { return static_cast<unsigned char>(value[i]); };
    QStringList parts;
    switch (static_cast<NetSetting>(id)) {
    case NetSetting::Dhcp:
        return QString::number(byte(0));
    case NetSetting::Port:
        // The low byte comes first: bytes 144 and 31 give 144 + 256 * 31 = 8080.
        return QString::number(byte(0) + 256 * byte(1));
    case NetSetting::Ip:
        for (std::size_t i = 0; i < value.size(); ++i)
            parts << QString::number(byte(i));
        return parts.join(u'.');
    case NetSetting::Mac:
        for (std::size_t i = 0; i < value.size(); ++i)
            parts << QStringLiteral("%1").arg(byte(i), 2, 16, QChar(u'0')).toUpper();
        return parts.join(u'-');
    }
    return {};
}

std::optional<QString> NetValidated(int id, const QString &text)
{
    // Surrounding spaces are dropped before any check.
    const QString t = text.trimmed();
    switch (static_cast<NetSetting>(id)) {
    case NetSetting::Dhcp:
        if (t == QLatin1String("0") || t == QLatin1String("1"))
            return t;
        return std::nullopt;
    case NetSetting::Port: {
        const std::optional<int> port = wholeNumber(t, 5, 65535);
        // Port 0 is refused even though it parses as a whole number.
        if (!port || *port == 0)
            return std::nullopt;
        return QString::number(*port);
    }
    case NetSetting::Ip: {
        const QStringList parts = t.split(u'.');
        if (parts.size() != 4)
            return std::nullopt;
        QStringList out;
        for (const QString &p : parts) {
            const std::optional<int> b = wholeNumber(p, 3, 255);
            if (!b)
                return std::nullopt;
            out << QString::number(*b);
        }
        return out.join(u'.');
    }
    case NetSetting::Mac: {
        const QStringList parts = t.toUpper().split(u'-');
        if (parts.size() != 6)
            return std::nullopt;
        for (const QString &p : parts)
            if (!hexPair(p))
                return std::nullopt;
        // The joined pairs are the upper-cased text, so "0a-..." is sent as "0A-...".
        return parts.join(u'-');
    }
    }
    return std::nullopt;
}

} // namespace kv::controllerwin
