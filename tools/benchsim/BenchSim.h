// A virtual brake controller. Bytes from the program go in through
// receive(); time moves only through step(), so tests script it exactly;
// what the controller sends collects for takeOutput(). It answers the
// one-letter commands, stores parameter writes and set-up frames, streams
// its channels every 20 ms while told to, and runs a physical bench model.
// The messages a controller sends on its own (requests, console changes,
// thermocouple offsets) are produced on demand.
#pragma once

#include "BenchModel.h"
#include "BrakeControl.h"
#include "CommandParser.h"
#include "Config.h"
#include "Faults.h"
#include "ParamTable.h"
#include "RollerSensor.h"

#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace kv::benchsim
{

class BenchSim
{
public:
    static constexpr int kTickMs = 20;
    static constexpr int kIdleChatterMs = 500;
    static constexpr std::size_t kBrakeMapSize = 768;
    static constexpr std::size_t kRoadTableSize = 15;
    static constexpr double kOldClockHz = 921600;
    static constexpr double kFastClockHz = 2500000;
    static constexpr double kBoardTempC = 30;
    static constexpr double kWaterTempC = 80;

    struct Received {
        std::int64_t timeMs;
        std::uint8_t byte;
    };
    struct LoggedCommand {
        std::int64_t timeMs;
        Command command;
    };
    struct AnalogSetup {
        int voltageCode = 0; // 0: 5 V, 1: 2.5 V
        int freqTens = 5;    // sampling frequency / 10; 0: the input is off
    };
    // Text messages the controller sends on its own.
    enum class Message {
        IntegralLabel, // "%TI": the integral term is a time
        Panic,         // "%PANIC": emergency stop
        Ratio,         // "%RATIO": the operator asks for the ratio tool
    };
    // g as the load-cell calibration reckons it.
    static constexpr double kGravity = 9.8;

    // `config` must have passed normalize().
    explicit BenchSim(const Config &config);

    // Bytes from the program, arriving at the current time.
    void receive(const std::uint8_t *bytes, std::size_t n);
    void receive(std::string_view bytes);
    // Advances simulated time by `ms` milliseconds.
    void step(std::int64_t ms);
    std::int64_t timeMs() const { return timeMs_; }
    // What the controller has sent since the last call.
    Bytes takeOutput();

    // The operator presses the controller's start button.
    void pressStartButton();
    // Full throttle until the engine reaches `engineRpm` (at most 98 % of the
    // limiter's speed), then throttle shut. A throttle set point from the
    // program ends it: the throttle then follows the program alone.
    void startInertialRun(double engineRpm);
    // The driver lets go: the throttle follows the program's set point.
    void endInertialRun() { runTarget_ = 0; }
    bool inertialRunActive() const { return runTarget_ > 0; }

    void sendMessage(Message message);
    // Items 177 and 178 (outside a frame), offsets -128..127 in degrees.
    void reportThermoOffsets(int offset1, int offset2);
    // The parameter frame, unasked.
    void sendParamFrame();
    // An operator changes a parameter at the controller's own console: it is
    // stored and reported as a single item. False for a key outside 192..253.
    bool consoleChange(int key, double value);
    // While the link is lost the controller neither hears nor answers; its
    // return lets it go on where it was.
    void setLinkLost(bool lost) { linkLost_ = lost; }
    bool linkLost() const { return linkLost_; }
    // A weight on the load cell's calibration bar, `leverMm` from the axis.
    void setStaticLoad(double kg, double leverMm);
    double staticTorqueNm() const { return staticTorqueNm_; }
    // Actuator travel of throttle 1, percent.
    double throttlePositionPercent() const;

    bool streaming() const { return streaming_; }
    const Config &config() const { return config_; }
    Switches &switches() { return config_.switches; }
    int firmware() const { return config_.firmware; }
    // Parameter items outside a frame carry a fourth (check) byte.
    bool itemsChecked() const { return config_.model >= 4 && config_.firmware > 4; }
    double deviceClockHz() const;

    BenchModel &model() { return model_; }
    const BrakeControl &brakeControl() const { return brake_; }
    ParamTable &params() { return params_; }
    Faults &faults() { return faults_; }
    int teeth() const;
    int prescaler() const;
    AnalogSetup analogSetup(char key) const;
    const std::array<std::uint16_t, kBrakeMapSize> &brakeMap() const { return brakeMap_; }
    const std::array<std::uint16_t, kRoadTableSize> &roadTable() const { return roadTable_; }
    Bytes networkSetting(std::uint8_t id) const;
    // The values analog input `key` has sent.
    long analogSent(char key) const;

    const std::vector<Received> &received() const { return received_; }
    Bytes receivedBytes() const;
    const std::vector<LoggedCommand> &commands() const { return commands_; }
    void clearReceived();

private:
    void handle(const Command &cmd);
    void handleLetter(char letter);
    void handleParamWrite(const Command &cmd);
    void handleTableWrite(int key, std::uint16_t raw);
    // A stored table as the controller sends it back on "L" or "K".
    void appendTable(Bytes &out, std::uint8_t key, const std::uint16_t *values,
                     std::size_t n) const;
    void send(const Bytes &bytes);
    void sendIdentity();
    // One record of every channel switched on; `streamed` honours the
    // analog inputs' sampling frequencies.
    Bytes dataRecord(bool streamed);
    bool channelOn(char key) const;
    long channelRaw(char key) const;
    void sendChannelList();
    void physicsStep();

    Config config_;
    BenchModel model_;
    ParamTable params_;
    BrakeControl brake_;
    RollerSensor sensor_;
    CommandParser parser_;
    Faults faults_;

    std::int64_t timeMs_ = 0;
    bool streaming_ = false;
    std::int64_t lastIdentityMs_ = 0;
    std::int64_t lastKeepAliveMs_ = 0;
    double runTarget_ = 0;
    int setupTeeth_;
    int setupPrescaler_;
    std::map<char, AnalogSetup> analog_;
    std::map<char, int> analogDue_; // Hz·ms owed to each analog input
    std::map<char, long> analogSent_; // values each analog input sent
    bool linkLost_ = false;
    double staticTorqueNm_ = 0;
    std::array<std::uint16_t, kBrakeMapSize> brakeMap_{};
    std::array<std::uint16_t, kRoadTableSize> roadTable_{};
    std::size_t brakeIndex_ = 0;
    std::size_t roadIndex_ = 0;
    std::map<std::uint8_t, Bytes> network_;

    std::vector<Received> received_;
    std::vector<LoggedCommand> commands_;
};

} // namespace kv::benchsim
