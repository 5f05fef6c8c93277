// The main program's shared state: the settings store and its wrappers,
// the settings-backed values, units, counters, colour and inertia tables,
// and the hook points of the other parts. Tests create a fresh one.
#pragma once

#include "AppHooks.h"
#include "Colours.h"
#include "FileText.h"
#include "InertiaTable.h"
#include "Language.h"
#include "Settings.h"
#include "SettingsState.h"
#include "SettingsStore.h"
#include "Units.h"
#include "UsageLog.h"

#include <QDateTime>

#include <functional>

namespace kv::chart
{
class KVView38;
}

namespace kv::common
{

class App
{
public:
    // `settingsFolder` empty: the per-user configuration folder.
    explicit App(const QString &settingsFolder = {});
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    void information(const QString &text, const QString &title = {}) const;
    void warning(const QString &text, const QString &title = {}) const;
    // Text n of the language table ("" outside 0..600).
    QString lang_text(int n) const;

    SettingsStore store;
    Settings settings{store};

    SettingsState cfg;
    ChannelRows channels;
    MainWindowState frmMain;
    UnitsState units;
    UsageCounters usage;
    ColourTable colours;
    InertiaTable inertia;
    LanguageState lang;

    AppendFile usage_log;  // zr.log
    AppendFile config_log; // config.log

    kv::chart::KVView38 *chart = nullptr; // the chart control, once bound
    SettingsHooks hooks;
    Messages messages;
    // Date and time of day shown in the usage log.
    std::function<QDateTime()> wallClock = [] { return QDateTime::currentDateTime(); };
};

} // namespace kv::common
