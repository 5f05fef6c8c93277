// The C interface of obdbridge38. Hosts bind these by name at run time.
// Texts are Latin-1 and zero-terminated, in buffers the caller supplies.
#pragma once

#include <cstdint>

#define OBDBRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

OBDBRIDGE_EXPORT std::int16_t OBDII_Open_Connection(std::int16_t port, std::int32_t baud,
                                                    std::int16_t mode);
OBDBRIDGE_EXPORT void OBDII_Close_Connection();
OBDBRIDGE_EXPORT std::uint32_t OBDII_Get_Available_PIDs(std::int16_t block);
OBDBRIDGE_EXPORT std::int16_t OBDII_Is_PID_Available(std::int16_t pid);
OBDBRIDGE_EXPORT std::int16_t OBDII_Get_State();
// `text` holds at least 25 bytes.
OBDBRIDGE_EXPORT std::int16_t OBDII_Get_State_txt(char *text);
// `name` holds at least 35 bytes, `unit` at least 4.
OBDBRIDGE_EXPORT std::int32_t OBDII_Get_PID_Name(std::int16_t pid, char *name, char *unit);
OBDBRIDGE_EXPORT std::int16_t OBDII_Get_PID_Query(std::int16_t slot);
OBDBRIDGE_EXPORT void OBDII_Set_PID_Query(std::int16_t slot, std::int16_t pid);
OBDBRIDGE_EXPORT float OBDII_Get_PID_Value(std::int16_t slot, std::int16_t *fresh,
                                           std::int32_t *timeTag);
OBDBRIDGE_EXPORT std::uint32_t *OBDII_Get_PID_Address(std::int16_t slot);
OBDBRIDGE_EXPORT std::int32_t OBDII_Set_Log_File(const char *path);
// `text` holds at least 100 bytes.
OBDBRIDGE_EXPORT void OBDII_Get_Protocol(char *text);
OBDBRIDGE_EXPORT std::int32_t OBDII_Get_Cycle_Time();
