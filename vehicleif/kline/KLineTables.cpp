/*
 * Holds the channel rows of each protocol type and picks the table by type. Each row tells
 * DecodeAnswer where to find the raw value in the answer frame and how wide it is. It also gives
 * the name and unit for KLD_Get_CH_Name, the factor and offset that scale the value, and an
 * optional bit mask. A row's index is its channel number throughout the library, so the order of
 * rows fixes which slot the host reads for each channel. Battery, for example, scales byte 178 to
 * 178 × 0.07860262 ≈ 14.0 V.
 */
#include "KLineTables.h"

namespace kv::kline
{
namespace
{

// There are exactly 35 rows, one per slot, and rows at position 0 are never decoded, so they read
// as not delivered. Index 34, Faults, is kFaultSlot, which runDialogue fills after each decode.
// Several rows share byte 50, 52 or 53 and differ only in their mask, e.g. 52 with 0x20 for the
// starter and 52 with 0x10 for the clutch.
constexpr ChannelRow kType0[kMaxChannels] = {
    {6, 1, "Number of DTCs", " ", 1.0f, 0.0f, 0},
    {17, 2, "Engine RPM", "rpm", 0.39215088f, 0.0f, 0},
    {21, 1, "Engine Coolant Temp", "\272C", 160.0f / 255.0f, -30.0f, 0},
    {19, 1, "Throttle Position", "%", 125.0f / 255.0f, 0.0f, 0},
    {20, 1, "IAP1 Intake Air Pressure 1", "kpa", 166.0f / 255.0f, -20.0f, 0},
    {22, 1, "IAT Air Intake Temp", "\272C", 160.0f / 255.0f, -20.0f, 0},
    {24, 1, "Battery Voltage", "V", 0.07860262f, 0.0f, 0},
    {26, 1, "Gear", " ", 1.0f, 0.0f, 0},
    {0, 1, "Vehicle Speed", "kmh", 1.0f, 0.0f, 0},
    {46, 1, "STP Secondary Throttle", "%", 100.0f / 255.0f, 0.0f, 0},
    {0, 1, "Calculated engine load", "%", 1.0f, 0.0f, 0},
    {0, 1, "MAF air flow rate", "gr/s", 1.0f, 0.0f, 0},
    {41, 1, "Cylinder 1 Advance", "\272", 55.0f / 255.0f, 0.0f, 0},
    {42, 1, "Cylinder 2 Advance", "\272", 55.0f / 255.0f, 0.0f, 0},
    {43, 1, "Cylinder 3 Advance", "\272", 55.0f / 255.0f, 0.0f, 0},
    {44, 1, "Cylinder 4 Advance", "\272", 55.0f / 255.0f, 0.0f, 0},
    {50, 1, "Driving Selection Mode 1&2", " ", 1.0f, 0.0f, 0x30},
    {48, 1, "Exhaust Control Valve", " ", 100.0f / 255.0f, 0.0f, 0},
    {27, 1, "IAP2 Intake Air Pressure 2", "kpa", 166.0f / 255.0f, -20.0f, 0},
    {28, 1, "Idle Target RPM", "rpm", 3200.0f / 255.0f, 0.0f, 0},
    {29, 1, "ISC Valve Position", " ", 2.0f, 0.0f, 0},
    {31, 2, "Cylinder 1 Injection Time", "ms", 0.001004f, 0.0f, 0},
    {33, 2, "Cylinder 2 Injection Time", "ms", 0.001004f, 0.0f, 0},
    {35, 2, "Cylinder 3 Injection Time", "ms", 0.001004f, 0.0f, 0},
    {37, 2, "Cylinder 4 Injection Time", "ms", 0.001004f, 0.0f, 0},
    {52, 1, "Starter Signal", " ", 1.0f, 0.0f, 0x20},
    {52, 1, "Clutch Switch", " ", 1.0f, 0.0f, 0x10},
    {52, 1, "Tip Over Sensor", " ", 1.0f, 0.0f, 0x08},
    {52, 1, "Ignition Key (1 = normal)", " ", 1.0f, 0.0f, 0x04},
    {53, 1, "O2 Select Control Terminal", " ", 1.0f, 0.0f, 0x20},
    {53, 1, "Exhaust Valve Ctrl Terminal", " ", 1.0f, 0.0f, 0x08},
    {53, 1, "NEUTRAL Switch", " ", 1.0f, 0.0f, 0x02},
    {50, 1, "Cooling Fan", " ", 1.0f, 0.0f, 0x08},
    {51, 1, "Pair Solenoid", " ", 1.0f, 0.0f, 0},
    {0, 1, "Faults", " ", 1.0f, 0.0f, 0},
};

// Types 1 and 2: the first 16 names and scalings of type 0 at other positions.
constexpr ChannelRow kType12[17] = {
    {0, 1, "Number of DTCs", " ", 1.0f, 0.0f, 0},
    {9, 2, "Engine RPM", "rpm", 0.39215088f, 0.0f, 0},
    {13, 1, "Engine Coolant Temp", "\272C", 160.0f / 255.0f, -30.0f, 0},
    {11, 1, "Throttle Position", "%", 125.0f / 255.0f, 0.0f, 0},
    {0, 1, "IAP1 Intake Air Pressure 1", "kpa", 166.0f / 255.0f, -20.0f, 0},
    {15, 1, "IAT Air Intake Temp", "\272C", 160.0f / 255.0f, -20.0f, 0},
    {20, 1, "Battery Voltage", "V", 0.07860262f, 0.0f, 0},
    {0, 1, "Gear", " ", 1.0f, 0.0f, 0},
    {21, 1, "Vehicle Speed", "kmh", 1.0f, 0.0f, 0},
    {0, 1, "STP Secondary Throttle", "%", 100.0f / 255.0f, 0.0f, 0},
    {0, 1, "Calculated engine load", "%", 1.0f, 0.0f, 0},
    {0, 1, "MAF air flow rate", "gr/s", 1.0f, 0.0f, 0},
    {0, 1, "Cylinder 1 Advance", "\272", 55.0f / 255.0f, 0.0f, 0},
    {0, 1, "Cylinder 2 Advance", "\272", 55.0f / 255.0f, 0.0f, 0},
    {0, 1, "Cylinder 3 Advance", "\272", 55.0f / 255.0f, 0.0f, 0},
    {0, 1, "Cylinder 4 Advance", "\272", 55.0f / 255.0f, 0.0f, 0},
    {8, 1, "Driving Table", " ", 1.0f, 0.0f, 0x01},
};

} // namespace

// Returns 35 rows for type 0, 17 for types 1 and 2, and an empty span otherwise, which makes
// channelCount and KLD_Get_CH_Name reject every channel of an unknown type.
std::span<const ChannelRow> channelTable(int type)
{
    if (type == 0)
        return kType0;
    if (type == 1 || type == 2)
        return kType12;
    return {};
}

} // namespace kv::kline
