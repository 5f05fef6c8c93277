// Loading and saving every setting of the main program, and the start-up
// step that opens config.log and loads them.
#pragma once

namespace kv::common
{

class App;

// Opens config.log (state folder) for appending, loads the settings, then
// the relay settings. A log that cannot be opened is reported.
void StartConfig(App &app);
// Runs with frmMain.cargando set.
void LoadSettings(App &app);
// While a configuration file is imported: its ratio line was taken and is
// 0, which selects the clamp (the ratio is measured) and changes no ratio.
bool FileRatioSelectsClamp(App &app);
// Whether the controller link (its port, the network type, address and
// ports) is written; a stand-in link the operator did not choose leaves it
// out.
enum class LinkChoice { Written, LeftOut };
// Does nothing while frmMain.cargando is set.
void SaveSettings(App &app, LinkChoice link = LinkChoice::Written);
// Default test-grid column widths when none are stored.
void LoadColWidths(App &app);

} // namespace kv::common
