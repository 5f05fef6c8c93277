// A small reader of the controller's byte stream for the tests, written
// apart from the simulator: frames are cut by position, as the program does.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::benchsim::test
{

struct Event {
    enum class Type { Data, Text, Frame, Item, Press };
    Type type = Type::Data;
    int key = 0;                            // Data, Item
    int value = 0;                          // Data, Item
    std::string text;                       // Text
    std::vector<std::pair<int, int>> items; // Frame
    bool checkOk = true;                    // Frame
};

class FrameReader
{
public:
    // `itemsChecked`: single items outside a frame carry a fourth byte.
    explicit FrameReader(bool itemsChecked = false) : itemsChecked_(itemsChecked) {}
    void feed(const std::vector<std::uint8_t> &bytes);

    std::vector<Event> events;

    std::vector<std::string> texts() const;
    std::vector<Event> data() const;

private:
    enum class State { First, Low, High, Fourth, Text, Check };
    void first(std::uint8_t b);
    void complete(int high);

    bool itemsChecked_;
    State state_ = State::First;
    int key_ = 0;
    int low_ = 0;
    bool inFrame_ = false;
    std::uint8_t xor_ = 0;
    std::vector<std::pair<int, int>> items_;
    std::string line_;
};

// One roller period as the program reads the ":" and ";" frames: ticks =
// (";" low byte) x 65536 + ":" value, pulses = ";" high byte, dt = ticks /
// clock, rpm = pulses / dt / (teeth / prescaler) x 60.
struct RollerPeriod {
    double dt = 0;
    int pulses = 0;
    double rpm = 0;
};
std::vector<RollerPeriod> rollerPeriods(const FrameReader &reader, double clockHz,
                                        double pulsesPerTurn);

// The program's rows of roller speed, one every 0.02 s from the start of
// the first period: within each period the speed runs linearly from the
// speed at the end of the previous period (0 before the first) to the
// period's own.
class RowBuilder
{
public:
    static constexpr double kRowS = 0.02;
    void add(const RollerPeriod &period);
    std::vector<double> rows; // rpm

private:
    double lastRpm_ = 0;
    double phase_ = 0; // -0.02 < phase <= 0
};

// The clock a "%X-" line announces, as the program reads it.
double clockOfLine(const std::string &line);

} // namespace kv::benchsim::test
