// The controller's text messages: their prefixes, in the order they are
// tested, and how a line of text is matched against them.
#pragma once

#include <array>
#include <string_view>

namespace kv::devicelink
{

enum class MessageKind {
    Model,        // "%KV-" m
    Firmware,     // "%V-" nn
    TiLabel,      // "%TI"
    SampleRate,   // "%F-" nn
    Clock,        // "%X-" n
    AnalogSetup,  // "%K-" c|a|f
    ChannelList,  // "$" keys
    FirmwareText, // "%ver:" text
    Panic,        // "%PANIC"
    Ratio,        // "%RATIO"
    None
};

struct MessagePrefix {
    std::string_view prefix;
    MessageKind kind;
};

inline constexpr std::array<MessagePrefix, 10> kMessagePrefixes{{
    {"%KV-", MessageKind::Model},
    {"%V-", MessageKind::Firmware},
    {"%TI", MessageKind::TiLabel},
    {"%F-", MessageKind::SampleRate},
    {"%X-", MessageKind::Clock},
    {"%K-", MessageKind::AnalogSetup},
    {"$", MessageKind::ChannelList},
    {"%ver:", MessageKind::FirmwareText},
    {"%PANIC", MessageKind::Panic},
    {"%RATIO", MessageKind::Ratio},
}};

// The first prefix (case-sensitive) the line begins with.
MessageKind classifyMessage(std::string_view line);

} // namespace kv::devicelink
