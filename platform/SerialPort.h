// Serial ports over POSIX termios. Linux stand-in for the Win32 comm API:
// raw mode, exclusive open, framing, purge, break, non-blocking reads and
// waits bounded by a deadline. Works on pseudo-terminals as on real ports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct termios;

namespace kv::platform
{

struct SerialFraming {
    int baud = 115200;
    int dataBits = 8;  // 5..8
    char parity = 'N'; // 'N', 'E' or 'O'
    int stopBits = 1;  // 1 or 2
};

class SerialPort
{
public:
    enum class Queue { Input, Output, Both };

    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;
    SerialPort(SerialPort &&other) noexcept;
    SerialPort &operator=(SerialPort &&other) noexcept;

    // Opens an existing device exclusively in raw mode with the framing;
    // both queues are discarded. On failure error() says why.
    bool open(const std::string &path, const SerialFraming &framing = {});
    void close();
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::string &path() const { return path_; }
    const std::string &error() const { return error_; }

    bool setFraming(const SerialFraming &framing);
    bool flush(Queue which = Queue::Both);
    // Holds the line in break for `ms` milliseconds.
    bool sendBreak(int ms);

    // Takes what has arrived, up to `max` bytes, without waiting.
    // Returns the count (0 when nothing waits) or -1 on error.
    long readAvailable(std::uint8_t *buf, std::size_t max);
    // Waits at most `timeoutMs` for a byte; returns it (0..255) or -1.
    int readByte(int timeoutMs);
    // Waits until a byte can be read or `timeoutMs` passed; true when readable.
    bool waitReadable(int timeoutMs);

    // Writes all `len` bytes (zero bytes is a success), waiting for the
    // device at most `timeoutMs` in all. Returns the bytes written.
    long write(const std::uint8_t *data, std::size_t len, int timeoutMs = 1000);

private:
    bool fail(const std::string &what);

    int fd_ = -1;
    std::string path_;
    std::string error_;
};

// True when `baud` is a rate the termios layer can set.
bool isSupportedBaud(int baud);

// Puts `tio` in raw mode with the framing; false (and `tio` untouched) when
// the framing is not supported. Pseudo-terminals ignore size and parity, so
// tests check the framing here.
bool makeRawTermios(termios &tio, const SerialFraming &framing);

} // namespace kv::platform
