#include "ElmEmulator.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <charconv>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace kv::test
{
namespace
{

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Two upper-case hex digits of the low byte of v; 0x10C gives "0C".
std::string hex2(int v)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    return std::string{digits[(v >> 4) & 0xF], digits[v & 0xF]};
}

// Eight hex digits, most significant byte first, because each hex2 call keeps only the low byte of
// its shifted value.
std::string hex8(std::uint32_t v)
{
    return hex2(static_cast<int>(v >> 24)) + hex2(static_cast<int>(v >> 16)) +
           hex2(static_cast<int>(v >> 8)) + hex2(static_cast<int>(v));
}

// A rate outside this list reads as 0, the same answer lineBaud gives when there is no pty.
int speedOf(speed_t s)
{
    switch (s) {
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    case B38400:
        return 38400;
    case B57600:
        return 57600;
    case B115200:
        return 115200;
    default:
        return 0;
    }
}

} // namespace

ElmEmulator::ElmEmulator(Link link) : link_(link)
{
    if (link == Link::Pty) {
        pty_ = std::make_unique<PtyPair>();
    } else {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The address is zeroed, so the bind takes port 0 and the system picks a free loopback
        // port, which getsockname then reads back for tcpPort().
        if (::bind(listen_, reinterpret_cast<sockaddr *>(&addr), len) != 0 ||
            ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            ADD_FAILURE() << "cannot listen on a loopback port";
        port_ = ntohs(addr.sin_port);
    }
    // The worker starts last, so pty_ or listen_ is already set when run() looks at them.
    thread_ = std::thread([this] { run(); });
}

ElmEmulator::~ElmEmulator()
{
    // The worker polls with 20 ms or 100 ms time-outs and rechecks stop_, so join returns shortly
    // after.
    stop_ = true;
    thread_.join();
    if (listen_ >= 0)
        ::close(listen_);
}

std::string ElmEmulator::devicePath() const
{
    return pty_ ? pty_->slavePath() : std::string();
}

int ElmEmulator::tcpPort() const
{
    return port_;
}

int ElmEmulator::lineBaud() const
{
    termios tio{};
    // The speed is read from the slave side, where the library's termios settings land.
    if (!pty_ || ::tcgetattr(pty_->slaveFd(), &tio) != 0)
        return 0;
    return speedOf(::cfgetospeed(&tio));
}

void ElmEmulator::setPid(int pid, const std::string &dataHex)
{
    std::lock_guard l(m_);
    pids_[pid] = dataHex;
}

void ElmEmulator::setBitmap(int block, std::uint32_t bits)
{
    std::lock_guard l(m_);
    // block & 3 keeps the index inside the four bitmaps; block 5 writes bitmaps_[1].
    bitmaps_[block & 3] = bits;
}

void ElmEmulator::setVoltage(const std::string &text)
{
    std::lock_guard l(m_);
    voltage_ = text;
}

void ElmEmulator::inject(const std::string &request, Fault fault, int times,
                         const std::string &faultData)
{
    std::lock_guard l(m_);
    // Keyed by the upper-cased request, as handle() looks it up; a second inject for the same
    // request replaces the first.
    faults_[upper(request)] = Injected{fault, times, faultData};
}

std::vector<std::string> ElmEmulator::requests() const
{
    std::lock_guard l(m_);
    return requests_;
}

int ElmEmulator::count(const std::string &request) const
{
    std::lock_guard l(m_);
    // Compares with the raw logged text, so case matters here, unlike for inject.
    return static_cast<int>(std::count(requests_.begin(), requests_.end(), request));
}

bool ElmEmulator::waitForCount(const std::string &request, int times, int timeoutMs) const
{
    return waitUntil([&] { return count(request) >= times; }, timeoutMs);
}

void ElmEmulator::run()
{
    if (pty_) {
        // A pty counts as a single connection that serve() holds until stop_.
        connections_ = 1;
        serve(pty_->masterFd());
        return;
    }
    while (!stop_) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Each new TCP client meets the power-on modes, as a freshly connected adapter would show
        // them.
        ++connections_;
        {
            std::lock_guard l(m_);
            echo_ = spaces_ = linefeeds_ = true;
        }
        // Clients are served one at a time; another waits in the listen backlog until this one
        // hangs up.
        serve(fd);
        ::close(fd);
    }
}

void ElmEmulator::serve(int fd)
{
    std::string line;
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        char buf[256];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // On a pty, a zero or failed read does not end service; the loop keeps polling.
        if (n <= 0) {
            if (link_ == Link::Tcp)
                return; // the library hung up
            continue;
        }
        for (ssize_t i = 0; i < n; ++i) {
            // Only CR ends a command; LF and any other byte stay in the line.
            if (buf[i] != '\r') {
                line.push_back(buf[i]);
                continue;
            }
            if (!handle(fd, line))
                return;
            line.clear();
        }
    }
}

