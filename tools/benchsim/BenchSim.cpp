/*
 * Plays the bench's controller against a program over a byte link. Incoming bytes pass through
 * receive() and the parser to handle(), which changes parameters, tables, setups and network
 * settings and sends answers. Everything sent is queued in the fault layer and released by time,
 * through step() or takeOutput(). step() advances timeMs_ by one millisecond at a time. Each
 * millisecond runs the physics, expires the keep-alive, streams a data record every kTickMs and
 * sends identity while idle.
 */
#include "BenchSim.h"

#include "Throttle.h"

#include <algorithm>
#include <cmath>

namespace kv::benchsim
{
namespace
{

// A table write with this raw value restarts the table's write index at its first entry.
constexpr std::uint16_t kTableStart = 32767;

std::string twoDigits(int n)
{
    // Pads to two digits, so 7 gives "07"; 123 is clamped and gives "99".
    n = std::clamp(n, 0, 99);
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

} // namespace

BenchSim::BenchSim(const Config &config)
    : config_(config), model_(config.profile), params_(config.model, config.profile),
      setupTeeth_(config.profile.teeth), setupPrescaler_(config.profile.prescaler)
{
    setStaticLoad(config.staticLoadKg, config.leverMm);
    const auto port = static_cast<std::uint16_t>(config.networkPort);
    network_[1] = {0};
    // The port goes out low byte first, so port 5000 (0x1388) is stored as {0x88, 0x13}.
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
    // Models 4 and later take teeth and prescaler from the parameters; older ones take them from
    // the roller setup command. The floor of 1 guards the division in physicsStep().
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
    // While the link is lost, input is not even recorded.
    if (linkLost_)
        return;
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
    // Releases whatever fault delays have expired by now before handing out the output.
    faults_.release(timeMs_);
    return faults_.takeOutput();
}

void BenchSim::send(const Bytes &bytes)
{
    if (!linkLost_)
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
    // Models 4 and later send the press byte three times, older models once.
    send(Bytes(config_.model >= 4 ? 3 : 1, wire::kPress));
}

void BenchSim::startInertialRun(double engineRpm)
{
    // Short of the limiter, which the engine only creeps up to.
    runTarget_ = std::clamp(engineRpm, 0.0, 0.98 * config_.profile.maxRpm);
}

void BenchSim::sendMessage(Message message)
{
    Bytes out;
    switch (message) {
    case Message::IntegralLabel:
        appendLine(out, "%TI");
        break;
    case Message::Panic:
        appendLine(out, "%PANIC");
        break;
    case Message::Ratio:
        appendLine(out, "%RATIO");
        break;
    }
    send(out);
}

void BenchSim::reportThermoOffsets(int offset1, int offset2)
{
    // One byte each, negative offsets as 256 + offset.
    Bytes out;
    // The cast stores negative offsets as 256 + offset, so -5 goes out as 251.
    appendItem(out, wire::kThermoOffset1, static_cast<std::uint8_t>(std::clamp(offset1, -128, 127)),
               itemsChecked());
    appendItem(out, wire::kThermoOffset2, static_cast<std::uint8_t>(std::clamp(offset2, -128, 127)),
               itemsChecked());
    send(out);
}

void BenchSim::sendParamFrame()
{
    send(params_.frame(faults_.takeBadCheck()));
}

bool BenchSim::consoleChange(int key, double value)
{
    // Keys the parameter set does not know are refused. Otherwise the new raw value is reported to
    // the program as an item, the way a change made at the console would be.
    if (!params_.inRange(key))
        return false;
    params_.setValue(key, value);
    Bytes out;
    appendItem(out, static_cast<std::uint8_t>(key), params_.raw(key), itemsChecked());
    send(out);
    return true;
}

void BenchSim::setStaticLoad(double kg, double leverMm)
{
    staticTorqueNm_ = std::max(0.0, kg) * kGravity * std::max(0.0, leverMm) / 1000;
}

double BenchSim::throttlePositionPercent() const
{
    const double command = runTarget_ > 0 ? 100 : params_.value(key::kThrottle);
    return throttlePosition(config_.profile, command, params_.value(key::kThrottleMin),
                            params_.value(key::kThrottleMax));
}

void BenchSim::handle(const Command &cmd)
{
    // Damaged commands are recorded too, so a test can see what arrived.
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
        // The stored value is the payload between the id byte and the trailing check byte. The ack
        // repeats the command byte and the id, followed by their XOR.
        network_[id] = Bytes(cmd.bytes.begin() + 2, cmd.bytes.end() - 1);
        Bytes ack{wire::kSetting, id};
        ack.push_back(xorOf(ack));
        send(ack);
        break;
    }
    case Command::Kind::Enquiry: {
        Bytes answer{wire::kEnquiry, cmd.bytes[1]};
        // An id that was never set is answered with an empty value.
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
        // Only a start from idle restarts the sensor; a repeated 'R' just refreshes the
        // keep-alive.
        if (!streaming_)
            sensor_.restart();
        streaming_ = true;
        lastKeepAliveMs_ = timeMs_;
        return;
    case 'C':
        sendChannelList();
        return;
    case 'V':
        appendLine(out, "%V-" + twoDigits(config_.firmware));
        appendLine(out, "%ver:" + config_.firmwareText);
        break;
    case '&':
        sendParamFrame();
        return;
    case 'D':
        out = dataRecord(false);
        break;
    case 'L':
        appendTable(out, key::kBrakeTable, brakeMap_.data(), brakeMap_.size());
        break;
    case 'K':
        appendTable(out, key::kRoadTable, roadTable_.data(), roadTable_.size());
        break;
    default:
        return;
    }
    send(out);
}

void BenchSim::handleParamWrite(const Command &cmd)
{
    const int key = cmd.bytes[0];
    // The value is little-endian, so bytes 0x34 and 0x12 give 0x1234.
    const auto raw = static_cast<std::uint16_t>(cmd.bytes[1] | (cmd.bytes[2] << 8));
    // The table keys are handled before the range check, so they never become plain parameters.
    if (key == key::kBrakeTable || key == key::kRoadTable) {
        handleTableWrite(key, raw);
        return;
    }
    if (!params_.inRange(key))
        return;
    params_.setRaw(key, raw);
    if (key == key::kThrottle)
        endInertialRun(); // the program takes the throttle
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
    // After the start value, each write fills the next entry in order. Writes beyond the table's
    // size are dropped but still acknowledged.
    if (raw == kTableStart) {
        index = 0;
    } else if (brake && index < brakeMap_.size()) {
        brakeMap_[index++] = raw;
    } else if (!brake && index < roadTable_.size()) {
        roadTable_[index++] = raw;
    }
    int &lose = config_.switches.loseTableAck;
    // The start value counts as write 0 and the first entry as write 1. The ack of the matching
    // write is dropped once, after which the switch is cleared to -1.
    const int write = raw == kTableStart ? 0 : static_cast<int>(index);
    if (write == lose) {
        lose = -1;
        return;
    }
    send({wire::kTableAck});
}

void BenchSim::appendTable(Bytes &out, std::uint8_t key, const std::uint16_t *values,
                           std::size_t n) const
{
    for (std::size_t i = 0; i < n; ++i) {
        // Only the entry at wrongReadBack is reported one higher, which makes that read-back
        // differ from what was written.
        const bool wrong = static_cast<int>(i) == config_.switches.wrongReadBack;
        appendItem(out, key, static_cast<std::uint16_t>(values[i] + (wrong ? 1 : 0)), false);
    }
}

void BenchSim::physicsStep()
{
    constexpr double dt = 0.001;
    // The inertial run ends once the engine reaches its target; after that the throttle parameter
    // drives the bench again.
    if (runTarget_ > 0 && model_.engineRpm() >= runTarget_)
        runTarget_ = 0;
    model_.setThrottle(throttleOpening(config_.profile, throttlePositionPercent()));
    model_.setBrakeDemand(brake_.update(params_, model_.engineRpm(), dt));
    const double turns0 = model_.rollerTurns();
    const double t0 = static_cast<double>(timeMs_) / 1000;
    model_.step(dt);
    // The sensor gets the turn range and the time span of this step, plus the pulses per turn
    // (teeth divided by the prescaler).
    sensor_.advance(turns0, model_.rollerTurns(), t0, t0 + dt,
                    static_cast<double>(teeth()) / prescaler(), deviceClockHz());
}

void BenchSim::step(std::int64_t ms)
{
    for (std::int64_t i = 0; i < ms; ++i) {
        physicsStep();
        ++timeMs_;
        const Switches &sw = config_.switches;
        // When keepAliveMs is set, streaming stops if no 'R' has refreshed it for longer than
        // that.
        if (streaming_ && sw.keepAliveMs > 0 && timeMs_ - lastKeepAliveMs_ > sw.keepAliveMs)
            streaming_ = false;
        if (streaming_ && timeMs_ % kTickMs == 0)
            send(dataRecord(true));
        // While not streaming, identity is repeated every kIdleChatterMs, timed from the last
        // identity sent for any reason.
        if (!streaming_ && sw.idleChatter && timeMs_ - lastIdentityMs_ >= kIdleChatterMs)
            sendIdentity();
        faults_.release(timeMs_);
    }
}

} // namespace kv::benchsim
