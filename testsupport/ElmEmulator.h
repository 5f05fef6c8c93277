// An emulated ELM327 adapter on a pseudo-terminal or a loopback TCP port.
// It answers the AT commands and mode 01 requests of the OBD-II library as
// an adapter does (echo until ATE0, spaces until ATS0, "\r\r>" after every
// answer), and can be told to misbehave for the next requests of one kind.
#pragma once

#include "PtyPair.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kv::test
{

class ElmEmulator
{
public:
    enum class Link { Pty, Tcp };
    enum class Fault {
        Garbage,    // 1200 bytes of noise, then the prompt
        NoPrompt,   // the answer without its ">"
        Silence,    // nothing at all
        NoData,     // "NO DATA"
        CanError,   // "CAN ERROR"
        Searching,  // "SEARCHING..." before the answer
        Stopped,    // "STOPPED": the command was interrupted
        Disconnect, // TCP: the connection is closed
    };

    explicit ElmEmulator(Link link);
    ~ElmEmulator();
    ElmEmulator(const ElmEmulator &) = delete;
    ElmEmulator &operator=(const ElmEmulator &) = delete;

    std::string devicePath() const; // pseudo-terminal side the library opens
    int tcpPort() const;
    int lineBaud() const; // baud rate the library set on the pseudo-terminal

    // Data bytes (hex, no blanks) the vehicle answers for a mode 01 PID.
    void setPid(int pid, const std::string &dataHex);
    void setBitmap(int block, std::uint32_t bits);
    void setVoltage(const std::string &text);
    // The next `times` requests `request` (as sent, without CR, for example
    // "010C1") get `fault`; `faultData` replaces the data bytes of a mode 01
    // answer.
    void inject(const std::string &request, Fault fault, int times = 1,
                const std::string &faultData = "");

    // Requests received, without their CR, in order.
    std::vector<std::string> requests() const;
    int count(const std::string &request) const;
    // Waits until `request` has arrived `times` times in all.
    bool waitForCount(const std::string &request, int times, int timeoutMs) const;
    int connections() const { return connections_.load(); }

private:
    struct Injected {
        Fault fault;
        int times;
        std::string data;
    };

    void run();
    void serve(int fd);
    // False when the connection is to be dropped.
    bool handle(int fd, const std::string &request);
    std::string answerBody(const std::string &request);
    void writeAll(int fd, const std::string &bytes);

    Link link_;
    std::unique_ptr<PtyPair> pty_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;

    mutable std::mutex m_;
    std::map<int, std::string> pids_;
    std::uint32_t bitmaps_[4] = {};
    std::string voltage_ = "12.6V";
    std::map<std::string, Injected> faults_;
    std::vector<std::string> requests_;
    bool echo_ = true;
    bool spaces_ = true;
    bool linefeeds_ = true;
};

} // namespace kv::test
