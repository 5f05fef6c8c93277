// Serial I/O on Linux. The original talked to Win32 comm handles; here one
// termios file descriptor in raw, non-blocking mode stands in, with poll()
// for every wait, so the same code runs on pseudo-terminals in tests.
#include "SerialPort.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace kv::platform
{
namespace
{

struct BaudEntry {
    int baud;
    speed_t code;
};

// Only these rates are accepted. Any other rate is refused by makeRawTermios, even if the driver
// could set it.
constexpr BaudEntry kBauds[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},   {115200, B115200},
    {230400, B230400}, {460800, B460800}, {500000, B500000}, {921600, B921600}, {1000000, B1000000},
};

bool baudCode(int baud, speed_t &code)
{
    for (const BaudEntry &e : kBauds)
        if (e.baud == baud) {
            code = e.code;
            return true;
        }
    return false;
}

using Deadline = std::chrono::steady_clock::time_point;

Deadline deadlineIn(int timeoutMs)
{
    // A negative timeout counts as zero, which means one immediate check.
    return std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
}

// Whole milliseconds left, rounded up: a wait of that long never ends before
// the deadline.
std::int64_t msLeft(Deadline deadline)
{
    // Rounding up turns 0.3 ms left into a 1 ms wait.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return std::max<std::int64_t>(left.count(), 0);
}

} // namespace

bool isSupportedBaud(int baud)
{
    speed_t code;
    return baudCode(baud, code);
}

bool makeRawTermios(termios &tio, const SerialFraming &f)
{
    speed_t speed;
    // Everything is validated before tio is touched, so on a refusal the caller's settings stay as
    // they were.
    if (!baudCode(f.baud, speed) || f.dataBits < 5 || f.dataBits > 8 ||
        (f.stopBits != 1 && f.stopBits != 2) ||
        (f.parity != 'N' && f.parity != 'E' && f.parity != 'O'))
        return false;
    ::cfmakeraw(&tio);
    // CLOCAL ignores the modem control lines, and CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    // dataBits was checked to be 5..8, so the index is 0..3.
    tio.c_cflag |= sizes[f.dataBits - 5];
    if (f.parity != 'N')
        tio.c_cflag |= PARENB | (f.parity == 'O' ? PARODD : 0);
    if (f.stopBits == 2)
        tio.c_cflag |= CSTOPB;
    // XON/XOFF handling is off, so those control bytes arrive as ordinary data.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at zero, read returns at once with whatever is buffered. All waiting is done by
    // poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    return true;
}

SerialPort::~SerialPort()
{
    close();
}

// The source is left with fd -1, so its destructor closes nothing.
SerialPort::SerialPort(SerialPort &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)),
      error_(std::move(other.error_))
{
}

SerialPort &SerialPort::operator=(SerialPort &&other) noexcept
{
    if (this != &other) {
        // The descriptor held here is closed before it is replaced.
        close();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        error_ = std::move(other.error_);
    }
    return *this;
}

bool SerialPort::fail(const std::string &what)
{
    // errno is read first, so fail must be called right after the failing call. It returns false
    // so callers can return its result directly.
    error_ = what + ": " + std::strerror(errno);
    return false;
}

bool SerialPort::open(const std::string &path, const SerialFraming &framing)
{
    close();
    error_.clear();
    // O_NONBLOCK keeps open from waiting for carrier and keeps later reads and writes from
    // blocking. O_NOCTTY stops the device from becoming the controlling terminal.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return fail("cannot open " + path);
    path_ = path;
    // flock keeps other processes out even when running as root, where
    // TIOCEXCL alone does not.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // The reason is recorded before close, whose own calls could change errno.
        fail(path + " is in use");
        close();
        return false;
    }
    ::ioctl(fd_, TIOCEXCL);
    if (!setFraming(framing) || !flush(Queue::Both)) {
        const std::string why = error_;
        close();
        error_ = why;
        return false;
    }
    return true;
}

