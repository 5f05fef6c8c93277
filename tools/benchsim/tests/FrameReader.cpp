/*
 * Decodes the controller's byte stream into events one byte at a time, cutting frames by position
 * only. feed() runs the state machine, first() classifies a leading byte, and complete() turns
 * key, low and high into a data event, a lone item, or an item inside a 254…255 frame. After its
 * 255, a frame takes one check byte that must bring the running XOR to 0. Text runs from '$' or
 * '%' to CR. rollerPeriods() turns ':'/';' data into speeds, RowBuilder samples them every 0.02 s,
 * and clockOfLine() reads the clock line.
 */
#include "FrameReader.h"

#include <charconv>

namespace kv::benchsim::test
{
namespace
{

Event eventOf(Event::Type type, int key = 0, int value = 0)
{
    Event e;
    e.type = type;
    e.key = key;
    e.value = value;
    return e;
}

} // namespace

void FrameReader::feed(const std::vector<std::uint8_t> &bytes)
{
    for (const std::uint8_t b : bytes) {
        // The XOR covers the 254 start, every byte inside, the 255 end and the check byte, so a
        // correct frame leaves 0.
        if (inFrame_ || b == 254)
            xor_ ^= b;
        switch (state_) {
        case State::First:
            first(b);
            break;
        case State::Low:
            low_ = b;
            state_ = State::High;
            break;
        case State::High:
            // Outside a frame, items (key ≥ 128) carry a fourth byte when itemsChecked_ is set.
            // The high byte waits in bits 8–15 of low_, and the fourth byte is consumed without
            // being stored.
            if (key_ >= 128 && !inFrame_ && itemsChecked_) {
                low_ |= b << 8;
                state_ = State::Fourth;
            } else {
                complete(b);
            }
            break;
        case State::Fourth:
            complete(low_ >> 8);
            break;
        case State::Text:
            // A line ends at CR or at 255, and LF bytes are dropped.
            if (b == 13 || b == 255) {
                events.push_back(eventOf(Event::Type::Text));
                events.back().text = line_;
                state_ = State::First;
            } else if (b != 10) {
                line_ += static_cast<char>(b);
            }
            break;
        case State::Check:
            events.push_back(eventOf(Event::Type::Frame));
            events.back().items = items_;
            events.back().checkOk = xor_ == 0;
            inFrame_ = false;
            state_ = State::First;
            break;
        }
    }
}

void FrameReader::first(std::uint8_t b)
{
    key_ = b;
    // Bytes below 32 are skipped while the reader waits for a key.
    if (b < 32)
        return;
    if (b == 254) {
        inFrame_ = true;
        xor_ = 254;
        items_.clear();
    } else if (b == 255) {
        state_ = State::Check;
    } else if (b == '$' || b == '%') {
        line_ = std::string(1, static_cast<char>(b));
        state_ = State::Text;
    } else if (b == '#') {
        events.push_back(eventOf(Event::Type::Press));
    } else {
        state_ = State::Low;
    }
}

void FrameReader::complete(int high)
{
    // The value is high × 256 + low; for example, low 0x70 and high 0x17 give 6000.
    const int value = (high << 8) | (low_ & 0xFF);
    if (key_ >= 128 && inFrame_)
        items_.emplace_back(key_, value);
    else
        events.push_back(eventOf(key_ >= 128 ? Event::Type::Item : Event::Type::Data, key_, value));
    state_ = State::First;
}

std::vector<std::string> FrameReader::texts() const
{
    std::vector<std::string> out;
    for (const Event &e : events)
        if (e.type == Event::Type::Text)
            out.push_back(e.text);
    return out;
}

std::vector<Event> FrameReader::data() const
{
    std::vector<Event> out;
    for (const Event &e : events)
        if (e.type == Event::Type::Data)
            out.push_back(e);
    return out;
}

std::vector<RollerPeriod> rollerPeriods(const FrameReader &reader, double clockHz,
                                        double pulsesPerTurn)
{
    std::vector<RollerPeriod> out;
    int low = 0;
    for (const Event &e : reader.data()) {
        if (e.key == ':') {
            low = e.value;
        } else if (e.key == ';') {
            RollerPeriod p;
            // Ticks are the ';' low byte × 65536 plus the last ':' value. For example, 10 pulses
            // in 0.1 s at 67 pulses per turn give about 89.6 rpm; a dt of 0 gives 0 rpm.
            p.dt = ((e.value & 0xFF) * 65536.0 + low) / clockHz;
            p.pulses = e.value >> 8;
            p.rpm = p.dt > 0 ? p.pulses / p.dt / pulsesPerTurn * 60 : 0;
            out.push_back(p);
        }
    }
    return out;
}

void RowBuilder::add(const RollerPeriod &period)
{
    // Periods with no length, 2 s or more, or no pulses are skipped and leave the state unchanged.
    if (!(period.dt > 0 && period.dt < 2 && period.pulses > 0))
        return;
    const double slope = (period.rpm - lastRpm_) / period.dt;
    double t = 0;
    // Rows fall at offset t - phase_ within the period. For example, with dt 0.05 and phase 0,
    // rows land at 0, 0.02 and 0.04; t ends at 0.06, so phase becomes -0.01.
    for (; t < period.dt + phase_; t += kRowS)
        rows.push_back((t - phase_) * slope + lastRpm_);
    lastRpm_ = period.rpm;
    phase_ = phase_ + period.dt - t;
}

double clockOfLine(const std::string &line)
{
    int n = 0;
    if (line.size() > 3)
        std::from_chars(line.data() + 3, line.data() + line.size(), n);
    // A '%X-3' line gives 2.5 MHz, any other number n gives n × 921600 Hz, and an unreadable
    // number gives 0.
    return n == 3 ? 2500000.0 : n * 921600.0;
}

} // namespace kv::benchsim::test
