/*
 * Turns the argument list into Options. Options are read left to right, so a later option
 * overrides an earlier one, and parsing stops at the first error. The resulting Config is then
 * normalized. The usage text lists the same options and appends the console command help.
 */
#include "Options.h"

#include "ConsoleCommands.h"

#include <charconv>

namespace kv::benchsim
{
namespace
{

// The whole text must be consumed, so "12x" and "" fail. std::from_chars accepts no leading '+' or
// whitespace.
bool toInt(const std::string &text, int &value)
{
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// 0 is allowed; for TCP it asks for any free port.
bool isPort(int port)
{
    return port >= 0 && port <= 65535;
}

} // namespace

std::string usageText()
{
    return "usage: benchsim [--pty | --tcp [PORT] | --udp] [options]\n"
           "  --pty              serve on a pseudo-terminal (default)\n"
           "  --tcp [PORT]       serve TCP on 127.0.0.1:PORT (default 31099, 0: any free)\n"
           "  --udp              receive on 127.0.0.1:1819, send to 127.0.0.1:1818\n"
           "  --udp-in PORT, --udp-out PORT, --discovery-port PORT (default 18180)\n"
           "  --model N          controller model 1 to 5 (default 5)\n"
           "  --firmware N       firmware level (default: the model number)\n"
           "  --channels KEYS    channel keys, e.g. 01ABIJKO<= (default by model;\n"
           "                     G and H from firmware 4 on)\n"
           "  --profile NAME     bench: standard (default), car or bike\n"
           "  --weight KG        a weight on the load cell's bar from the start\n"
           "  --lever MM         its distance from the axis (default 1000)\n"
           "  --no-idle-chatter  no identity lines while idle\n"
           "  --no-stop-answer   no identity lines after \"S\"\n"
           "  --echo-writes      report each parameter write back\n"
           "  --keep-alive MS    stop streaming after MS without \"R\" (default 0: never)\n"
           "  --stdin            read commands from stdin even when it is no terminal\n"
           "The first line on stdout is the address: the pty's path, 127.0.0.1:PORT,\n"
           "or udp 127.0.0.1:IN -> 127.0.0.1:OUT. It runs until SIGTERM or SIGINT;\n"
           "commands are read from stdin while it is the terminal in the foreground\n"
           "(or with --stdin), and the end of that input stops it too. Commands:\n" +
           consoleHelp();
}

// Each helper lambda advances `i` past the value only when the value is accepted. An option
// without a usable value therefore returns its error before anything later is read.
std::string parseOptions(const std::vector<std::string> &args, Options &options)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        const bool hasNext = i + 1 < args.size();
        auto intArg = [&](int &out) -> std::string {
            if (!hasNext || !toInt(args[i + 1], out))
                return a + " needs a number";
            ++i;
            return {};
        };
        auto numberArg = [&](double &out) -> std::string {
            // A value that does not parse reports the same error as a missing one.
            const auto number = hasNext ? parseNumber(args[i + 1]) : std::nullopt;
            if (!number)
                return a + " needs a number";
            out = *number;
            ++i;
            return {};
        };
        // The number is stored before the range check, but a failure ends parsing anyway.
        auto portArg = [&](int &out) -> std::string {
            std::string err = intArg(out);
            if (err.empty() && !isPort(out))
                err = a + ": port out of range";
            return err;
        };
        std::string err;
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--pty") {
            options.link = Options::Link::Pty;
        } else if (a == "--tcp") {
            options.link = Options::Link::Tcp;
            int port = 0;
            // The port is optional and is taken only when the next argument is an integer. "--tcp
            // --model 3" keeps the default 31099, while "--tcp 70000" fails as out of range.
            if (hasNext && toInt(args[i + 1], port))
                err = portArg(options.tcpPort);
        } else if (a == "--udp") {
            options.link = Options::Link::Udp;
        } else if (a == "--udp-in") {
            err = portArg(options.udpInPort);
        } else if (a == "--udp-out") {
            err = portArg(options.udpOutPort);
        } else if (a == "--discovery-port") {
            err = portArg(options.discoveryPort);
        } else if (a == "--model") {
            err = intArg(options.config.model);
        } else if (a == "--firmware") {
            err = intArg(options.config.firmware);
        } else if (a == "--channels" && hasNext) {
            options.config.channels = args[++i];
        } else if (a == "--profile" && hasNext) {
            const auto profile = findProfile(args[++i]);
            if (!profile)
                err = "unknown profile " + args[i];
            else
                options.config.profile = *profile;
        } else if (a == "--no-idle-chatter") {
            options.config.switches.idleChatter = false;
        } else if (a == "--no-stop-answer") {
            options.config.switches.answerStop = false;
        } else if (a == "--echo-writes") {
            options.config.switches.echoParamWrites = true;
        } else if (a == "--keep-alive") {
            err = intArg(options.config.switches.keepAliveMs);
        } else if (a == "--weight") {
            err = numberArg(options.config.staticLoadKg);
        } else if (a == "--lever") {
            err = numberArg(options.config.leverMm);
        } else if (a == "--stdin") {
            options.readStdin = true;
        } else {
            // Anything unrecognized, including a stray value, ends parsing here.
            err = "unknown or incomplete option " + a;
        }
        if (!err.empty())
            return err;
    }
    // Only reached when every argument was accepted; the result of normalizing the configuration
    // becomes the returned error text.
    return normalize(options.config);
}

} // namespace kv::benchsim
