// The auxiliary sources over a fresh App, chart control and channel table in
// a temporary home: the live table holds the instruments' and the weather
// station's codes, and one recording test can be started.
#pragma once

#include "mainapp/auxsources/AUXLINK.h"
#include "mainapp/auxsources/Weather.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/devicelink/DeviceLinkState.h"
#include "mainapp/setup/TestDataEnv.h"

#include "chartcontrol/KVView38.h"
#include "platform/Paths.h"

#include "ScopedEnv.h"
#include "TempHome.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kv::auxsources::test
{

// Sixteen codes, each given a chart row named "ch" plus the code with a maximum of 100000, so the
// tests can find channels by code.
inline constexpr int kAuxCodes[] = {192, 193, 194, 195, 196, 200, 201, 202,
                                    203, 204, 208, 209, 210, 212, 213, 214};
// Row count of each new test; the rows passed to recording must be below it.
inline constexpr int kSamples = 400;

class AuxTest : public kv::test::TempHomeTest
{
protected:
    AuxTest()
    {
        app.chart = &chart;
        // No test is selected until newTest adds one and selects the last.
        chart.setTestsel(-1);
        std::int16_t row = 0;
        for (const int code : kAuxCodes) {
            chart.setGch(row, kv::chart::chkey, code);
            chart.setGch(row, kv::chart::chname, QStringLiteral("ch") + QString::number(code));
            chart.setGch(row, kv::chart::chmaxv, 100000.0f);
            ++row;
        }
        // The channel count equals the sixteen rows written above.
        app.channels.ch_count = row;
        chart.Process(-1, -1);
        // Connection numbers 0 to 4 are each closed before any test runs.
        for (std::int16_t c = 0; c < 5; ++c)
            library.COMM_Close_Connection(c);
    }

    // A new test selected, as the run's start makes it.
    void newTest()
    {
        chart.AddTest(kSamples);
        chart.setTestsel(std::int16_t(chart.testcount() - 1));
    }
    bool hasChannel(int code) { return chart.FindCh(std::int16_t(code)) >= 0; }
    float sample(int code, int row)
    {
        return chart.DataMatrix(row, chart.FindCh(std::int16_t(code)));
    }
    int available(int code)
    {
        return chart.gch(chart.FindGch(std::int16_t(code)), kv::chart::chavailable).toInt();
    }
    void store(const char *section, const char *key, const QString &value)
    {
        app.store.write(kv::common::kAppSettings, QLatin1String(section), QLatin1String(key),
                        value);
    }
    // The "?" default tells an unwritten key apart from one written as "0".
    QString stored(const char *section, const char *key)
    {
        return app.store.read(kv::common::kAppSettings, QLatin1String(section), QLatin1String(key),
                              QStringLiteral("?"));
    }

    // Members initialise in declaration order: Weather needs app and panel, and AuxLink needs
    // library and weather, so this order must be kept.
    kv::common::App app{QString::fromStdString(home.configDir())};
    kv::chart::KVView38 chart;
    kv::channels::ChannelTable channels{app};
    kv::setup::TestDataState panel;
    kv::devicelink::LiveValues live;
    Weather weather{app, panel};
    // The library is looked up in the directory of the running executable.
    AuxLinkLibrary library{{QString::fromStdString(kv::platform::executableDir())}};
    AuxLink aux{app, library, weather, panel};
};

} // namespace kv::auxsources::test
