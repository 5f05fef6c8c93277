/*
 * Plays an ELM327-style adapter for the dialogue: each request waits 150 ms through the pacer,
 * then gets a canned AT answer or a mode 01 answer built from a rising engine ramp and small
 * random noise. Its counters keep running from one request and one connection to the next.
 */
#include "ObdSimulation.h"

#include "ElmAnswer.h"

#include <array>
#include <string_view>

namespace kv::obd
{
namespace
{

struct Canned {
    std::string_view request;
    std::string_view answer;
};

constexpr std::array<Canned, 7> kAtAnswers{{
    {"ATZ\r", "ATZ\n\r\rELM327 v1.5\n>"},
    {"ATI\r", "ATI\nELM327 v1.5\n>"},
    {"ATE0\r", "ATE0\nOK\n>"},
    {"ATL0\r", "ATL0\nOK\n>"},
    {"ATST0a\r", "ATST0a\nOK\n>"},
    {"ATRV\r", "ATRV\n14.3V\n>"},
    {"ATDP\r", "ATDP\nAUTO, SAE J1850 VPW\n>"},
}};

// "%2X": a byte in hexadecimal, padded with a blank.
std::string hex2(int v)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    v &= 0xFF;
    // Below 16 the high digit is a blank: 5 gives " 5", 200 gives "C8".
    return std::string{v >= 16 ? digits[v >> 4] : ' ', digits[v & 0xF]};
}

} // namespace

int ObdSimulation::noise()
{
    return static_cast<int>(rng_() % 32768) / 10000;
}

void ObdSimulation::answer(const std::string &request, std::string &answer, vehicle::Pacer &pacer)
{
    const int mode = hexPair(request, 0);
    if (!pacer.sleep(150))
        return;
    // The very first request waits 3 s and leaves the answer buffer untouched.
    if (firstRequest_) {
        firstRequest_ = false;
        pacer.sleep(3000);
        return;
    }
    const Canned *canned = nullptr;
    for (const Canned &c : kAtAnswers)
        if (request == c.request)
            canned = &c;
    // Only a request it answers can be stopped: a "STOPPED" left in the
    // buffer of one it does not answer would be read again at every retry.
    if (mode != 1 && canned == nullptr)
        return;
    // Every twentieth request that would be answered gets STOPPED instead, and the count starts
    // again.
    if (--stopCountdown_ == 0) {
        stopCountdown_ = 20;
        answer = "STOPPED\n>";
        return;
    }
    if (canned != nullptr)
        answer = canned->answer;
    if (mode != 1)
        return;
    const int pid = hexPair(request, 2);
    switch (pid) {
    case 0x00:
        // PID 00 alternates between SEARCHING and the bitmap answer.
        searching_ = !searching_;
        answer = searching_ ? "SEARCHING....\n" : "4100983B8011\n\r>";
        break;
    case 0x04:
        answer = "4104" + hex2(noise() + 80) + "\n>";
        break;
    case 0x05:
        answer = "4105" + hex2(noise() + 120) + "\n>";
        break;
    case 0x0B:
        answer = "410B00\n>";
        break;
    case 0x0C:
        // RPM is sent as 4 × ramp: ramp 3640 gives 14560, "38E0", which the 0.25 factor scales
        // back to 3640.
        answer = "410C" + hex2(4 * ramp_ / 256) + hex2(4 * ramp_ % 256) + "\n>";
        break;
    case 0x0D:
        // Speed is ramp / 20: 3640 gives 182, "B6".
        answer = "410D" + hex2(ramp_ / 20) + "\n>";
        break;
    case 0x0F:
        answer = "410F" + hex2(noise() + 65) + "\n\n>";
        break;
    case 0x11:
        answer = "4111FF\n>";
        break;
    case 0x20:
        answer = "412080000001\n\r>";
        break;
    case 0x40:
        answer = "414000000000\n\r>";
        break;
    case 0x60:
        answer = "416000000000\n\r>";
        break;
    default:
        answer = "41" + hex2(pid) + "00\n>";
        break;
    }
    // Each mode 01 answer moves the ramp up by 20; past 4500 it starts again at 1000.
    ramp_ = static_cast<std::int16_t>(ramp_ + 20);
    if (ramp_ > 4500)
        ramp_ = 1000;
    else if (ramp_ < 1000)
        ramp_ = 4500;
}

} // namespace kv::obd
