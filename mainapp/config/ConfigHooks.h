// Where the composition root plugs into the configuration dialog what it
// reaches beyond its own folder: the link state machine, the print-columns
// window and the controller-parameter window. An empty hook (in tests) skips
// its step. The main window's test grid and its refresh are reached through
// the channel table's hooks.
#pragma once

#include "mainapp/common/HookList.h"

#include <QString>

#include <functional>

class QWidget;

namespace kv::config
{

struct ConfigHooks {
    // The link state 0: the model becomes unknown and the link is probed anew.
    std::function<void()> SetLinkState0;
    // The print-columns window, modal over `owner`.
    std::function<void(QWidget *owner)> ShowPrintColumns;
    // The controller-parameter window loads again when it is open (the hook
    // checks that).
    std::function<void()> ReloadPIDConfiguration;
    // Every setting as the operator chose it, into the store or the file
    // being exported.
    std::function<void()> SaveSettings;
    // Before a configuration file is read: the controller link the operator
    // chose is in force (a stand-in link gives way to it).
    std::function<void()> ChosenLinkInForce;
    // After it was read: the link in force is the operator's choice, the
    // file's when `fromFile`; a stand-in link takes over again. Returns what
    // the operator is to know beside it (empty when nothing).
    std::function<QString(bool fromFile)> LinkRead;

    kv::common::HookList hookList() const
    {
        return {KV_HOOK(SetLinkState0),    KV_HOOK(ShowPrintColumns), KV_HOOK(ReloadPIDConfiguration),
                KV_HOOK(SaveSettings),     KV_HOOK(ChosenLinkInForce), KV_HOOK(LinkRead)};
    }
};

} // namespace kv::config
