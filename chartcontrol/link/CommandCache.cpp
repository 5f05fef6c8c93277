/*
 * Sends a frame and then records the value per key, so ReadCommand returns what was last sent.
 */
#include "CommandCache.h"

#include "ConfigKeyTable.h"
#include "PortLink.h"

namespace kv::chart
{

void CommandCache::SendControllerCommand(int key, float value)
{
    if (!IsConfigKey(key))
        return;
    const ParameterFrame frame = BuildParameterFrame(key, value);
    link_.WriteLink(frame.data(), static_cast<int>(frame.size()));
    // Keys 192..253 land in slots 64..125.
    slots_[static_cast<std::size_t>(key & 127)] = value;
}

float CommandCache::ReadCommand(int key) const
{
    return slots_[static_cast<std::size_t>(key & 127)];
}

} // namespace kv::chart
