#include "Options.h"

#include <charconv>

namespace kv::benchsim
{
namespace
{

bool toInt(const std::string &text, int &value)
{
    const char *end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool isPort(int port)
{
    return port >= 0 && port <= 65535;
}

} // namespace

std::string usageText()
{
    return "usage: benchsim [--pty | --tcp [PORT] | --udp] [options]\n"
           "  --pty              serve on a pseudo-terminal; its path is printed (default)\n"
           "  --tcp [PORT]       serve TCP on 127.0.0.1:PORT (default 31099)\n"
           "  --udp              receive on 127.0.0.1:1819, send to 127.0.0.1:1818\n"
           "  --udp-in PORT, --udp-out PORT, --discovery-port PORT (default 18180)\n"
           "  --model N          controller model 1, 3, 4 or 5 (default 5)\n"
           "  --firmware N       firmware level (default: the model number)\n"
           "  --channels KEYS    channel keys, e.g. 01ABIJK (default by model;\n"
           "                     G and H from firmware 4 on)\n"
           "  --profile NAME     bench: car (default) or bike\n"
           "  --no-idle-chatter  no identity lines while idle\n"
           "  --no-stop-answer   no identity lines after \"S\"\n"
           "  --echo-writes      report each parameter write back\n"
           "  --keep-alive MS    stop streaming after MS without \"R\" (default 0: never)\n"
           "stdin: an empty line presses the start button; \"run RPM\" makes an\n"
           "inertial run to RPM engine speed; closing stdin or SIGTERM stops.\n";
}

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
        } else {
            err = "unknown or incomplete option " + a;
        }
        if (!err.empty())
            return err;
    }
    return normalize(options.config);
}

} // namespace kv::benchsim
