/*
 * Wraps the OBD bridge: the constructor loads the library once, ready() checks its state, and
 * engineRpm() finds the engine-speed PID's slot before reading it.
 */
#include "ObdRpm.h"

namespace kv::postrun
{

namespace
{
constexpr std::int16_t kEngineSpeedPid = 12;
} // namespace

ObdRpm::ObdRpm(kv::devicelink::OBDBridge &bridge) : bridge_(bridge)
{
    bridge_.load();
}

bool ObdRpm::ready()
{
    return bridge_.loaded() && bridge_.Get_State() == kv::devicelink::kObdReady;
}

std::optional<float> ObdRpm::engineRpm()
{
    if (!bridge_.loaded())
        return std::nullopt;
    // A negative slot means the PID is not available, so nothing is returned.
    const std::int16_t slot = bridge_.Is_PID_Available(kEngineSpeedPid);
    if (slot < 0)
        return std::nullopt;
    return bridge_.Get_PID_Value(slot);
}

} // namespace kv::postrun
