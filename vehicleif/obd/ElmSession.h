// The worker's dialogue with an ELM327-type adapter (or the simulation):
// open the link, initialise the adapter, read the supported-PID bitmaps and
// the protocol, then poll the query slots and publish scaled values.
#pragma once

#include "ObdLog.h"
#include "ObdShared.h"
#include "ObdSimulation.h"
#include "ObdTransport.h"
#include "Pacer.h"

#include <atomic>
#include <string>
#include <string_view>

namespace kv::obd
{

constexpr int kResetMode = 10;

struct SessionParts {
    ObdShared &shared;
    ObdLog &log;
    ObdTransport &transport;
    ObdSimulation &simulation;
    vehicle::Pacer &pacer;
    std::atomic<int> &resetMode; // 10: reset the adapter once
    int &pollPosition;           // kept from one connection to the next
};

class ElmSession
{
public:
    explicit ElmSession(const SessionParts &parts) : p_(parts) {}

    // The whole course of one connection, from open to close.
    void runWorker(int port, int baud);

    // One command with its tries; false when the tries are spent or a stop
    // was asked for. An empty command sends the request for `pid`.
    bool command(std::string_view text, int pid, std::string_view expected);

private:
    void runSession();
    bool readBitmaps();
    void poll();
    void sendPidRequest(int pid);
    void send(const std::string &text);
    // True for a whole answer closed by the prompt.
    bool readAnswer();
    void parseAnswer();

    SessionParts p_;
    bool simulation_ = false;
    std::string answer_;
};

} // namespace kv::obd
