// The chart, channel table and test grid of a program without its window,
// for the fuzz targets that read a test file and work on the loaded tests.
// Needs a QApplication (OffscreenApp.cpp).
#pragma once

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"

#include <QString>

namespace kv::fuzz
{

struct LoadedTests {
    LoadedTests();
    // Reads the test file into a new chart test and grid row 1; false when
    // the reader refuses it.
    bool load(const QString &path);
    // Removes every test, so each input starts from an empty chart.
    void clear();

    kv::common::App app;
    kv::chart::KVView38 chart;
    kv::channels::ChannelTable table{app};
    kv::analysis::TestGrid grid;
};

} // namespace kv::fuzz
