#include "BenchSim.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kv::benchsim
{
namespace
{

constexpr double kOldClockHz = 921600;
constexpr double kFastClockHz = 2500000;
constexpr double kBoardTempC = 30;
constexpr double kWaterTempC = 80;
constexpr std::uint16_t kTableStart = 32767;

std::string twoDigits(int n)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", std::clamp(n, 0, 99));
    return buf;
}

} // namespace

BenchSim::BenchSim(const Config &config)
    : config_(config), model_(config.profile), params_(config.model, config.profile),
      setupTeeth_(config.profile.teeth), setupPrescaler_(config.profile.prescaler)
{
    const std::uint16_t port = 31099;
    network_[1] = {0};
    network_[2] = {static_cast<std::uint8_t>(port & 0xFF), static_cast<std::uint8_t>(port >> 8)};
    network_[4] = {127, 0, 0, 1};
    network_[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
}

double BenchSim::deviceClockHz() const
{
    return config_.model >= 5 ? kFastClockHz : kOldClockHz;
}

int BenchSim::teeth() const
{
    if (config_.model >= 4)
        return std::max(1, static_cast<int>(params_.raw(key::kTeeth)));
    return std::max(1, setupTeeth_);
}

int BenchSim::prescaler() const
{
    if (config_.model >= 4)
        return std::clamp(static_cast<int>(params_.raw(key::kPrescaler)), 1, 16);
    return std::max(1, setupPrescaler_);
}

BenchSim::AnalogSetup BenchSim::analogSetup(char key) const
{
    const auto it = analog_.find(key);
    return it == analog_.end() ? AnalogSetup{} : it->second;
}

Bytes BenchSim::networkSetting(std::uint8_t id) const
{
    const auto it = network_.find(id);
    return it == network_.end() ? Bytes{} : it->second;
}

void BenchSim::receive(const std::uint8_t *bytes, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        if (config_.recordInput)
            received_.push_back({timeMs_, bytes[i]});
        if (auto cmd = parser_.feed(bytes[i], timeMs_))
            handle(*cmd);
    }
}

