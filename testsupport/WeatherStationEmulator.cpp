/*
 * Emulates a serial weather station on a pseudo-terminal. The setters store the form, reading,
 * fault and rate under one mutex. line() formats the current reading, and sendLine() applies the
 * fault and writes the result to the pty. A thread started by the constructor runs run(), which
 * calls sendLine() once per period while the rate is positive. unplug() drops the pty until plug()
 * makes a new one, and the destructor stops and joins the thread.
 */
#include "WeatherStationEmulator.h"

#include <charconv>
#include <chrono>

namespace kv::test
{

namespace
{

// Writes in fixed notation with exactly `decimals` digits after the point, independent of the
// locale.
std::string fixed(double v, int decimals)
{
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    return std::string(text, end.ptr);
}

} // namespace

// thread_ is the last member declared, so the mutex, condition variable and pty already exist when
// run() starts.
WeatherStationEmulator::WeatherStationEmulator()
    : pty_(std::make_unique<PtyPair>()), thread_([this] { run(); })
{
}

WeatherStationEmulator::~WeatherStationEmulator()
{
    {
        std::lock_guard lock(m_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::string WeatherStationEmulator::devicePath() const
{
    std::lock_guard lock(m_);
    return pty_ ? pty_->slavePath() : std::string();
}

void WeatherStationEmulator::setForm(Form form)
{
    std::lock_guard lock(m_);
    form_ = form;
}

void WeatherStationEmulator::setReading(double celsius, double humidity, double hPa)
{
    std::lock_guard lock(m_);
    celsius_ = celsius;
    humidity_ = humidity;
    hPa_ = hPa;
}

void WeatherStationEmulator::setFault(Fault fault)
{
    std::lock_guard lock(m_);
    fault_ = fault;
}

std::string WeatherStationEmulator::line() const
{
    std::lock_guard lock(m_);
    // With the defaults (20 °C, 50 %, 1013.25 hPa) the Hash form gives
    // "#50.00,082.28,20.0,078.60,101325,000001$" and HashShort drops ",000001".
    if (form_ != Form::Star)
        return "#" + fixed(humidity_, 2) + ",082.28," + fixed(celsius_, 1) + ",078.60," +
               fixed(hPa_ * 100, 0) + (form_ == Form::Hash ? ",000001$\r\n" : "$\r\n");
    // With the defaults this gives "*$0,68.00,50.0,0,29.921,0", where 1013.25 / 33.8638 converts
    // hPa to inches of mercury.
    return "*$0," + fixed(celsius_ * 1.8 + 32, 2) + "," + fixed(humidity_, 1) + ",0," +
           fixed(hPa_ / 33.8638, 3) + ",0\r\n";
}

void WeatherStationEmulator::sendLine()
{
    // line() takes m_ itself, and the mutex is not recursive, so the line is built before the lock
    // here.
    std::string bytes = line();
    std::lock_guard lock(m_);
    if (!pty_)
        return;
    switch (fault_) {
    case Fault::None:
        break;
    case Fault::Garbage:
        bytes = std::string(60, 'x') + "\x01\x7f@@" + std::string(60, 'z') + "\r\n";
        break;
    case Fault::CutLine:
        // Keeps the first half, so a 44-character line sends 22 characters plus a new CR LF.
        bytes = bytes.substr(0, bytes.size() / 2) + "\r\n";
        break;
    case Fault::Silence:
        return;
    }
    pty_->send(bytes);
}

void WeatherStationEmulator::setRate(double perSecond)
{
    {
        std::lock_guard lock(m_);
        rate_ = perSecond;
    }
    // The notify makes run() leave its current wait and use the new period at once.
    wake_.notify_all();
}

void WeatherStationEmulator::unplug()
{
    std::lock_guard lock(m_);
    pty_.reset();
}

void WeatherStationEmulator::plug()
{
    std::lock_guard lock(m_);
    if (!pty_)
        pty_ = std::make_unique<PtyPair>();
}

// Holds m_ except while sending. After a timeout it checks stop_ and rate_ again, so no line goes
// out after the destructor or setRate(0). A notify restarts a full period: at rate 4 the wait is
// 0.25 s.
void WeatherStationEmulator::run()
{
    std::unique_lock lock(m_);
    while (!stop_) {
        if (rate_ <= 0) {
            wake_.wait(lock);
            continue;
        }
        const auto period = std::chrono::duration<double>(1.0 / rate_);
        if (wake_.wait_for(lock, period) == std::cv_status::timeout && !stop_ && rate_ > 0) {
            lock.unlock();
            sendLine();
            lock.lock();
        }
    }
}

} // namespace kv::test
