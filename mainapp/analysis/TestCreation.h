// A new test: an empty chart test at index 0 and a first grid row filled
// from the current settings. The context names what creating and
// recalculating tests reach outside the chart and the grid.
#pragma once

#include "TestGrid.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>

namespace kv::common
{
class App;
}
namespace kv::channels
{
class ChannelTable;
}

namespace kv::analysis
{

struct TestContext {
    TestContext(kv::common::App &app, kv::channels::ChannelTable &channels, TestGrid &tests,
                std::int32_t &sample_pos, const QString &fw_version_text, const int &service_mode)
        : app(app), channels(channels), tests(tests), sample_pos(sample_pos),
          fw_version_text(fw_version_text), service_mode(service_mode)
    {
    }

    kv::common::App &app;
    kv::channels::ChannelTable &channels;
    TestGrid &tests;
    // The running test's next sample row.
    std::int32_t &sample_pos;
    // The controller's firmware text.
    const QString &fw_version_text;
    // Grid columns 35 to 37 are editable while it is on.
    const int &service_mode;
    // The status bar's "tests" panel.
    std::function<void(const QString &text)> setTestsPanel;
    // Recolours every test (grid columns 3 and 4, the curves).
    std::function<void()> ActualizaColoresEnsayos;
    // The computed grid cells of every test, from the chart.
    std::function<void()> ActualizaGrid;
    // Gives the main window the focus.
    std::function<void()> focusMain;
    // Enables or disables the menu entry "Road Simulation".
    std::function<void(bool enabled)> enableRoadSimul;
};

// Date and time of a test as grid column 23 holds it.
QString testDateText(const QDateTime &when);

// The status bar's "tests" text: the number of loaded tests and its title.
QString testsPanelText(const kv::common::App &app);

// The test type of a test that names none: 0 on a first-model controller,
// else 2.
i16 defaultTestMode(const kv::common::App &app);

// Creates test 0 (selected) and grid row 1 (current) for `filename`, a file
// path or a test name; the row takes the current settings.
void AddTest(TestContext &ctx, const QString &filename);

} // namespace kv::analysis
