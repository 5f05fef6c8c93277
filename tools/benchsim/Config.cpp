/*
 * Checks a configuration and fills what was left at zero or empty from the model number.
 * normalize() returns the first problem as text and stops there, so defaults after that point stay
 * unfilled on error.
 */
#include "Config.h"

#include "Wire.h"

namespace kv::benchsim
{

bool isChannelKey(char key)
{
    const auto k = static_cast<std::uint8_t>(key);
    return k == wire::kRoller || k == wire::kEngine || k == wire::kPidTarget ||
           k == wire::kBrakeOutput || (k >= wire::kFirstThermo && k <= wire::kLastAnalog);
}

std::string normalize(Config &config)
{
    const int m = config.model;
    if (m < 1 || m > 5)
        return "model must be 1, 2, 3, 4 or 5";
    // Firmware 0 means the model's own level, e.g. model 3 gets firmware 3.
    if (config.firmware == 0)
        config.firmware = m;
    if (config.firmware < 1 || config.firmware > 99)
        return "firmware level must be 1 to 99";
    if (config.channels.empty())
        config.channels = m == 1 ? "01A" : m <= 3 ? "01ABI" : "01ABIJKO<=";
    for (const char c : config.channels) {
        if (!isChannelKey(c))
            return std::string("unknown channel key '") + c + "'";
        // Up to firmware 3 the program reads "G" and "H" as the old roller
        // period frames, so those thermocouples cannot be sent.
        const auto k = static_cast<std::uint8_t>(c);
        if (config.firmware <= 3 && (k == wire::kOldPeriodLow || k == wire::kOldPeriodHigh))
            return std::string("channel key '") + c +
                   "' is a roller period key on firmware 3 and below";
    }
    // A missing roller key '0' is added at the front; one given elsewhere stays where it is.
    if (config.channels.find('0') == std::string::npos)
        config.channels.insert(config.channels.begin(), '0');
    if (config.firmwareText.empty())
        config.firmwareText = "BenchSim KV" + std::to_string(m);
    if (config.switches.keepAliveMs < 0)
        return "keep-alive time must not be negative";
    // Written with ! so that a NaN weight or lever is refused too.
    if (!(config.staticLoadKg >= 0) || !(config.leverMm > 0))
        return "the weight must not be negative and the lever must be longer than 0";
    return {};
}

} // namespace kv::benchsim
