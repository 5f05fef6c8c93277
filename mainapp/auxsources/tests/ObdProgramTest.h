// A loaded program with its OBD-II link. The library lives on in the test
// process: each test leaves it closed with an empty PID list.
#pragma once

#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "mainapp/auxsources/OBDII.h"
#include "mainapp/mainwindow/ProgramObd.h"

namespace kv::auxsources::test
{

// Closes the program's link and empties the library's PID list.
inline void ReleaseObd(kv::mainwindow::Program &program)
{
    program.obd.reset();
    if (program.obdBridge.loaded())
        for (std::int16_t slot = 0; slot < kv::devicelink::kObdSlots; ++slot)
            program.obdBridge.Set_PID_Query(slot, 0);
}

class ObdProgramTest : public kv::mainwindow::test::ProgramTest
{
protected:
    ~ObdProgramTest() override { ReleaseObd(program); }
    OBDII &obd() { return program.obd->link; }
};

} // namespace kv::auxsources::test