void SerialPort::close()
{
    // Exclusive mode is released before closing. The flock lock ends with the descriptor.
    if (fd_ >= 0) {
        ::ioctl(fd_, TIOCNXCL);
        ::close(fd_);
    }
    fd_ = -1;
    path_.clear();
}

bool SerialPort::setFraming(const SerialFraming &f)
{
    if (fd_ < 0) {
        error_ = "port not open";
        return false;
    }
    termios tio{};
    if (::tcgetattr(fd_, &tio) != 0)
        return fail("cannot read settings of " + path_);
    if (!makeRawTermios(tio, f)) {
        error_ = "unsupported framing " + std::to_string(f.baud) + "," + f.parity + "," +
                 std::to_string(f.dataBits) + "," + std::to_string(f.stopBits);
        return false;
    }
    if (::tcsetattr(fd_, TCSANOW, &tio) != 0)
        return fail("cannot set framing of " + path_);
    return true;
}

bool SerialPort::flush(Queue which)
{
    if (fd_ < 0)
        return false;
    const int q = which == Queue::Input ? TCIFLUSH : which == Queue::Output ? TCOFLUSH : TCIOFLUSH;
    // A failing flush returns false with error() set by fail.
    return ::tcflush(fd_, q) == 0 || fail("cannot flush " + path_);
}

bool SerialPort::sendBreak(int ms)
{
    if (fd_ < 0)
        return false;
    if (::ioctl(fd_, TIOCSBRK) != 0)
        return fail("cannot set break on " + path_);
    // The calling thread sleeps for the whole break.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return ::ioctl(fd_, TIOCCBRK) == 0 || fail("cannot clear break on " + path_);
}

long SerialPort::readAvailable(std::uint8_t *buf, std::size_t max)
{
    if (fd_ < 0)
        return -1;
    if (max == 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(fd_, buf, max);
        // A read that returns 0 is passed on as is, so end of file looks the same as nothing
        // waiting.
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return 0;
        fail("read from " + path_);
        return -1;
    }
}

bool SerialPort::waitReadable(int timeoutMs)
{
    if (fd_ < 0)
        return false;
    const Deadline deadline = deadlineIn(timeoutMs);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        // The rest of the time is recomputed on each round, so an interrupted poll never extends
        // the total wait.
        const int left = static_cast<int>(msLeft(deadline));
        const int r = ::poll(&p, 1, left);
        if (r > 0)
            return (p.revents & POLLIN) != 0;
        if (r == 0 || errno != EINTR)
            return false;
    }
}

int SerialPort::readByte(int timeoutMs)
{
    std::uint8_t b;
    // A byte already buffered is taken without calling poll.
    if (readAvailable(&b, 1) == 1)
        return b;
    if (!waitReadable(timeoutMs))
        return -1;
    // The second read can still find nothing, for example when a hangup woke the poll, and then -1
    // is returned.
    return readAvailable(&b, 1) == 1 ? b : -1;
}

long SerialPort::write(const std::uint8_t *data, std::size_t len, int timeoutMs)
{
    if (fd_ < 0)
        return -1;
    const Deadline deadline = deadlineIn(timeoutMs);
    std::size_t done = 0;
    while (done < len) {
        const ssize_t n = ::write(fd_, data + done, len - done);
        if (n > 0) {
            // Partial writes advance the offset and are retried at once.
            done += static_cast<std::size_t>(n);
            continue;
        }
        // A write of zero bytes falls through to the wait below.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            fail("write to " + path_);
            break;
        }
        const std::int64_t left = msLeft(deadline);
        pollfd p{fd_, POLLOUT, 0};
        // A timeout and a poll error both end the loop with the timed-out message. The count
        // written so far is returned, so callers compare it with len; len 0 returns 0 and sets no
        // error.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0) {
            error_ = "write to " + path_ + " timed out";
            break;
        }
    }
    return static_cast<long>(done);
}

} // namespace kv::platform
