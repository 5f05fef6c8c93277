// What the configuration dialog reaches of windows and link steps that are
// not part of it. An empty hook skips its step. The main window's test grid
// and its refresh are reached through the channel table's hooks.
#pragma once

#include <functional>

namespace kv::config
{

struct ConfigHooks {
    // The link state 0: the model becomes unknown and the link is probed anew.
    std::function<void()> SetLinkState0;
    // The print-columns window, modal.
    std::function<void()> ShowPrintColumns;
    // The controller-parameter window loads again when it is open (the hook
    // checks that).
    std::function<void()> ReloadPIDConfiguration;
};

} // namespace kv::config
