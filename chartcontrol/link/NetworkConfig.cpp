/*
 * Builds the byte frames that query and set the controller's network values, and turns dotted,
 * decimal and hex texts into bytes. A frame is a head byte, the setting id, the payload, and a
 * final XorChecksum byte over everything before it. Adapter addresses come from Qt's
 * QNetworkInterface and become the "|"-separated lists of addresses or broadcast addresses that
 * the host reads.
 */
#include "NetworkConfig.h"

#include "ConfigKeyTable.h"
#include "LinkTypes.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QStringList>

namespace kv::chart
{
namespace
{

constexpr std::uint8_t kSettingHead = 0x28; // "("
constexpr std::uint8_t kEnquiryHead = 0x29; // ")"

// One hexadecimal digit, -1 when it is none. Besides 0-9 and A-F the
// controller's tools count the codes 58..64 as 3..9, and a-f are accepted.
int hexDigit(QChar c)
{
    // Examples: '7' (55) gives 7, 'A' (65) gives 10, 'F' (70) gives 15.
    const int code = c.unicode();
    if (code >= 48 && code <= 57)
        return code - 48;
    if (code >= 58 && code <= 70)
        return code - 55;
    if (code >= 'a' && code <= 'f')
        return code - 'a' + 10;
    return -1;
}

std::uint8_t macByte(const QString &part)
{
    // Only the first two characters count, and a short part or a non-digit gives 0: "0a" gives 10,
    // "g1" gives 0.
    if (part.size() < 2)
        return 0;
    const int hi = hexDigit(part[0]);
    const int lo = hexDigit(part[1]);
    return hi < 0 || lo < 0 ? 0 : static_cast<std::uint8_t>(hi * 16 + lo);
}

// The payload bytes of one setting; extra parts beyond `count` are ignored.
std::vector<std::uint8_t> splitBytes(const QString &value, QChar sep, int count,
                                     std::uint8_t (*byteOf)(const QString &))
{
    const QStringList parts = value.split(sep);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count), 0);
    // Missing parts stay 0: "10.0.1" with a count of 4 gives 10, 0, 1, 0.
    for (int i = 0; i < count && i < parts.size(); ++i)
        out[static_cast<std::size_t>(i)] = byteOf(parts[i]);
    return out;
}

std::uint8_t decimalByte(const QString &part)
{
    // Keeps only the low 8 bits: "300" gives 44.
    return static_cast<std::uint8_t>(DecimalValue(part));
}

std::vector<std::uint8_t> withChecksum(std::vector<std::uint8_t> frame)
{
    frame.push_back(XorChecksum(frame.data(), frame.size()));
    return frame;
}

QString dottedText(std::uint32_t n)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(n >> 24)
        .arg((n >> 16) & 0xFF)
        .arg((n >> 8) & 0xFF)
        .arg(n & 0xFF);
}

} // namespace

std::int32_t DecimalValue(const QString &text)
{
    qsizetype i = 0;
    // Only spaces are skipped, so a text starting with a tab yields 0.
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    std::uint32_t n = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        n = n * 10 + static_cast<std::uint32_t>(text[i].unicode() - u'0');
    // The negation wraps in unsigned arithmetic: "-5" gives 0xFFFFFFFB, which reads back as -5. A
    // text like "12ab" gives 12.
    return static_cast<std::int32_t>(negative ? 0u - n : n);
}

std::uint32_t ParseDottedNumber(const QString &text)
{
    std::uint32_t n = 0;
    for (const QString &part : text.split(u'.'))
        n = n * 256 + static_cast<std::uint32_t>(DecimalValue(part));
    return n;
}

DiscoveryTarget ParseDiscoveryTarget(const QString &address)
{
    const qsizetype colon = address.lastIndexOf(QLatin1Char(':'));
    // Requiring colon > 0 means a text that starts with ':' has no host and is taken whole.
    if (colon > 0) {
        bool ok = false;
        const uint port = address.mid(colon + 1).toUInt(&ok);
        if (ok && port >= 1 && port <= 65535)
            return {address.left(colon), static_cast<std::uint16_t>(port)};
    }
    return {address, kDiscoveryPort};
}

QString FormatAdapters(const std::vector<AdapterAddress> &adapters, int kind)
{
    if (kind != IP_INF_BROADCAST && kind != IP_INF_IP_ACTUAL)
        return {};
    QString out;
    for (const AdapterAddress &a : adapters) {
        if (a.address == QLatin1String("0.0.0.0"))
            continue;
        out += kind == IP_INF_IP_ACTUAL
                   ? a.address
                   : dottedText(ParseDottedNumber(a.address) | ~ParseDottedNumber(a.mask));
        // Every entry ends with '|', the last one too.
        out += u'|';
    }
    return out;
}

std::vector<AdapterAddress> SystemAdapters()
{
    std::vector<AdapterAddress> out;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        if (iface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            out.push_back({entry.ip().toString(), entry.netmask().toString()});
            // Only the first IPv4 entry of each adapter is kept.
            break;
        }
    }
    return out;
}

std::vector<std::uint8_t> EnquiryFrame(int configId)
{
    // Three bytes: head 0x29, the id, and the checksum of both.
    return withChecksum({kEnquiryHead, static_cast<std::uint8_t>(configId)});
}

std::vector<std::uint8_t> EthernetConfigFrame(int configId, const QString &value)
{
    std::vector<std::uint8_t> frame{kSettingHead, static_cast<std::uint8_t>(configId)};
    std::vector<std::uint8_t> payload;
    switch (configId) {
    case CFG_DHCP:
        payload = {decimalByte(value)};
        break;
    case CFG_PORT: {
        const auto port = static_cast<std::uint16_t>(DecimalValue(value));
        // Low byte first: "8080" (0x1F90) gives 0x90, 0x1F.
        payload = {static_cast<std::uint8_t>(port & 0xFF), static_cast<std::uint8_t>(port >> 8)};
        break;
    }
    case CFG_IP:
        payload = splitBytes(value, u'.', 4, decimalByte);
        break;
    case CFG_MAC:
        payload = splitBytes(value, u'-', 6, macByte);
        break;
    default:
        return {};
    }
    frame.insert(frame.end(), payload.begin(), payload.end());
    return withChecksum(std::move(frame));
}

} // namespace kv::chart
