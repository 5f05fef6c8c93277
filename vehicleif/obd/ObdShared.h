// State the exports share with the worker: query slots, value slots with
// their fresh bit, supported-PID bitmaps, the connection state, protocol
// text and cycle time. Every field is atomic or locked.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace kv::obd
{

constexpr int kSlotCount = 48;
constexpr std::size_t kProtocolSize = 100;

enum ObdState : std::int32_t {
    kStateError = -1,
    kStateVehicleError = -3,
    kStateUsbError = -4,
    kStateClosed = 0,
    kStateComOpen = 1,
    kStateVersion = 2,
    kStateEchoOff = 3,
    kStateLineFeedOff = 4,
    kStateTimeout = 5,
    kStateBattery = 6,
    kStatePids00 = 7, // 7..10: blocks 0..3
    kStateProtocol = 11,
    kStateReady = 12,
};

// Text of a state, or nullptr for a state without one.
const char *stateText(int state);

class ObdShared
{
public:
    ObdShared();

    std::int16_t query(int slot) const;
    void setQuery(int slot, int pid);
    // The lowest slot polling `pid`, or -1.
    int lowestSlotOf(int pid) const;

    // Stores the value with its fresh bit into the PID's slot, only while
    // that slot still asks for the PID. True when stored.
    bool storeValue(int pid, float value);
    // The slot's word as a float; clears the fresh bit and reports it.
    float takeValue(int slot, bool &fresh);
    std::uint32_t *valueAddress(int slot);
    std::int32_t timeTag(int) const { return 0; }

    std::uint32_t bitmap(int block) const { return bitmaps_[block].load(); }
    bool bitmapKnown(int block) const { return known_[block].load(); }
    void setBitmap(int block, std::uint32_t bits);
    void clearBitmaps();

    int state() const { return state_.load(); }
    void setState(int s) { state_.store(s); }

    std::string protocol() const;
    void setProtocol(const std::string &text);

    std::int32_t cycleTime() const { return cycleTime_.load(); }
    void setCycleTime(std::int32_t ms) { cycleTime_.store(ms); }

private:
    mutable std::mutex slotMutex_; // query slots against value stores
    std::array<std::int16_t, kSlotCount> query_{};
    std::array<std::int16_t, 129> slotOfPid_{};
    std::array<std::atomic<std::uint32_t>, kSlotCount> values_{};
    std::array<std::atomic<std::uint32_t>, 4> bitmaps_{};
    std::array<std::atomic<bool>, 4> known_{};
    std::atomic<int> state_{kStateClosed};
    mutable std::mutex protocolMutex_;
    std::string protocol_;
    std::atomic<std::int32_t> cycleTime_{0};
};

} // namespace kv::obd
