#include "ControllerMessages.h"

namespace kv::devicelink
{

MessageKind classifyMessage(std::string_view line)
{
    for (const MessagePrefix &p : kMessagePrefixes) {
        if (line.starts_with(p.prefix))
            return p.kind;
    }
    return MessageKind::None;
}

PrefixMatch matchMessagePrefix(std::string_view text)
{
    PrefixMatch result = PrefixMatch::None;
    for (const MessagePrefix &p : kMessagePrefixes) {
        if (!p.prefix.starts_with('%'))
            continue;
        if (text.starts_with(p.prefix))
            return PrefixMatch::Message;
        if (p.prefix.starts_with(text))
            result = PrefixMatch::Partial;
    }
    return result;
}

} // namespace kv::devicelink
