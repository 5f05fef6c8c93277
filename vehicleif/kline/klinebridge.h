// The C interface of klinebridge. Hosts bind these by name at run time.
// Texts are Latin-1 and zero-terminated, in buffers the caller supplies.
#pragma once

#include <cstdint>

#define KLINEBRIDGE_EXPORT extern "C" __attribute__((visibility("default")))

KLINEBRIDGE_EXPORT std::int16_t KLD_Open_Connection(std::int16_t port, std::int16_t type);
KLINEBRIDGE_EXPORT std::int16_t KLD_Send_Command(std::int16_t port, std::int32_t ignored);
KLINEBRIDGE_EXPORT std::int16_t KLD_Close_Connection();
KLINEBRIDGE_EXPORT float KLD_Get_CH_Value(std::int16_t channel);
// `name` holds at least 30 bytes, `unit` at least 8.
KLINEBRIDGE_EXPORT std::int16_t KLD_Get_CH_Name(std::int16_t channel, char *name, char *unit);
// `text` holds at least 14 bytes.
KLINEBRIDGE_EXPORT std::int32_t KLD_Get_Status(char *text);
KLINEBRIDGE_EXPORT std::int16_t KLD_Get_Nr_Channels();
