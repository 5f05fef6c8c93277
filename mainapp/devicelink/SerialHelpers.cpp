/*
 * Wraps one serial port for the program and lists the ports present. AbrirCom, LeerByte and
 * CerrarCom share a ComHandle whose value_ doubles as its state: 0 never opened, -1 closed or
 * failed, otherwise the port's descriptor. listPorts feeds PortMatchesFilter, EnumerarPuertos
 * turns the matches into labels, and LlenarComboPuertos builds a choice list from those labels,
 * reading each one back into a number with NumeroPuerto. EsperarByte polls a byte source against a
 * 500 ms deadline on the monotonic clock.
 */
#include "SerialHelpers.h"

#include "mainapp/common/NumberText.h"

#include "chartcontrol/KVView38.h"
#include "platform/MonoClock.h"
#include "platform/PortNames.h"

#include <chrono>
#include <thread>

namespace kv::devicelink
{
namespace
{

constexpr std::int64_t kWaitMs = 500;
constexpr int kReadTimeoutMs = 10;
const QString kSimulation = QStringLiteral("(simulation)");

} // namespace

std::int32_t AbrirCom(std::int16_t &port, ComHandle &handle, std::int32_t &baud)
{
    if (handle.value_ != 0)
        CerrarCom(handle);
    // Set before the checks so every failure below leaves the handle at -1, while the function
    // itself returns 0.
    handle.value_ = -1;
    // Only 1 to 999, the same range EnumerarPuertos lists.
    if (port < 1 || port > 999)
        return 0;
    const std::string device = kv::platform::devicePathOfPort(port);
    if (device.empty() || !handle.port_.open(device))
        return 0;
    // A setting the port refuses leaves it open all the same.
    kv::platform::SerialFraming framing;
    framing.baud = baud;
    handle.port_.setFraming(framing);
    // The handle's value is the port's file descriptor.
    handle.value_ = handle.port_.fd();
    return handle.value_;
}

void CerrarCom(ComHandle &handle)
{
    if (!handle.isOpen())
        return;
    handle.port_.close();
    handle.value_ = -1;
}

std::int16_t LeerByte(ComHandle &handle)
{
    if (!handle.isOpen())
        return -1;
    return static_cast<std::int16_t>(handle.port_.readByte(kReadTimeoutMs));
}

std::int16_t EsperarByte(const std::function<int()> &input,
                         const std::function<void(int ms)> &pause)
{
    // Input is tried before the deadline check, so a byte already waiting is returned even once
    // the clock has passed. Between polls `pause` waits 1 ms.
    const std::int64_t deadline = kv::platform::nowMs() + kWaitMs;
    for (;;) {
        const int b = input();
        if (b >= 0)
            return static_cast<std::int16_t>(b);
        if (kv::platform::nowMs() >= deadline)
            return -1;
        pause(1);
    }
}

std::int16_t EsperarByte(kv::chart::KVView38 &chart)
{
    return EsperarByte([&chart] { return chart.PortInput(); },
                       [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
}

bool PortMatchesFilter(const kv::platform::PortInfo &port, const QString &filter)
{
    // The original filters were driver-name fragments such as "\\VCP"; here
    // they also match the USB vendor id or device name of what they named.
    struct Alias {
        const char *fragment, *match;
    };
    static constexpr Alias kAliases[] = {
        {"VCP", "0403"}, {"Sil", "10c4"}, {"Pro", "067b"}, {"Bth", "rfcomm"}};
    // A leading backslash is dropped, so "\\VCP" and "VCP" match alike; an alias is tried before
    // the plain fragment.
    QString fragment = filter;
    if (fragment.startsWith(QLatin1Char('\\')))
        fragment.remove(0, 1);
    const std::string f = fragment.toStdString();
    for (const Alias &a : kAliases)
        if (fragment.compare(QLatin1String(a.fragment), Qt::CaseInsensitive) == 0 &&
            port.matches(a.match))
            return true;
    return port.matches(f);
}

void EnumerarPuertos(QStringList &ports, const QString &filter)
{
    for (const kv::platform::PortInfo &port : kv::platform::listPorts()) {
        if (port.number > 0 && port.number <= 999 && PortMatchesFilter(port, filter))
            ports.append(QString::fromStdString(port.label()));
    }
}

void LlenarComboPuertos(PortChoiceList &list, const QString &filter, std::int16_t selectedPort,
                        std::int16_t offerSimulation)
{
    // "(OFF)" (value 0) stays selected unless a later entry matches `selectedPort`; with two ports
    // of the same number, the last one wins.
    list.entries.push_back({QStringLiteral("(OFF)"), 0});
    list.selected = static_cast<int>(list.entries.size()) - 1;
    QStringList ports;
    EnumerarPuertos(ports, filter);
    for (const QString &name : ports) {
        const std::int16_t number = NumeroPuerto(name);
        list.entries.push_back({name, number});
        if (number == selectedPort)
            list.selected = static_cast<int>(list.entries.size()) - 1;
    }
    // The simulation entry can be selected only when it is offered.
    if (offerSimulation != 0) {
        list.entries.push_back({kSimulation, kv::platform::kPortSimulation});
        if (selectedPort == kv::platform::kPortSimulation)
            list.selected = static_cast<int>(list.entries.size()) - 1;
    }
}

std::int16_t NumeroPuerto(const QString &text)
{
    if (text == kSimulation)
        return kv::platform::kPortSimulation;
    // Skips the three letters before the number: "COM101 (ttyUSB0)" gives "101 (ttyUSB0)", which
    // reads as 101.
    QString rest = text.mid(3);
    rest.remove(QChar(0));
    return kv::common::readInteger(rest);
}

} // namespace kv::devicelink
