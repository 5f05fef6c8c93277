/*
 * Keeps what the exported functions and the worker share. Query slots and the PID-to-slot index
 * change together under one mutex, value words are atomics whose lowest bit marks a fresh value,
 * and the bitmaps, state, protocol and cycle time are each atomic or locked on their own.
 */
#include "ObdShared.h"

#include "PidTable.h"

#include <bit>

namespace kv::obd
{

// valueAddress hands the host a plain pointer to an atomic word, which needs the two to match in
// size and the atomic to be lock-free.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) &&
              std::atomic<std::uint32_t>::is_always_lock_free);

const char *stateText(int state)
{
    switch (state) {
    case kStateClosed:
        return "CLOSED";
    case kStateComOpen:
        return "COM Open";
    case kStateVersion:
        return "Version Read";
    case kStateEchoOff:
        return "ECHO OFF";
    case kStateLineFeedOff:
        return "LINE FEED OFF";
    case kStateTimeout:
        return "Set Timeout";
    case kStateBattery:
        return "Battery";
    case kStatePids00:
        return "Getting PIDs 00";
    case kStatePids00 + 1:
        return "Getting PIDs 20";
    case kStatePids00 + 2:
        return "Getting PIDs 40";
    case kStatePids00 + 3:
        return "Getting PIDs 60";
    case kStateProtocol:
        return "Getting Protocol";
    case kStateReady:
        return "Ready";
    case kStateError:
        return "Error";
    case kStateVehicleError:
        return "Vehicle Connection Error";
    case kStateUsbError:
        return "USB Error";
    default:
        return nullptr;
    }
}

ObdShared::ObdShared()
{
    // -1 marks a PID that no slot polls.
    slotOfPid_.fill(-1);
}

std::int16_t ObdShared::query(int slot) const
{
    std::lock_guard lock(slotMutex_);
    return slot >= 0 && slot < kSlotCount ? query_[slot] : 0;
}

void ObdShared::setQuery(int slot, int pid)
{
    if (slot < 0 || slot >= kSlotCount || pid < 0 || pid > kPidBattery)
        return;
    std::lock_guard lock(slotMutex_);
    query_[slot] = static_cast<std::int16_t>(pid);
    // When two slots ask for one PID the index keeps the slot set last, so only that one is
    // filled; a slot later moved to another PID leaves a stale entry that storeValue turns away.
    slotOfPid_[pid] = static_cast<std::int16_t>(slot);
}

int ObdShared::lowestSlotOf(int pid) const
{
    std::lock_guard lock(slotMutex_);
    for (int s = 0; s < kSlotCount; ++s)
        if (query_[s] == pid)
            return s;
    return -1;
}

bool ObdShared::storeValue(int pid, float value)
{
    // PID 0 is never stored, so slots left at 0 get no values.
    if (pid < 1 || pid > kPidBattery)
        return false;
    std::lock_guard lock(slotMutex_);
    const int slot = slotOfPid_[pid];
    if (slot < 0 || slot >= kSlotCount || query_[slot] != pid)
        return false;
    // The fresh bit takes the float's lowest mantissa bit, so a stored value may read one unit in
    // its last place higher.
    values_[slot].store(std::bit_cast<std::uint32_t>(value) | 1u);
    return true;
}

float ObdShared::takeValue(int slot, bool &fresh)
{
    // fetch_and clears the fresh bit and returns the word as it was, so a value is reported fresh
    // to one reader only; the returned float still carries the bit.
    const std::uint32_t word = values_[slot].fetch_and(~1u);
    fresh = (word & 1u) != 0;
    return std::bit_cast<float>(word);
}

std::uint32_t *ObdShared::valueAddress(int slot)
{
    return reinterpret_cast<std::uint32_t *>(&values_[slot]);
}

void ObdShared::setBitmap(int block, std::uint32_t bits)
{
    bitmaps_[block].store(bits);
    known_[block].store(true);
}

void ObdShared::clearBitmaps()
{
    for (int i = 0; i < 4; ++i) {
        bitmaps_[i].store(0);
        known_[i].store(false);
    }
}

std::string ObdShared::protocol() const
{
    std::lock_guard lock(protocolMutex_);
    return protocol_;
}

void ObdShared::setProtocol(const std::string &text)
{
    std::lock_guard lock(protocolMutex_);
    // At most 99 characters, leaving room for the terminator in the host's 100-byte buffer.
    protocol_ = text.substr(0, kProtocolSize - 1);
}

} // namespace kv::obd
