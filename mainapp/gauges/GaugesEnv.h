// What the gauges window and the alarms share with the rest of the program:
// the program's state, the steps of parts that plug in from outside (an
// empty hook skips its step), the subsystem's shared flags and the alarm
// table.
#pragma once

#include "Alarms.h"

#include "mainapp/devicelink/DeviceLink.h"

#include <QString>

#include <functional>

class QKeyEvent;
class QWidget;

namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common

namespace kv::gaugewin
{

struct GaugeHooks {
    // The link state machine decides again whether the controller streams.
    std::function<void()> SetLinkState;
    // The start/stop logic (0: the start button).
    std::function<void(int source)> ButtonPressed;
    std::function<void(int &keyCode)> BrakeKeyControl;
    // The virtual-key code of a key press, as the main window reads it.
    std::function<int(const QKeyEvent &event)> VirtualKeyCode;
    // The message window: its warm-up message, its refresh, its closing.
    std::function<void(int message)> ShowMessage;
    std::function<void()> UpdateMessage;
    std::function<void()> CloseMessage;
    // The main window's status panels "comment" and "warning".
    std::function<void(const QString &text)> StatusComment;
    std::function<void(bool visible)> WarningPanelVisible;
    // The test set-up panel docked in the frame in mode "gauges": created
    // inside `parent`, or null while the program has none.
    std::function<QWidget *(QWidget *parent)> CreateTestData;
    std::function<void()> FocusMainWindow;
};

struct GaugesShared {
    bool gauges_only = false;
    bool frmTestData_in_gauges = false;
    bool frmBoxProperties_open = false;
    int message_panel = 0; // 2: the automatic start panel is shown
};

struct GaugesEnv {
    GaugesEnv(kv::common::App &a, kv::common::Dialogs &d, kv::devicelink::DeviceLink &l)
        : app(a), dialogs(d), link(l)
    {
    }
    kv::common::App &app;
    kv::common::Dialogs &dialogs;
    kv::devicelink::DeviceLink &link;
    GaugeHooks hooks;
    GaugesShared shared;
    Alarms alarms;
};

} // namespace kv::gaugewin
