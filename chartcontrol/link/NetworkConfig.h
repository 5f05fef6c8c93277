// Network side of the controller link: the adapter list, the discovery
// datagram, and the frames that read and change the controller's own
// network settings.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace kv::chart
{

constexpr std::uint16_t kDiscoveryPort = 18180;
constexpr std::array<std::uint8_t, 8> kDiscoveryDatagram = {'D', '4', 'V', 'K', 0, 0, 0, 0};

// The number a text starts with: optional blanks, an optional sign, then
// digits up to the first other character (32-bit, wrapping); 0 without
// digits.
std::int32_t DecimalValue(const QString &text);

// "192.168.1.20" -> 0xC0A80114: each "."-separated part is shifted in as
// one more byte (32-bit arithmetic, so parts above 255 carry).
std::uint32_t ParseDottedNumber(const QString &text);

// Where a discovery datagram goes: the address and the discovery port, or
// the port an address ends with (":40123"), as a controller on this machine
// that listens apart from the controllers' port is reached.
struct DiscoveryTarget {
    QString host;
    std::uint16_t port = kDiscoveryPort;
};
DiscoveryTarget ParseDiscoveryTarget(const QString &address);

struct AdapterAddress {
    QString address; // dotted IPv4
    QString mask;
};

// The adapters' addresses (IP_INF_IP_ACTUAL) or broadcast addresses
// (IP_INF_BROADCAST), each followed by "|"; "0.0.0.0" adapters are
// skipped; any other kind gives "".
QString FormatAdapters(const std::vector<AdapterAddress> &adapters, int kind);

// First IPv4 address and mask of each network adapter of this machine,
// loopback excepted, in the system's order.
std::vector<AdapterAddress> SystemAdapters();

// The frame asking the controller for a network setting: ")" id xor.
std::vector<std::uint8_t> EnquiryFrame(int configId);

// The frame setting one network value of the controller (CFG_DHCP,
// CFG_PORT, CFG_IP or CFG_MAC); empty for any other id.
std::vector<std::uint8_t> EthernetConfigFrame(int configId, const QString &value);

} // namespace kv::chart
