// Serial port helpers shared by the main program: a COM port of the
// program's own (opened, read a byte at a time, closed), the list of
// present ports and the port choice lists, and the bounded wait for the
// next byte of the controller link.
#pragma once

#include "platform/PortNames.h"
#include "platform/SerialPort.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace kv::chart
{
class KVView38;
}

namespace kv::devicelink
{

// A port handle as the callers keep it: 0 never opened, -1 closed or
// failed, any other value an open port.
class ComHandle
{
public:
    std::int32_t value() const { return value_; }
    bool isOpen() const { return value_ != 0 && value_ != -1; }

private:
    friend std::int32_t AbrirCom(std::int16_t &, ComHandle &, std::int32_t &);
    friend void CerrarCom(ComHandle &);
    friend std::int16_t LeerByte(ComHandle &);

    kv::platform::SerialPort port_;
    std::int32_t value_ = 0;
};

// Closes a port still held in the handle, then opens COM `port` at `baud`,
// no parity, 8 data bits, 1 stop bit. The handle's value, 0 on failure.
std::int32_t AbrirCom(std::int16_t &port, ComHandle &handle, std::int32_t &baud);
// Closes an open port; the handle becomes -1. Nothing for 0 and -1.
void CerrarCom(ComHandle &handle);
// One byte waited for at most about 10 ms, or -1.
std::int16_t LeerByte(ComHandle &handle);

// The next byte of `input` (-1: none yet) within 0.5 s of the monotonic
// clock, or -1. Never runs the event loop; `pause` lets the time pass
// between polls.
std::int16_t EsperarByte(const std::function<int()> &input,
                         const std::function<void(int ms)> &pause);
// The same on the chart control's controller link.
std::int16_t EsperarByte(kv::chart::KVView38 &chart);

// True when the port's driver, USB vendor id, device name or description
// contains `filter` (a leading "\\" dropped; empty matches every port); the
// original's driver fragments "\\VCP", "\\Sil", "\\Pro" and "\\Bth" also match
// the FTDI, Silicon Labs and Prolific vendor ids and Bluetooth rfcomm ports.
bool PortMatchesFilter(const kv::platform::PortInfo &port, const QString &filter);

// Appends the names of the present ports ("COM101 (ttyUSB0)") whose driver,
// USB vendor id, device name or description contains `filter` (an empty
// filter: every port), in the order of their numbers.
void EnumerarPuertos(QStringList &ports, const QString &filter);

struct PortChoice {
    QString text;
    std::int32_t itemValue = 0;
};

// A port choice list: "(OFF)", the present ports, "(simulation)" when
// offered; `selected` indexes `entries`.
struct PortChoiceList {
    std::vector<PortChoice> entries;
    int selected = -1;
};

void LlenarComboPuertos(PortChoiceList &list, const QString &filter, std::int16_t selectedPort,
                        std::int16_t offerSimulation);

// The port number of a choice entry's text: 1000 for "(simulation)", else
// the leading number from the fourth character on (0 when none).
std::int16_t NumeroPuerto(const QString &text);

} // namespace kv::devicelink
