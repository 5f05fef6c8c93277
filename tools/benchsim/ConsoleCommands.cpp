/*
 * Interprets operator lines typed at the simulator. runConsoleLine() splits a line into words and
 * reads every word after the first as a number. It then matches the first word, together with the
 * count of numbers, against the commands, calls the matching BenchSim method and returns a text
 * for the log. A non-number argument rejects the whole line before any command is looked at.
 */
#include "ConsoleCommands.h"

#include "BenchSim.h"

#include "platform/DecimalText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace kv::benchsim
{
namespace
{

std::vector<std::string_view> wordsOf(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        // Spaces, tabs and carriage returns separate words, so a line ending in CR still parses,
        // and runs of separators give no empty words.
        const std::size_t start = line.find_first_not_of(" \t\r", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = line.find_first_of(" \t\r", start);
        if (end == std::string_view::npos)
            end = line.size();
        words.push_back(line.substr(start, end - start));
        at = end;
    }
    return words;
}

std::string text(double value)
{
    char buf[32];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    // Shortest round-trip form, e.g. 2500 prints as "2500" and 0.5 as "0.5".
    return ec == std::errc() ? std::string(buf, ptr) : std::string();
}

} // namespace

std::optional<double> parseNumber(std::string_view text)
{
    // Out-of-range text reads as an infinity: refused like any other bad number.
    double value = 0;
    if (!kv::platform::parseDecimal(text, value) || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string consoleHelp()
{
    return "(empty line)     press the start button\n"
           "run [RPM]        full throttle up to RPM engine speed, then shut\n"
           "lift             the driver lets go: the throttle follows the program\n"
           "ti               send \"%TI\"\n"
           "panic            send \"%PANIC\"\n"
           "ratio            send \"%RATIO\"\n"
           "tc OFF1 OFF2     report thermocouple offsets (items 177, 178)\n"
           "frame            send the parameter frame unasked\n"
           "set KEY VALUE    change a parameter at the console and report it\n"
           "lost, back       the link is lost (no answers), and returns\n"
           "weight KG [MM]   hang KG on the load cell's bar, MM from the axis\n"
           "                 (default 1000); weight 0 takes it off\n";
}

std::string runConsoleLine(std::string_view line, BenchSim &sim)
{
    const std::vector<std::string_view> w = wordsOf(line);
    std::vector<double> n;
    for (std::size_t i = 1; i < w.size(); ++i) {
        const auto v = parseNumber(w[i]);
        if (!v)
            return "not a number: " + std::string(w[i]);
        n.push_back(*v);
    }
    const std::string_view cmd = w.empty() ? std::string_view() : w[0];
    // Reached for an empty or all-blank line.
    if (cmd.empty()) {
        sim.pressStartButton();
        return "start button";
    }
    if (cmd == "run" && n.size() <= 1) {
        // No RPM, or one of zero or less, means 90 % of the profile's maximum; e.g. a maximum of
        // 10000 aims at 9000 rpm.
        const double rpm = n.empty() || n[0] <= 0 ? sim.config().profile.maxRpm * 0.9 : n[0];
        sim.startInertialRun(rpm);
        return "inertial run to " + text(rpm) + " rpm";
    }
    if (cmd == "lift" && n.empty()) {
        sim.endInertialRun();
        return "throttle as the program sets it";
    }
    if (cmd == "ti" && n.empty()) {
        sim.sendMessage(BenchSim::Message::IntegralLabel);
        return "sent %TI";
    }
    if (cmd == "panic" && n.empty()) {
        sim.sendMessage(BenchSim::Message::Panic);
        return "sent %PANIC";
    }
    if (cmd == "ratio" && n.empty()) {
        sim.sendMessage(BenchSim::Message::Ratio);
        return "sent %RATIO";
    }
    if (cmd == "tc" && n.size() == 2) {
        // Offsets are clamped to the signed byte range, then truncated toward zero, e.g. 300
        // becomes 127 and -2.7 becomes -2.
        const auto offset = [](double v) { return static_cast<int>(std::clamp(v, -128.0, 127.0)); };
        sim.reportThermoOffsets(offset(n[0]), offset(n[1]));
        return "thermocouple offsets reported";
    }
    if (cmd == "frame" && n.empty()) {
        sim.sendParamFrame();
        return "parameter frame sent";
    }
    if (cmd == "set" && n.size() == 2) {
        // The key is range-checked as a double first, so a huge value is never cast to int; a
        // fractional key such as 200.7 is truncated to 200.
        const bool inRange = n[0] >= key::kMin && n[0] <= key::kMax;
        if (!inRange || !sim.consoleChange(static_cast<int>(n[0]), n[1]))
            return "no parameter " + text(n[0]) + " (192 to 253)";
        return "parameter " + text(n[0]) + " set to " + text(n[1]);
    }
    if ((cmd == "lost" || cmd == "back") && n.empty()) {
        sim.setLinkLost(cmd == "lost");
        return cmd == "lost" ? "link lost" : "link back";
    }
    if (cmd == "weight" && (n.size() == 1 || n.size() == 2)) {
        // The lever defaults to 1000 mm, as in Config; negative, zero and NaN values fail the test
        // below.
        const double lever = n.size() == 2 ? n[1] : 1000;
        if (!(n[0] >= 0) || !(lever > 0))
            return "weight must not be negative, lever must be above 0";
        sim.setStaticLoad(n[0], lever);
        return "load cell carries " + text(sim.staticTorqueNm()) + " N·m";
    }
    if (cmd == "help")
        return consoleHelp();
    // An unknown word and a known one with the wrong count of numbers both end here, echoing the
    // whole line.
    return "unknown command \"" + std::string(line) + "\"; try help";
}

} // namespace kv::benchsim
