/*
 * Moves the test set-up state to and from the settings through SettingsIo. Loading reads each
 * value by section and key, falling back to a text default, while saving writes back only the
 * weather mode and the three step-test speeds. The retry flag passes through a 16-bit integer and
 * becomes true for any nonzero value.
 */
#include "TestDataEnv.h"

#include "mainapp/common/App.h"
#include "mainapp/common/SettingsIo.h"

namespace kv::testdata
{

void LoadTestDataSettings(kv::common::App &app, TestDataState &state)
{
    kv::common::SettingsIo io(app);
    io.load("weather", "weathermode", "0", state.weathermode);
    std::int16_t retry = 0;
    io.load("weather", "retry_connect", "0", retry);
    state.ws_retry = retry != 0;
    io.load("step_test", "min_rpm", "2000", state.step_min_rpm);
    io.load("step_test", "max_rpm", "6000", state.step_max_rpm);
    io.load("step_test", "rpm_step", "500", state.step_rpm_step);
    io.load("step_test", "rec_time", "0", state.step_rec_time);
    io.load("COMMS", "EGA_com", "0", state.ega_com);
    io.load("sequencer", "FileName", "", state.seq_file_name);
}

void SaveTestDataSettings(kv::common::App &app, const TestDataState &state)
{
    kv::common::SettingsIo io(app);
    io.plain("weather", "weathermode", state.weathermode);
    io.plain("step_test", "min_rpm", state.step_min_rpm);
    io.plain("step_test", "max_rpm", state.step_max_rpm);
    io.plain("step_test", "rpm_step", state.step_rpm_step);
}

} // namespace kv::testdata
