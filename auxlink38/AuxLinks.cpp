/*
 * Keeps five instrument links behind one mutex and answers each exported call from them. open
 * resets a link and then either marks it simulated (port 1000), opens a serial device at 9600 8N1,
 * or leaves it off. status, statusText and value all decide through statusOf, which looks at the
 * port and whether the serial port is open. Readings come only from the fixed kSimulated table, so
 * a link on a real serial port reports no data and every value reads 0.
 */
#include "AuxLinks.h"

#include "platform/PortNames.h"

namespace kv::auxlink
{

namespace
{

// Readings of the simulation, by connection and channel: infrared
// temperatures (degrees C), gas analyser CO %, CO2 %, HC ppm, O2 %, lambda,
// power supply output voltage, current, input voltage (Vin), energy,
// temperature.
constexpr float kSimulated[kConnections][kChannels] = {
    {85.5f, 92.0f, 101.5f, 0, 0},      {85.5f, 92.0f, 101.5f, 0, 0},
    {85.5f, 92.0f, 101.5f, 0, 0},      {0.512f, 14.2f, 120.0f, 0.8f, 1.021f},
    {48.2f, 12.35f, 230.4f, 0, 41.0f},
};

} // namespace

float simulatedValue(int connection, int channel)
{
    // A connection or channel out of range reads 0 rather than indexing past the table.
    if (connection < 0 || connection >= kConnections || channel < 0 || channel >= kChannels)
        return 0;
    return kSimulated[connection][channel];
}

std::int16_t AuxLinks::open(int connection, int port)
{
    if (!valid(connection))
        return NotConnected;
    std::lock_guard lock(m_);
    Link &link = links_[connection];
    // The old serial port is closed first, so a new port replaces it. Resetting command to 0 makes
    // statusText show "Stopped" again, and a negative port becomes 0, that is, off.
    link.serial.close();
    link.command = 0;
    link.port = port > 0 ? port : 0;
    if (link.port > 0 && link.port != kv::platform::kPortSimulation) {
        const std::string path = kv::platform::devicePathOfPort(link.port);
        // A port with no device path, or one that fails to open, leaves the link at port 0, so
        // statusOf answers NotConnected.
        if (path.empty() || !link.serial.open(path, {9600, 8, 'N', 1}))
            link.port = 0;
    }
    return statusOf(link);
}

void AuxLinks::close(int connection)
{
    if (!valid(connection))
        return;
    std::lock_guard lock(m_);
    links_[connection].serial.close();
    links_[connection].port = 0;
    links_[connection].command = 0;
}

std::int16_t AuxLinks::statusOf(const Link &link) const
{
    // A simulated link needs no open serial port to count as Connected.
    if (link.port == kv::platform::kPortSimulation)
        return Connected;
    return link.serial.isOpen() ? NoData : NotConnected;
}

std::int16_t AuxLinks::status(int connection) const
{
    if (!valid(connection))
        return NotConnected;
    std::lock_guard lock(m_);
    return statusOf(links_[connection]);
}

float AuxLinks::value(int connection, int channel) const
{
    if (!valid(connection))
        return 0;
    std::lock_guard lock(m_);
    // The sensors are all read through connection 0; each is simulated while
    // its own link is.
    const int owner = connection == 0 && channel >= 0 && channel < 3 ? channel : connection;
    if (links_[owner].port != kv::platform::kPortSimulation)
        return 0;
    return simulatedValue(connection, channel);
}

std::string AuxLinks::statusText(int connection) const
{
    if (!valid(connection))
        return "Off";
    std::lock_guard lock(m_);
    const Link &link = links_[connection];
    switch (statusOf(link)) {
    case NotConnected:
        return "Off";
    case NoData:
        return "No data";
    default:
        break;
    }
    static const char *const names[] = {"Stopped", "Running", "Zeroed"};
    // command() accepts only 0..2, and open and close reset it to 0, so this index stays within
    // the three names.
    return names[link.command];
}

void AuxLinks::command(int connection, int command)
{
    // Values outside 0..2 are ignored, which keeps statusText's index valid.
    if (!valid(connection) || command < 0 || command > 2)
        return;
    std::lock_guard lock(m_);
    links_[connection].command = command;
}

} // namespace kv::auxlink
