// The C interface of auxlink38, the external instruments library. Hosts
// bind these by name at run time. Connections: 0..2 infrared sensors (all
// three read through connection 0, channel = sensor), 3 the exhaust gas
// analyser, 4 the brake power supply telemetry. Ports: 0 none, n COMn,
// 1000 simulation. Link status: 0 not connected, 1 connected, 2 connected
// without data. No call ever waits for a device.
#pragma once

#include <cstdint>

#define AUXLINK_EXPORT extern "C" __attribute__((visibility("default")))

// Replaces the connection's port; the link status.
AUXLINK_EXPORT std::int16_t COMM_Open_Connection(std::int16_t connection, std::int16_t port);
AUXLINK_EXPORT std::int16_t COMM_Close_Connection(std::int16_t connection);
AUXLINK_EXPORT std::int16_t COMM_Is_Connected(std::int16_t connection);
// The latest reading of a channel (0 when there is none).
AUXLINK_EXPORT float COMM_Get_CH_Value(std::int16_t connection, std::int16_t channel);
// Writes a status text into `text` (at least 50 bytes, blank-filled, not
// terminated beyond them).
AUXLINK_EXPORT std::int16_t COMM_Get_Status(std::int16_t connection, char *text);
// Gas analyser commands: 0 stop, 1 start, 2 zero.
AUXLINK_EXPORT std::int16_t COMM_Send_Command(std::int16_t connection, std::int16_t command);
