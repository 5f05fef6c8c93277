// An emulated serial weather station on a pseudo-terminal. It writes its
// lines in the "#" form (humidity, temperature, pressure in Pa) or the "*"
// form (degrees F, humidity, inches of mercury), either one line per call of
// sendLine() or on its own at a settable rate, and can misbehave: garbage
// without markers, lines cut before their end, silence, and an unplugged
// cable (the device disappears until plugged in again, under a new path).
#pragma once

#include "PtyPair.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kv::test
{

class WeatherStationEmulator
{
public:
    // HashShort: the "#" form that ends at its pressure ("...,101325$").
    enum class Form { Hash, HashShort, Star };
    enum class Fault { None, Garbage, CutLine, Silence };

    WeatherStationEmulator();
    ~WeatherStationEmulator();
    WeatherStationEmulator(const WeatherStationEmulator &) = delete;
    WeatherStationEmulator &operator=(const WeatherStationEmulator &) = delete;

    // The device the program opens; empty while unplugged.
    std::string devicePath() const;

    void setForm(Form form);
    // Degrees C, %, hPa.
    void setReading(double celsius, double humidity, double hPa);
    void setFault(Fault fault);

    // The line of the current form and reading, with its CR LF.
    std::string line() const;
    // Writes one line now (or what the fault makes of it).
    void sendLine();
    // Writes lines on its own, `perSecond` of them; 0 stops.
    void setRate(double perSecond);

    void unplug();
    void plug();

private:
    void run();

    mutable std::mutex m_;
    std::condition_variable wake_;
    std::unique_ptr<PtyPair> pty_;
    Form form_ = Form::Hash;
    Fault fault_ = Fault::None;
    double celsius_ = 20, humidity_ = 50, hPa_ = 1013.25;
    double rate_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace kv::test
