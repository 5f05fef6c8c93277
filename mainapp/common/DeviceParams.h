// The program's copy of the controller parameters (keys 192..253) mirrored
// into settings section KVX_data, one key per named parameter.
#pragma once

namespace kv::common
{

class App;

// Each stored value is taken as its key holds it on the model in force.
void LoadDeviceParams(App &app);
void SaveDeviceParams(App &app);

} // namespace kv::common
