// The bench's outputs as the program drives them, output by output: each
// throttle, the relay mask (judged bit by bit), the brake mode with its set
// points and every parameter, each with what the program last sent and what
// it now holds as set (taken while the controller could not be told).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace kv::devicelink
{

class BenchState
{
public:
    struct Write {
        std::int16_t key;
        float value;
        bool operator==(const Write &) const = default;
    };

    // The command brings its output towards rest: a throttle down, or relay
    // bits switched off and none switched on.
    bool Closes(std::int16_t key, float value) const;
    bool IsThrottle(std::int16_t key) const;
    // The command went out: sent and set alike.
    void Sent(std::int16_t key, float value);
    // The command was taken while the controller could not be told.
    void Set(std::int16_t key, float value);
    // What drove the throttle has ended with the link: it closes, whatever
    // was sent.
    void MustClose(std::int16_t key);
    // What brings the controller to what is set, closing only: each
    // throttle sent open (or that must close) to 0, then every other output
    // whose set value differs from the one sent.
    std::vector<Write> ClosingDifferences() const;

private:
    struct Output {
        float sent = 0;
        float set = 0;
        bool mustClose = false;
    };
    float setValue(std::int16_t key) const;
    std::map<std::int16_t, Output> outputs_;
};

} // namespace kv::devicelink
