// The exported functions: thin calls into the one library object.
#include "obdbridge38.h"

#include "ObdLibrary.h"
#include "PidTable.h"

#include <cstring>
#include <string>

namespace
{

using namespace kv::obd;

// A function-local static: it is built on the first call and destroyed when the library unloads.
ObdLibrary &library()
{
    static ObdLibrary lib;
    return lib;
}

// Loads the library object with the library, so unloading joins its worker.
const bool loaded = (library(), true);

bool validSlot(int slot)
{
    return slot >= 0 && slot < kSlotCount;
}

std::int32_t copyText(char *buffer, const char *text)
{
    if (!buffer)
        return 0;
    std::strcpy(buffer, text);
    // Returns the copied length, or 0 for a null buffer.
    return static_cast<std::int32_t>(std::strlen(text));
}

} // namespace

std::int16_t OBDII_Open_Connection(std::int16_t port, std::int32_t baud, std::int16_t mode)
{
    library().open(port, baud, mode);
    return 0;
}

void OBDII_Close_Connection()
{
    library().close();
}

std::uint32_t OBDII_Get_Available_PIDs(std::int16_t block)
{
    // Blocks 0 to 3 map to PIDs 01-20, 21-40, 41-60 and 61-80; any other block gives 0.
    return block >= 0 && block < 4 ? library().shared().bitmap(block) : 0;
}

std::int16_t OBDII_Is_PID_Available(std::int16_t pid)
{
    // The multiples of 32 are the bitmap PIDs themselves, and they are never reported as
    // available.
    if (pid < 1 || pid > kPidBattery || pid % 32 == 0)
        return -1;
    const int block = (pid - 1) / 32;
    // The first data pair is most significant, so PID 1 is bit 31 and PID 12 is bit 20; PID 33 is
    // bit 31 of block 1.
    const std::uint32_t bit = 1u << (31 - (pid - 1) % 32);
    ObdShared &s = library().shared();
    if (!s.bitmapKnown(block) || !(s.bitmap(block) & bit))
        return -1;
    const int slot = s.lowestSlotOf(pid);
    // The result is the lowest slot querying the PID, or kSlotCount when the PID is supported but
    // no slot asks for it; -1 means unsupported or its block not yet read.
    return static_cast<std::int16_t>(slot >= 0 ? slot : kSlotCount);
}

std::int16_t OBDII_Get_State()
{
    return static_cast<std::int16_t>(library().shared().state());
}

std::int16_t OBDII_Get_State_txt(char *text)
{
    const int state = library().shared().state();
    if (const char *t = stateText(state))
        copyText(text, t);
    return static_cast<std::int16_t>(state);
}

std::int32_t OBDII_Get_PID_Name(std::int16_t pid, char *name, char *unit)
{
    if (pid == kPidBattery)
        return copyText(name, "Battery");
    if (pid < 0 || pid > kPidBattery)
        return 0;
    const PidRow &row = pidRow(pid);
    copyText(unit, row.unit);
    return copyText(name, row.name);
}

std::int16_t OBDII_Get_PID_Query(std::int16_t slot)
{
    return library().shared().query(slot);
}

void OBDII_Set_PID_Query(std::int16_t slot, std::int16_t pid)
{
    library().shared().setQuery(slot, pid);
}

float OBDII_Get_PID_Value(std::int16_t slot, std::int16_t *fresh, std::int32_t *timeTag)
{
    if (!validSlot(slot))
        return 0.0f;
    bool isFresh = false;
    // takeValue also reports whether the value is fresh; that flag is written only when the caller
    // passed a pointer for it.
    const float v = library().shared().takeValue(slot, isFresh);
    if (fresh)
        *fresh = isFresh ? 1 : 0;
    if (timeTag)
        *timeTag = library().shared().timeTag(slot);
    return v;
}

std::uint32_t *OBDII_Get_PID_Address(std::int16_t slot)
{
    return validSlot(slot) ? library().shared().valueAddress(slot) : nullptr;
}

std::int32_t OBDII_Set_Log_File(const char *path)
{
    return path && library().log().open(path) ? 1 : 0;
}

void OBDII_Get_Protocol(char *text)
{
    if (text)
        copyText(text, library().shared().protocol().c_str());
}

std::int32_t OBDII_Get_Cycle_Time()
{
    return library().shared().cycleTime();
}
