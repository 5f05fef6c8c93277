// Connections of klinebridge: the shared values and status, one link per
// protocol type, and one worker at a time. Only the thread that runs a
// dialogue opens and closes the FTDI device; closing a connection stops and
// joins it.
#pragma once

#include "KLineLink.h"
#include "Pacer.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <thread>

namespace kv::kline
{

constexpr int kPortSimulation = 1000;

enum KLineStatus : std::int32_t {
    kDisconnected = 0,
    kConnecting = 1,
    kConnected = 2,
    kUsbNotFound = -1,
    kUsbError = -2,
};

const char *statusText(int status);

class KLineLibrary
{
public:
    explicit KLineLibrary(ftdi::FtdiDriver &driver = ftdi::libftdiDriver());
    ~KLineLibrary();
    KLineLibrary(const KLineLibrary &) = delete;
    KLineLibrary &operator=(const KLineLibrary &) = delete;

    std::int16_t open(int port, int type);
    // The type 0 dialogue on the caller's thread until a fast
    // initialisation fails or the connection is closed.
    std::int16_t sendCommand(int port);
    void close();

    int channelCount() const;
    float value(int channel);
    int status();
    int type() const { return type_.load(); }

private:
    void start(int type, int port);
    void stopWorker(std::unique_lock<std::mutex> &lock);
    bool running() const;
    void runWorker(int type);
    void runDialogue(int type);
    // Connecting or connected becomes disconnected; failures stay.
    void leaveConnectedStatus();
    // The start communication exchange, repeated until the unit answers.
    bool initialise(KLineLink &link, int type);
    void identify(KLineLink &link, std::span<const std::uint8_t> frame);
    bool exchange(KLineLink &link, std::span<const std::uint8_t> frame, int waitMs, Answer &answer,
                  int &length);
    void resetValues(int count);
    void simulateValues();
    KLineLink *activeLink();

    std::mutex lifecycle_;
    std::condition_variable manualDone_;
    bool manual_ = false;
    std::atomic<int> port_{0};
    std::atomic<int> type_{0};
    std::atomic<int> status_{kDisconnected};
    std::array<std::atomic<float>, kMaxChannels> values_{};
    std::array<std::unique_ptr<KLineLink>, 3> links_;
    vehicle::StopSignal stop_;
    std::thread worker_;
    int workerType_ = -1;
    std::mutex rngMutex_;
    std::minstd_rand rng_;
};

} // namespace kv::kline
