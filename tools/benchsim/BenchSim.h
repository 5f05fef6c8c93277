// A virtual brake controller. Bytes from the program go in through
// receive(); time moves only through step(), so tests script it exactly;
// what the controller sends collects for takeOutput(). It answers the
// one-letter commands, stores parameter writes and set-up frames, streams
// its channels every 20 ms while told to, and runs a physical bench model.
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
    // Full throttle until the engine reaches `engineRpm`, then throttle shut.
    void startInertialRun(double engineRpm);
    bool inertialRunActive() const { return runTarget_ > 0; }

    bool streaming() const { return streaming_; }
    const Config &config() const { return config_; }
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

    const std::vector<Received> &received() const { return received_; }
    Bytes receivedBytes() const;
    const std::vector<LoggedCommand> &commands() const { return commands_; }
    void clearReceived();

private:
    void handle(const Command &cmd);
    void handleLetter(char letter);
    void handleParamWrite(const Command &cmd);
    void handleTableWrite(int key, std::uint16_t raw);
    void send(const Bytes &bytes);
    void sendIdentity();
    Bytes dataRecord();
    long channelRaw(char key) const;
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
    std::array<std::uint16_t, kBrakeMapSize> brakeMap_{};
    std::array<std::uint16_t, kRoadTableSize> roadTable_{};
    std::size_t brakeIndex_ = 0;
    std::size_t roadIndex_ = 0;
    std::map<std::uint8_t, Bytes> network_;

    std::vector<Received> received_;
    std::vector<LoggedCommand> commands_;
};

} // namespace kv::benchsim
