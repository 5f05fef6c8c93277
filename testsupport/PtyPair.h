// A pseudo-terminal pair standing in for a serial cable: the code under test
// opens slavePath() as its port, the test plays the device on the master.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::test
{

class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    const std::string &slavePath() const { return slavePath_; }
    int masterFd() const { return master_; }
    // The device side's own descriptor, to read the settings the code under test made.
    int slaveFd() const { return slave_; }

    // Writes to the device side.
    void send(const std::vector<std::uint8_t> &bytes);
    void send(const std::string &bytes);
    // Reads what the code under test wrote, until `count` bytes arrived or
    // `timeoutMs` passed.
    std::vector<std::uint8_t> receive(std::size_t count, int timeoutMs = 2000);
    // Everything that arrives within `quietMs`.
    std::vector<std::uint8_t> drain(int quietMs = 50);

private:
    int master_ = -1;
    int slave_ = -1; // kept open so the slave side never hangs up
    std::string slavePath_;
};

} // namespace kv::test
