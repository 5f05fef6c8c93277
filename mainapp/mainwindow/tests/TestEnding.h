// How the program's last test ended, for a failing assertion to print: the
// status bar's comment, the messages the operator was shown, the rows it
// recorded, the steps a step test measured and the link's state.
#pragma once

#include "mainapp/automation/Automation.h"
#include "mainapp/automation/StepTest.h"
#include "mainapp/mainwindow/Program.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/mainwindow/frmMain.h"

#include <QStringList>

#include <sstream>
#include <string>

namespace kv::mainwindow::test
{

inline std::string howTheTestEnded(Program &program, const QStringList &shown)
{
    const kv::devicelink::DeviceLinkState &s = program.link.state;
    std::ostringstream out;
    out << "the test ended with status \""
        << program.window->estado->text(QStringLiteral("comment")).toStdString() << "\", shown ["
        << shown.join(QStringLiteral(" / ")).toStdString() << "], " << s.rows.sample_pos
        << " rows (" << s.rows.frame_pos << " frames), link state " << s.link.link_state
        << (s.link.connected != 0 ? " connected" : " not connected");
    if (program.automation && program.automation->stepTest) {
        const kv::automation::StepTest &step = *program.automation->stepTest;
        const kv::automation::StepTestStatus st = step.status();
        out << ", step test: " << st.step << " of " << st.steps << " steps measured, target "
            << st.step_target << " rpm, engine average " << step.step_avg_rpm << " rpm, load "
            << step.step_avg_load << (st.step_stable ? ", stable" : ", not stable");
    }
    return out.str();
}

} // namespace kv::mainwindow::test
