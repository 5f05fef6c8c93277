// The bench's outputs as the program drives them, output by output: each
// throttle, the relay mask (judged bit by bit), protected mode, the brake
// mode with its set points and every parameter, each with what the program
// last sent, when, and what it now holds as set. A write is known to have
// reached the controller only once the controller reports the output, or
// spoke after it: what must reach it and may not have is owed. A throttle
// the controller reports open may be open until the program writes it.
#pragma once

#include "chartcontrol/link/LinkTypes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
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
    // What the controller reports of an output; none where it cannot tell.
    using Report = std::function<std::optional<float>(std::int16_t key)>;

    // The command brings its output towards rest: a throttle down, relay
    // bits switched off and none switched on, protected mode off.
    bool Closes(std::int16_t key, float value) const;
    static bool IsThrottle(std::int16_t key);
    // The throttle keys; every model has both.
    static constexpr std::int16_t kThrottles[] = {kv::chart::CTRL_THR1, kv::chart::CTRL_THR2};
    // The throttle may be open: set, sent or reported open, or its closing
    // not known to have reached the controller.
    bool Open(std::int16_t key) const;
    // Protected mode off is owed to the controller.
    bool OwesProtectedOff() const;
    // The controller reports the throttle `key` at `value` (other keys are
    // not taken): the bench may hold it until the program writes it again.
    void Reports(std::int16_t key, float value);
    // The command went out at `ms`; `mustArrive`: it closes, or it is an
    // alarm's action.
    void Sent(std::int16_t key, float value, std::int64_t ms, bool mustArrive);
    // The command was taken while the controller could not be told: owed.
    void Set(std::int16_t key, float value);
    // What drove the throttle has ended with the link: it closes, whatever
    // the controller reports.
    void MustClose(std::int16_t key);
    // The controller fell silent, its last byte at `lastByteMs`: every
    // throttle sent open is to close, and what had to reach it that went
    // out since is owed.
    void Lost(std::int64_t lastByteMs);
    // What brings the controller from what it reports to what is set,
    // closing only (and an alarm's action it owes): each throttle above what
    // is set, relay bits on that are set off, protected mode on; where the
    // report cannot tell, what is owed. The throttles first. From here the
    // controller holds what it reported, and what goes out now; an output
    // the program never drove is set as reported.
    std::vector<Write> ClosingDifferences(const Report &reported);

private:
    struct Output {
        float sent = 0;
        float set = 0;
        std::int64_t sentAt = 0;
        bool mustArrive = false; // the last write had to reach the controller
        bool owed = false;       // what is set is owed to the controller
        bool mustClose = false;
        int lastOn = 0; // relay bits the last write switched on
        int onOwed = 0; // relay bits an owed alarm action switches on
    };
    std::optional<float> difference(std::int16_t key, const Output &o,
                                    std::optional<float> reported) const;
    bool reportedOpen(std::int16_t key) const;
    std::map<std::int16_t, Output> outputs_;
    // The throttles as the controller reported them since the program's
    // last write of each.
    std::map<std::int16_t, float> reported_;
};

} // namespace kv::devicelink
