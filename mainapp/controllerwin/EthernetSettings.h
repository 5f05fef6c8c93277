// The controller's own network settings as the window shows them: the text
// of an answered value, and the check of a typed one before it is sent.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace kv::controllerwin
{

// Setting ids, which are also the value lengths in bytes.
enum class NetSetting : int { Dhcp = 1, Port = 2, Ip = 4, Mac = 6 };

// The value bytes of an answer as text: DHCP a number, the port a number
// (low byte first), the IP address dotted, the MAC address as upper-case
// hexadecimal pairs joined by "-". Empty for a length that does not fit.
QString NetAnswerText(int id, std::string_view value);

// The text to send for a typed value, or none when it is not a valid value
// of its setting: DHCP 0 or 1, a port 1 to 65535, four dotted numbers 0 to
// 255, six "-"-joined hexadecimal pairs (lower case is taken as upper).
std::optional<QString> NetValidated(int id, const QString &text);

} // namespace kv::controllerwin
