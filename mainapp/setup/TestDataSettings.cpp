#include "TestDataEnv.h"

#include "mainapp/common/App.h"
#include "mainapp/common/SettingsIo.h"

namespace kv::setup
{

void LoadTestDataSettings(kv::common::App &app, TestDataState &state)
{
    kv::common::SettingsIo io(app);
    io.load("weather", "weathermode", "0", state.weathermode);
    std::int16_t retry = state.ws_retry ? 1 : 0;
    io.load("weather", "retry_connect", "0", retry);
    state.ws_retry = retry != 0;
    // Kept in the store only: a configuration file never carries them.
    state.ega_com = kv::common::readInteger(io.direct("COMMS", "EGA_com", "0"));
    state.seq_file_name = io.direct("sequencer", "FileName", "");
}

} // namespace kv::setup