bool ElmEmulator::handle(int fd, const std::string &raw)
{
    const std::string request = upper(raw);
    std::string eol, echo, reply;
    {
        std::lock_guard l(m_);
        // The raw text is logged, so requests() and count() see the case the library sent.
        requests_.push_back(raw);
        eol = linefeeds_ ? "\r\n" : "\r";
        if (echo_)
            echo = raw + eol;
    }
    std::string body = answerBody(request);
    // Every reply ends with two line ends and the prompt, "\r\n\r\n>" while linefeeds are on.
    std::string tail = eol + eol + ">";
    {
        std::lock_guard l(m_);
        auto it = faults_.find(request);
        if (it != faults_.end() && it->second.times > 0) {
            // Copied before the count drops, because the last use erases the entry and invalidates
            // it.
            const Injected inj = it->second;
            if (--it->second.times == 0)
                faults_.erase(it);
            if (!inj.data.empty())
                body = "41" + request.substr(2, 2) + inj.data;
            switch (inj.fault) {
            case Fault::Garbage:
                body.assign(1200, '\0');
                for (std::size_t i = 0; i < body.size(); ++i)
                    body[i] = static_cast<char>("#@~%\x01\x7f"[i % 6]);
                break;
            case Fault::NoPrompt:
                tail = eol + eol;
                break;
            case Fault::Silence:
                // Silence sends nothing, not even the echo, but the request stays logged.
                return true;
            case Fault::NoData:
                body = "NO DATA";
                break;
            case Fault::CanError:
                body = "CAN ERROR";
                break;
            case Fault::Stopped:
                body = "STOPPED";
                break;
            case Fault::Searching:
                body = "SEARCHING..." + eol + body;
                break;
            case Fault::Disconnect:
                // On TCP the false return ends serve() and run() closes the socket; on a pty the
                // request just goes unanswered.
                return link_ != Link::Tcp;
            }
        }
    }
    writeAll(fd, echo + body + tail);
    return true;
}

std::string ElmEmulator::answerBody(const std::string &r)
{
    std::lock_guard l(m_);
    // The echo and line end were chosen in handle() before this call, so the ATZ reply itself
    // still uses the old modes.
    if (r == "ATZ") {
        echo_ = spaces_ = linefeeds_ = true;
        return "\r\rELM327 v1.5";
    }
    if (r == "ATI")
        return "ELM327 v1.5";
    if (r == "ATE0" || r == "ATE1")
        echo_ = r == "ATE1";
    else if (r == "ATL0" || r == "ATL1")
        linefeeds_ = r == "ATL1";
    else if (r == "ATS0" || r == "ATS1")
        spaces_ = r == "ATS1";
    // ATST is accepted with any argument.
    if (r == "ATE0" || r == "ATE1" || r == "ATL0" || r == "ATL1" || r == "ATS0" || r == "ATS1" ||
        r.compare(0, 4, "ATST") == 0)
        return "OK";
    if (r == "ATRV")
        return voltage_;
    if (r == "ATDP")
        return "AUTO, ISO 15765-4 (CAN 11/500)";
    // Anything other than a mode 01 request of at least four characters gets "?".
    if (r.size() < 4 || r.compare(0, 2, "01") != 0)
        return "?";
    int pid = 0;
    // Characters 2 and 3 are the PID in hex; the trailing "1" of "010C1" is ignored.
    if (std::from_chars(r.data() + 2, r.data() + 4, pid, 16).ec != std::errc())
        return "?";
    std::string data;
    // PIDs 00, 20, 40 and 60 answer from the support bitmaps; PID 0x20 reads bitmaps_[1].
    if (pid % 32 == 0 && pid < 128)
        data = hex8(bitmaps_[pid / 32]);
    else if (auto it = pids_.find(pid); it != pids_.end())
        data = it->second;
    else
        return "NO DATA";
    std::string out = "41" + hex2(pid) + data;
    // Spaces go after every two characters: "410C0FA0" becomes "41 0C 0F A0 ".
    if (spaces_) {
        std::string spaced;
        for (std::size_t i = 0; i < out.size(); i += 2)
            spaced += out.substr(i, 2) + " ";
        out = spaced;
    }
    return out;
}

void ElmEmulator::writeAll(int fd, const std::string &bytes)
{
    std::size_t done = 0;
    // A partial write resumes where it stopped; a failed or zero write waits up to 100 ms for
    // room, and stop_ abandons the rest.
    while (done < bytes.size() && !stop_) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 100) < 0)
            return;
    }
}

} // namespace kv::test