void BenchSim::receive(std::string_view bytes)
{
    receive(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
}

Bytes BenchSim::receivedBytes() const
{
    Bytes out;
    out.reserve(received_.size());
    for (const Received &r : received_)
        out.push_back(r.byte);
    return out;
}

void BenchSim::clearReceived()
{
    received_.clear();
    commands_.clear();
}

Bytes BenchSim::takeOutput()
{
    faults_.release(timeMs_);
    return faults_.takeOutput();
}

void BenchSim::send(const Bytes &bytes)
{
    faults_.push(bytes, timeMs_);
}

void BenchSim::sendIdentity()
{
    Bytes out;
    appendLine(out, "%KV-" + std::to_string(config_.model));
    appendLine(out, "%V-" + twoDigits(config_.firmware));
    if (config_.model >= 4) {
        // The program takes these models' clock only from "%X-".
        appendLine(out, "%F-" + twoDigits(1000 / kTickMs));
        appendLine(out, config_.model >= 5 ? "%X-3" : "%X-1");
    }
    send(out);
    lastIdentityMs_ = timeMs_;
}

void BenchSim::pressStartButton()
{
    send(Bytes(config_.model >= 4 ? 3 : 1, wire::kPress));
}

void BenchSim::startInertialRun(double engineRpm)
{
    runTarget_ = std::max(0.0, engineRpm);
}

void BenchSim::handle(const Command &cmd)
{
    if (config_.recordInput)
        commands_.push_back({timeMs_, cmd});
    if (!cmd.checkOk)
        return; // a damaged command is ignored, as the controller would
    switch (cmd.kind) {
    case Command::Kind::Letter:
        handleLetter(static_cast<char>(cmd.bytes[0]));
        break;
    case Command::Kind::RollerSetup:
        setupTeeth_ = cmd.bytes[1];
        setupPrescaler_ = cmd.bytes[2];
        break;
    case Command::Kind::AnalogSetup:
        analog_[static_cast<char>(cmd.bytes[1])] = {cmd.bytes[2] ? 1 : 0, cmd.bytes[3]};
        break;
    case Command::Kind::ParamWrite:
        handleParamWrite(cmd);
        break;
    case Command::Kind::Setting: {
        const std::uint8_t id = cmd.bytes[1];
        network_[id] = Bytes(cmd.bytes.begin() + 2, cmd.bytes.end() - 1);
        Bytes ack{wire::kSetting, id};
        ack.push_back(xorOf(ack));
        send(ack);
        break;
    }
    case Command::Kind::Enquiry: {
        Bytes answer{wire::kEnquiry, cmd.bytes[1]};
        const Bytes value = networkSetting(cmd.bytes[1]);
        answer.insert(answer.end(), value.begin(), value.end());
        answer.push_back(xorOf(answer));
        send(answer);
        break;
    }
    }
}

void BenchSim::handleLetter(char letter)
{
    Bytes out;
    switch (letter) {
    case 'S':
        streaming_ = false;
        if (config_.switches.answerStop)
            sendIdentity();
        return;
    case 'R':
        if (!streaming_)
            sensor_.restart();
        streaming_ = true;
        lastKeepAliveMs_ = timeMs_;
        return;
    case 'C':
        appendLine(out, "$" + config_.channels);
        if (config_.model >= 4) {
            for (const char c : config_.channels) {
                if (c < static_cast<char>(wire::kFirstAnalog))
                    continue;
                const AnalogSetup a = analogSetup(c);
                appendLine(out, std::string("%K-") + c + "|" + std::to_string(a.voltageCode) + "|" +
                                    std::to_string(a.freqTens * 10));
            }
        }
        break;
    case 'V':
        appendLine(out, "%V-" + twoDigits(config_.firmware));
        appendLine(out, "%ver:" + config_.firmwareText);
        break;
    case '&':
        out = params_.frame(faults_.takeBadCheck());
        break;
    case 'D':
        out = dataRecord();
        break;
    case 'L':
        for (const std::uint16_t v : brakeMap_)
            appendItem(out, key::kBrakeTable, v, false);
        break;
    case 'K':
        for (const std::uint16_t v : roadTable_)
            appendItem(out, key::kRoadTable, v, false);
        break;
    default:
        return;
    }
    send(out);
}

void BenchSim::handleParamWrite(const Command &cmd)
{
    const int key = cmd.bytes[0];
    const auto raw = static_cast<std::uint16_t>(cmd.bytes[1] | (cmd.bytes[2] << 8));
    if (key == key::kBrakeTable || key == key::kRoadTable) {
        handleTableWrite(key, raw);
        return;
    }
    if (!params_.inRange(key))
        return;
    params_.setRaw(key, raw);
    if (config_.switches.echoParamWrites) {
        Bytes out;
        appendItem(out, static_cast<std::uint8_t>(key), raw, itemsChecked());
        send(out);
    }
}

void BenchSim::handleTableWrite(int key, std::uint16_t raw)
{
    const bool brake = key == key::kBrakeTable;
    std::size_t &index = brake ? brakeIndex_ : roadIndex_;
    if (raw == kTableStart) {
        index = 0;
    } else if (brake && index < brakeMap_.size()) {
        brakeMap_[index++] = raw;
    } else if (!brake && index < roadTable_.size()) {
        roadTable_[index++] = raw;
    }
    send({wire::kTableAck});
}

long BenchSim::channelRaw(char key) const
{
    const auto k = static_cast<std::uint8_t>(key);
    const double throttle = model_.throttle();
    if (k == wire::kEngine) {
        const double rpm = model_.engineRpm();
        return std::lround(config_.firmware == 1 ? rpm / 10 : rpm);
    }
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
        const double scale = std::max<double>(1, params_.raw(key::kLcScale));
        return std::lround(params_.raw(key::kLcZero) + model_.brakeTorqueNm() * 65536 / scale);
    }
    // Analog inputs in millivolts: throttle position, a lambda-like probe,
    // the rest at mid-range; limited by the input's range.
    const double mv = k == wire::kFirstAnalog       ? 500 + 4000 * throttle
                      : k == wire::kFirstAnalog + 1 ? 450 + 400 * throttle
                                                    : 2500;
    const double range = analogSetup(key).voltageCode ? 2500 : 5000;
    return std::lround(std::min(mv, range));
}

Bytes BenchSim::dataRecord()
{
    Bytes out;
    for (const char c : config_.channels) {
        // An analog input set up with frequency 0 is switched off.
        const bool off = analogSetup(c).freqTens == 0;
        if (c != static_cast<char>(wire::kRoller) && !off)
            appendData(out, static_cast<std::uint8_t>(c), channelRaw(c));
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

void BenchSim::physicsStep()
{
    constexpr double dt = 0.001;
    if (runTarget_ > 0 && model_.engineRpm() >= runTarget_)
        runTarget_ = 0;
    model_.setThrottle(runTarget_ > 0 ? 1.0 : params_.value(key::kThrottle) / 100);
    model_.setBrakeDemand(brake_.update(params_, model_.engineRpm(), dt));
    const double turns0 = model_.rollerTurns();
    const double t0 = static_cast<double>(timeMs_) / 1000;
    model_.step(dt);
    sensor_.advance(turns0, model_.rollerTurns(), t0, t0 + dt,
                    static_cast<double>(teeth()) / prescaler(), deviceClockHz());
}

void BenchSim::step(std::int64_t ms)
{
    for (std::int64_t i = 0; i < ms; ++i) {
        physicsStep();
        ++timeMs_;
        const Switches &sw = config_.switches;
        if (streaming_ && sw.keepAliveMs > 0 && timeMs_ - lastKeepAliveMs_ > sw.keepAliveMs)
            streaming_ = false;
        if (streaming_ && timeMs_ % kTickMs == 0)
            send(dataRecord());
        if (!streaming_ && sw.idleChatter && timeMs_ - lastIdentityMs_ >= kIdleChatterMs)
            sendIdentity();
        faults_.release(timeMs_);
    }
}

} // namespace kv::benchsim
