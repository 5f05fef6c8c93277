/*
 * Carries the dialogue's bytes over whichever link the port number picks: a TCP socket, the FTDI
 * converter or a serial device. open fixes the link for the later send, receiveByte and purge
 * calls, and close releases the socket and serial port. Receives wait in slices of at most 50 ms,
 * so a stop request is seen between slices.
 */
#include "ObdTransport.h"

#include "platform/PortNames.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kv::obd
{
namespace
{

constexpr int kSliceMs = 50;
constexpr int kLinkFailed = -2;

} // namespace

WifiEndpoint wifiEndpoint()
{
    WifiEndpoint fixed{kWifiAddress, kWifiTcpPort};
    const char *env = std::getenv("KORVALINT_OBD_WIFI");
    if (!env || !*env)
        return fixed;
    const std::string_view text(env);
    const std::size_t colon = text.rfind(':');
    int port = 0;
    if (colon == std::string_view::npos)
        return fixed;
    const auto r = std::from_chars(text.data() + colon + 1, text.data() + text.size(), port);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || port < 1 || port > 65535)
        return fixed;
    return {std::string(text.substr(0, colon)), port};
}

ObdTransport::ObdTransport(ftdi::FtdiPort &ftdi, vehicle::Pacer &pacer) : ftdi_(ftdi), pacer_(pacer)
{
}

ObdTransport::~ObdTransport()
{
    close();
}

int ObdTransport::open(int port, int baud)
{
    // A serial port still open makes open return 0 and change nothing.
    if (serial_.isOpen())
        return 0;
    port_ = port;
    // Each open starts with the 6 s read time-out, whatever an earlier setReadTimeout set.
    readTimeoutMs_ = 6000;
    if (port == platform::kPortWifi)
        return openTcp();
    if (port == platform::kPortFtdi) {
        const ftdi::FtStatus st = ftdi_.Open(1, static_cast<std::uint32_t>(baud));
        // kFtOk maps to 1, a missing device to -1, any other status to 0.
        return st == ftdi::kFtOk ? 1 : st == ftdi::kFtDeviceNotFound ? -1 : 0;
    }
    const std::string device = platform::devicePathOfPort(port);
    if (device.empty())
        return 0;
    // 8 data bits, no parity and 1 stop bit at the given baud.
    return serial_.open(device, platform::SerialFraming{baud, 8, 'N', 1}) ? 1 : 0;
}

int ObdTransport::openTcp()
{
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    const WifiEndpoint ep = wifiEndpoint();
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(ep.port));
    // inet_pton takes only a numeric IPv4 address, so a host name gives 0.
    if (::inet_pton(AF_INET, ep.host.c_str(), &addr.sin_addr) != 1)
        return 0;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 0;
    if (::connect(s, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(s);
        return 0;
    }
    socket_ = s;
    return 1;
}

void ObdTransport::close()
{
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
    serial_.close();
}

void ObdTransport::send(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    if (port_ == platform::kPortWifi) {
        // MSG_NOSIGNAL keeps a peer that has gone from raising SIGPIPE; the count sent is not
        // checked.
        if (socket_ >= 0)
            ::send(socket_, bytes, text.size(), MSG_NOSIGNAL);
    } else if (port_ == platform::kPortFtdi) {
        ftdi_.Write(bytes, static_cast<std::uint32_t>(text.size()));
    } else if (serial_.isOpen()) {
        serial_.write(bytes, text.size());
    }
}

int ObdTransport::receiveByte()
{
    if (port_ == platform::kPortWifi) {
        // A connection that ended or failed is given one more try.
        const int b = receiveTcp();
        if (b != kLinkFailed)
            return b;
        // std::max turns a second -2 into -1, so callers only ever see a byte or -1.
        return pacer_.sleep(15) ? std::max(receiveTcp(), -1) : -1;
    }
    const std::int64_t deadline = pacer_.nowMs() + readTimeoutMs_;
    while (!pacer_.stopRequested()) {
        if (port_ == platform::kPortFtdi) {
            // The converter's read returns within its 1 ms time-out, or at
            // once when the device is gone; either way wait a little.
            const int b = ftdi_.ReadByte();
            if (b >= 0)
                return b;
            // A miss sleeps 1 ms and tries again until the deadline.
            pacer_.sleep(1);
        } else {
            const int left = static_cast<int>(deadline - pacer_.nowMs());
            // Each wait is the time left capped at 50 ms: with 120 ms left it runs 50, 50 and 20.
            const int b = serial_.readByte(std::clamp(left, 0, kSliceMs));
            if (b >= 0)
                return b;
            if (!serial_.isOpen())
                return -1;
        }
        if (pacer_.nowMs() >= deadline)
            break;
    }
    return -1;
}

int ObdTransport::receiveTcp()
{
    if (socket_ < 0)
        return kLinkFailed;
    const std::int64_t deadline = pacer_.nowMs() + readTimeoutMs_;
    while (!pacer_.stopRequested()) {
        pollfd p{socket_, POLLIN, 0};
        const int left = static_cast<int>(deadline - pacer_.nowMs());
        const int r = ::poll(&p, 1, std::clamp(left, 0, kSliceMs));
        if (r > 0) {
            std::uint8_t b = 0;
            // recv returns 0 when the peer has closed, which counts as a failed link as an error
            // does.
            return ::recv(socket_, &b, 1, 0) == 1 ? b : kLinkFailed;
        }
        // A poll interrupted by a signal is tried again.
        if (r < 0 && errno != EINTR)
            return kLinkFailed;
        if (left <= 0)
            break;
    }
    return -1;
}

void ObdTransport::purge()
{
    // Only FTDI and an open serial port drop pending input; the TCP link has nothing purged.
    if (port_ == platform::kPortFtdi)
        ftdi_.PurgeInput();
    else if (port_ != platform::kPortWifi && serial_.isOpen())
        serial_.flush(platform::SerialPort::Queue::Input);
}

} // namespace kv::obd
