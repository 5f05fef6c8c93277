/*
 * Returns the kind of the first prefix in kMessagePrefixes, in table order, that the line starts
 * with, else None.
 */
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

} // namespace kv::devicelink
