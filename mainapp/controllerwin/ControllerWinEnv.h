// What the controller windows reach of the program: its state, dialogs,
// channel table and device link, and the link state machine's request to
// stream or not (asked again as a live window opens and closes).
#pragma once

#include <functional>

class QKeyEvent;

namespace kv::common
{
class App;
class Dialogs;
} // namespace kv::common

namespace kv::channels
{
class ChannelTable;
}

namespace kv::devicelink
{
class DeviceLink;
}

namespace kv::controllerwin
{

struct ControllerWinEnv {
    kv::common::App &app;
    kv::common::Dialogs &dialogs;
    kv::channels::ChannelTable &channels;
    kv::devicelink::DeviceLink &link;
    // SetLinkState(2): the controller streams while a live consumer is set.
    std::function<void()> SetLinkState;
    // The brake and set-point keys of the main window, for a key-down.
    std::function<void(const QKeyEvent &event)> BrakeKeys;

    void askLink() const
    {
        if (SetLinkState)
            SetLinkState();
    }
};

} // namespace kv::controllerwin
