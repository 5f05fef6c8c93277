// The seam where the composition root plugs the parts above the common
// services into them (settings of the other parts, the main window's
// refreshes, the channel table). Outside the program (in tests) an empty
// hook skips its step.
#pragma once

#include "HookList.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

namespace kv::common
{

struct SettingsHooks {
    // Auxiliary data sources.
    std::function<void()> LoadWeatherSettings;
    std::function<void()> SaveWeatherSettings;
    std::function<void()> SaveOBDSettings;
    std::function<void()> SaveAuxSettings;
    // Automated tests.
    std::function<void()> LoadStepTestSettings;
    std::function<void()> SaveStepTestSettings;
    // Device link and brake controller.
    std::function<void()> LoadRelaySettings;
    std::function<void()> SaveRelaySettings;
    std::function<void()> MainEnumComs;
    std::function<void()> UpdateCOM0caption;
    // The program's stored value of a controller parameter (-999999: none).
    std::function<float(int key)> ReadParam;
    // The controller's model once it has said which (or the operator fixed
    // it); 0 before.
    std::function<std::int16_t()> ControllerModel;
    // Letter commands to the controller (the first `len` bytes), through
    // the device link's gate.
    std::function<void(const QString &letters, short len)> SendLetters;
    // The controller is asked for its channel list, whose answer is taken.
    std::function<void()> AskChannelList;
    // Main window.
    std::function<void()> UpdatePanels;
    std::function<void()> UpdateLossesSetting;
    std::function<void()> UpdateManualButton;
    std::function<void()> UpdateVisibleChannels;
    // Language: the chooser shown when no language is set.
    std::function<void()> ShowLanguageChooser;
    // Channel table: rebuilds the rows from their files and stored overrides.
    std::function<void()> LoadChannels;

    kv::common::HookList hookList() const
    {
        return {KV_HOOK(LoadWeatherSettings),
                KV_HOOK(SaveWeatherSettings),
                KV_HOOK(SaveOBDSettings),
                KV_HOOK(SaveAuxSettings),
                KV_HOOK(LoadStepTestSettings),
                KV_HOOK(SaveStepTestSettings),
                KV_HOOK(LoadRelaySettings),
                KV_HOOK(SaveRelaySettings),
                KV_HOOK(MainEnumComs),
                KV_HOOK(UpdateCOM0caption),
                KV_HOOK(ReadParam),
                KV_HOOK(ControllerModel),
                KV_HOOK(SendLetters),
                KV_HOOK(AskChannelList),
                KV_HOOK(UpdatePanels),
                KV_HOOK(UpdateLossesSetting),
                KV_HOOK(UpdateManualButton),
                KV_HOOK(UpdateVisibleChannels),
                KV_HOOK(ShowLanguageChooser),
                KV_HOOK(LoadChannels)};
    }
};

// Runs a hook when one is plugged in.
inline void runHook(const std::function<void()> &hook)
{
    if (hook)
        hook();
}

// How the services talk to the operator; the main program routes these to
// its message boxes. Unset: the text goes to the Qt warning log.
struct Messages {
    std::function<void(const QString &title, const QString &text)> information;
    std::function<void(const QString &title, const QString &text)> warning;
};

} // namespace kv::common
