/*
 * Holds the mode 01 row table, one row per PID from 0x00 to 0x4D, and turns a raw reading into a
 * value as (raw + offset) × factor. Lookups outside the table get an empty row whose factor is 0,
 * and the battery number 128 is scaled apart from the table, as tenths.
 */
#include "PidTable.h"

#include <array>

namespace kv::obd
{
namespace
{

// 0x4E rows cover PIDs 0x00 to 0x4D; rows 0x4E to 0x7F and PID 128 get the empty row.
constexpr int kNamedRows = 0x4E;

// Zero data bytes, empty texts and a factor of 0, so scalePid gives 0 for any PID without a named
// row.
constexpr PidRow kEmptyRow{0, "", "", 0, 0.0f, 0.0f};

// Indexed by PID. Each row gives the data bytes of the answer, the name, the unit, a channel code,
// the offset added to the raw number and the factor applied after it. For example 0x05 with raw
// 0x7B (123) gives (123 - 40) × 1 = 83, 0x0C with raw 0x1AF8 (6904) gives 6904 × 0.25 = 1726, 0x04
// with raw 255 gives 255 × 100/255 = 100, and 0x0F with raw 65 gives 25.
constexpr std::array<PidRow, kNamedRows> kRows{{
    {4, "PIDs Supported [01 - 20]", " ", 0, 0.0f, 1.0f},                      // 0x00
    {4, "Monitor Status Since DTCs Cleared", " ", 144, 0.0f, 1.0f},           // 0x01
    {2, "Freeze DTC", " ", 0, 0.0f, 1.0f},                                    // 0x02
    {2, "Fuel System Status", " ", 0, 0.0f, 1.0f},                            // 0x03
    {1, "Calc. Engine Load %", "%", 154, 0.0f, 100.0f / 255.0f},              // 0x04
    {1, "Engine Temp. \272C", "\272C", 146, -40.0f, 1.0f},                    // 0x05
    {1, "Short Term Fuel % Trim Bank 1", "%", 0, -128.0f, 0.78125f},          // 0x06
    {1, "Long  Term Fuel % Trim Bank 1", "%", 0, -128.0f, 0.78125f},          // 0x07
    {1, "Short Term Fuel % Trim Bank 2", "%", 0, -128.0f, 0.78125f},          // 0x08
    {1, "Long  Term Fuel % Trim Bank 2", "%", 0, -128.0f, 0.78125f},          // 0x09
    {1, "Fuel Pressure kPa", "kPa", 0, 0.0f, 3.0f},                           // 0x0A
    {1, "Intake Manifold Abs. Press.", "kPa", 148, 0.0f, 1.0f},               // 0x0B
    {2, "Engine RPM", "RPM", 145, 0.0f, 0.25f},                               // 0x0C
    {1, "Vehicle Speed Km/h", "Kmh", 152, 0.0f, 1.0f},                        // 0x0D
    {1, "Timing Advance", " ", 156, -128.0f, 0.5f},                           // 0x0E
    {1, "Intake Air Temp. \272C", "\272C", 149, -40.0f, 1.0f},                // 0x0F
    {2, "MAF Air Flow Rate (grams/sec)", "g/s", 155, 0.0f, 0.01f},            // 0x10
    {1, "Throttle Position %", "%", 147, 0.0f, 100.0f / 255.0f},              // 0x11
    {1, "Commanded Secondary Air Status", " ", 0, 0.0f, 1.0f},                // 0x12
    {1, "Oxygen Sensors Present", " ", 0, 0.0f, 1.0f},                        // 0x13
    {2, "Bank 1, Oxygen Sensor 1 Voltage", " ", 0, -128.0f, 1.0f / 32768.0f}, // 0x14
    {2, "Bank 1, Oxygen Sensor 2 Voltage", " ", 0, -128.0f, 0.78125f},        // 0x15
    {2, "Bank 1, Oxygen Sensor 3 Voltage", " ", 0, -128.0f, 0.78125f},        // 0x16
    {2, "Bank 1, Oxygen Sensor 4 Voltage", " ", 0, -128.0f, 0.78125f},        // 0x17
    {2, "Bank 2, Oxygen Sensor 1 Voltage", " ", 0, -128.0f, 0.78125f},        // 0x18
    {2, "Bank 2, Oxygen Sensor 2 Voltage", " ", 0, -128.0f, 0.78125f},        // 0x19
    {2, "Bank 2, Oxygen Sensor 3 Voltage", " ", 0, -128.0f, 0.78125f},        // 0x1A
    {2, "Bank 2, Oxygen Sensor 4 Voltage", " ", 0, -128.0f, 0.78125f},        // 0x1B
    {1, "Vehicle OBD Standard", " ", 0, 0.0f, 1.0f},                          // 0x1C
    {1, "Oxygen Sensors Present", " ", 0, 0.0f, 1.0f},                        // 0x1D
    {1, "Auxiliary Input Status", " ", 0, 0.0f, 1.0f},                        // 0x1E
    {2, "Run Time Since Engine Start", "sec", 0, 0.0f, 1.0f},                 // 0x1F
    {4, "PIDs Supported [21 - 40]", " ", 0, 0.0f, 1.0f},                      // 0x20
    {2, "Distance Traveled with MIL (Km)", "Km", 0, 0.0f, 1.0f},              // 0x21
    {2, "Fuel Rail Pressure (manifold) kPa", "kPa", 0, 0.0f, 0.079f},         // 0x22
    {2, "Fuel Rail Pressure (direct) kPa", "kPa", 0, 0.0f, 10.0f},            // 0x23
    {4, "O2 S1_WR_lambda(1) V", "V", 0, 0.0f, 1.0f / 32768.0f},               // 0x24
    {4, "O2 S2_WR_lambda(1) V", "V", 0, 0.0f, 1.0f / 32768.0f},               // 0x25
    {4, "O2 S3_WR_lambda(1) V", "V", 0, 0.0f, 1.0f / 32768.0f},               // 0x26
    {4, "O2 S4_WR_lambda(1) V", "V", 0, 0.0f, 1.0f / 32768.0f},               // 0x27
    {4, "O2 S5_WR_lambda(1) V", "V", 0, 0.0f, 1.0f / 32768.0f},               // 0x28
    {4, "O2 S6_WR_lambda(1) V", "V", 0, 0.0f, 1.0f / 32768.0f},               // 0x29
    {4, "O2 S7_WR_lambda(1) V", "V", 0, 0.0f, 1.0f / 32768.0f},               // 0x2A
    {4, "O2 84_WR_lambda(1) V", "V", 0, 0.0f, 1.0f / 32768.0f},               // 0x2B
    {1, "Commanded EGR %", "%", 0, 0.0f, 100.0f / 255.0f},                    // 0x2C
    {1, "Commanded Evaporative Purge %", "%", 0, 0.0f, 100.0f / 255.0f},      // 0x2D
    {1, "Fuel Level Input %", "%", 0, 0.0f, 100.0f / 255.0f},                 // 0x2E
    {1, "# of Warm-ups Since Codes Cleared", " ", 0, 0.0f, 1.0f},             // 0x2F
    {2, "Distance trav. since cod. cleared", "Km", 0, 0.0f, 1.0f},            // 0x30
    {2, "Evap. System Vapor Pressure Pa", "Pa", 0, 0.0f, 0.25f},              // 0x31
    {1, "Barometric Pressure kPa", "kPa", 0, 0.0f, 1.0f},                     // 0x32
    {4, "O2 S1_WR_lambda(1) mA", "mA", 0, 0.0f, 1.0f},                        // 0x33
    {4, "O2 S2_WR_lambda(1) mA", "mA", 0, 0.0f, 1.0f},                        // 0x34
    {4, "O2 S3_WR_lambda(1) mA", "mA", 0, 0.0f, 1.0f},                        // 0x35
    {4, "O2 S4_WR_lambda(1) mA", "mA", 0, 0.0f, 1.0f},                        // 0x36
    {4, "O2 S5_WR_lambda(1) mA", "mA", 0, 0.0f, 1.0f},                        // 0x37
    {4, "O2 S6_WR_lambda(1) mA", "mA", 0, 0.0f, 1.0f},                        // 0x38
    {4, "O2 S7_WR_lambda(1) mA", "mA", 0, 0.0f, 1.0f},                        // 0x39
    {4, "O2 S8_WR_lambda(1) mA", "mA", 0, 0.0f, 1.0f},                        // 0x3A
    {2, "Catalyst Temp. Bank 1 Sensor 1", " ", 0, 0.0f, 0.1f},                // 0x3B
    {2, "Catalyst Temp. Bank 2 Sensor 1", " ", 0, 0.0f, 0.1f},                // 0x3C
    {2, "Catalyst Temp. Bank 1 Sensor 2", " ", 0, 0.0f, 0.1f},                // 0x3D
    {2, "Catalyst Temp. Bank 2 Sensor 2", " ", 0, 0.0f, 0.1f},                // 0x3E
    {4, "PIDs supported [41 - 60]", " ", 0, 0.0f, 1.0f},                      // 0x3F
    {4, "Monitor status this drive cycle", " ", 0, 0.0f, 1.0f},               // 0x40
    {2, "Control module voltage", "V", 0, 0.0f, 0.001f},                      // 0x41
    {2, "Absolute load value %", "%", 0, 0.0f, 0.01f},                        // 0x42
    {2, "Command equivalence ratio", " ", 0, 0.0f, 1.0f},                     // 0x43
    {1, "Relative throttle position %", "%", 0, 0.0f, 0.01f},                 // 0x44
    {1, "Ambient air temperature \272C", "\272C", 0, -40.0f, 1.0f},           // 0x45
    {1, "Absolute throttle position B %", "%", 0, 0.0f, 0.01f},               // 0x46
    {1, "Absolute throttle position C %", "%", 0, 0.0f, 0.01f},               // 0x47
    {1, "Absolute throttle position D %", "%", 0, 0.0f, 0.01f},               // 0x48
    {1, "Absolute throttle position E %", "%", 0, 0.0f, 0.01f},               // 0x49
    {1, "Absolute throttle position F %", "%", 0, 0.0f, 0.01f},               // 0x4A
    {1, "Commanded throttle actuator %", "%", 0, 0.0f, 0.01f},                // 0x4B
    {2, "Time run with MIL on (min)", "min", 0, 0.0f, 1.0f},                  // 0x4C
    {2, "Time since trouble codes cleared", "min", 0, 0.0f, 1.0f},            // 0x4D
}};

} // namespace

const PidRow &pidRow(int pid)
{
    // Negative numbers and anything from 0x4E up, PID 128 included, return the shared empty row.
    return pid >= 0 && pid < kNamedRows ? kRows[static_cast<std::size_t>(pid)] : kEmptyRow;
}

float scalePid(int pid, std::int32_t raw)
{
    // Checked before the range test, so 128 never reaches the table: raw 126 gives 12.6.
    if (pid == kPidBattery)
        return static_cast<float>(raw) / 10.0f;
    if (pid < 0 || pid > kPidBattery)
        return 0.0f;
    const PidRow &row = pidRow(pid);
    // The offset is added before the factor: timing advance 0x0E with raw 148 gives (148 - 128) ×
    // 0.5 = 10, and fuel trim 0x06 with raw 0 gives (0 - 128) × 0.78125 = -100.
    return (static_cast<float>(raw) + row.offset) * row.factor;
}

} // namespace kv::obd
