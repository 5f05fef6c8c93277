// What the controller measures and sends: the channel list, the channel
// values and the data records.
#include "BenchSim.h"

#include "Throttle.h"

#include <algorithm>
#include <cmath>

namespace kv::benchsim
{
namespace
{

constexpr int kMsPerSecond = 1000;

bool isAnalog(char key)
{
    const auto k = static_cast<std::uint8_t>(key);
    return k >= wire::kFirstAnalog && k <= wire::kLastAnalog;
}

} // namespace

bool BenchSim::channelOn(char key) const
{
    // "F" with frequency 0 switches a channel off; the roller always runs.
    return key == static_cast<char>(wire::kRoller) || analogSetup(key).freqTens > 0;
}

void BenchSim::sendChannelList()
{
    std::string keys;
    for (const char c : config_.channels)
        if (channelOn(c))
            keys += c;
    Bytes out;
    appendLine(out, "$" + keys);
    if (config_.model >= 4) {
        for (const char c : keys) {
            if (!isAnalog(c))
                continue;
            const AnalogSetup a = analogSetup(c);
            appendLine(out, std::string("%K-") + c + "|" + std::to_string(a.voltageCode) + "|" +
                                std::to_string(a.freqTens * 10));
        }
    }
    send(out);
}

long BenchSim::channelRaw(char key) const
{
    const auto k = static_cast<std::uint8_t>(key);
    const double throttle = model_.throttle();
    if (k == wire::kEngine) {
        const double rpm = model_.engineRpm();
        return std::lround(config_.firmware == 1 ? rpm / 10 : rpm);
    }
    if (k == wire::kPidTarget)
        return std::lround(brake_.activeTarget()); // rpm
    if (k == wire::kBrakeOutput)
        return std::lround(model_.brakeDemand() * 100); // percent
    if (k >= wire::kFirstThermo && k <= wire::kLastThermo) {
        // Whole degrees; the first thermocouple of firmware 1 is measured
        // against the board, whose temperature the program adds back.
        double c = k == wire::kFirstThermo       ? model_.exhaustC()
                   : k == wire::kFirstThermo + 1 ? kWaterTempC
                                                 : config_.profile.ambientC;
        if (k == wire::kFirstThermo && config_.firmware == 1)
            c -= kBoardTempC;
        return std::lround(std::max(0.0, c));
    }
    if (k == wire::kLoadCell) {
        const Profile &p = config_.profile;
        const double torque = model_.brakeTorqueNm() + staticTorqueNm_;
        return std::lround(p.loadCellZero + torque * 65536 / p.loadCellScale);
    }
    // Analog inputs in millivolts: the throttle position sensor on the first
    // input and on the one the throttle window reads, a lambda-like probe,
    // the rest at mid-range; limited by the input's range.
    const double mv = k == wire::kFirstAnalog || k == wire::kThrottleSensor
                          ? throttleSensorMv(config_.profile, throttlePositionPercent())
                      : k == wire::kFirstAnalog + 1 ? 450 + 400 * throttle
                                                    : 2500;
    const double range = analogSetup(key).voltageCode ? 2500 : 5000;
    return std::lround(std::min(mv, range));
}

long BenchSim::analogSent(char key) const
{
    const auto found = analogSent_.find(key);
    return found == analogSent_.end() ? 0 : found->second;
}

Bytes BenchSim::dataRecord(bool streamed)
{
    Bytes out;
    for (const char c : config_.channels) {
        if (c == static_cast<char>(wire::kRoller) || !channelOn(c))
            continue;
        int samples = 1;
        if (streamed && isAnalog(c)) {
            // An input sampled at f Hz sends f / 50 values a record, on average.
            int &due = analogDue_[c];
            due += analogSetup(c).freqTens * 10 * kTickMs;
            samples = due / kMsPerSecond;
            due %= kMsPerSecond;
        }
        const long raw = channelRaw(c);
        for (int i = 0; i < samples; ++i) {
            long value = raw;
            if (isAnalog(c)) {
                const long sent = ++analogSent_[c];
                if (config_.switches.countingInputs)
                    value = std::min(sent, analogSetup(c).voltageCode ? 2500L : 5000L);
            }
            appendData(out, static_cast<std::uint8_t>(c), value);
        }
    }
    const double rpm = model_.rollerRpm();
    if (config_.firmware == 1) {
        appendData(out, wire::kBoardTemp, std::lround((kBoardTempC + 273) * 2));
        // The period of one roller turn at the old clock; above 65530 reads as standstill.
        const double ticks = rpm > 0 ? 60 * kOldClockHz / rpm : 65535;
        appendData(out, wire::kRoller, ticks > 65530 ? 65535 : std::lround(ticks));
        return out;
    }
    appendData(out, wire::kRoller, std::lround(2 * rpm));
    // The controller times the pulses of at most one record interval.
    const auto spanTicks = std::llround(deviceClockHz() * kTickMs / 1000);
    if (const auto period = sensor_.takePeriod(spanTicks))
        appendPeriod(out, period->ticks, period->pulses);
    return out;
}

} // namespace kv::benchsim
