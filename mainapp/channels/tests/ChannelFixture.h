// A fresh App and chart control in a temporary home, with a channel table
// whose data files are written by the test; messages are collected.
#pragma once

#include "chartcontrol/KVView38.h"
#include "mainapp/channels/ChannelTable.h"
#include "mainapp/common/App.h"
#include "mainapp/common/FileText.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace kv::channels::test
{

using namespace kv::chart;
using kv::common::kAppSettings;

class ChannelTest : public kv::test::TempHomeTest
{
protected:
    ChannelTest()
    {
        app.chart = &chart;
        app.messages.information = [this](const QString &, const QString &t) { infos << t; };
        app.messages.warning = [this](const QString &, const QString &t) { warnings << t; };
        table.dataFolder = QString::fromStdString(home.root()) + "/tables";
        QDir().mkpath(table.dataFolder);
        table.hooks.EndProgram = [this] { ++programEnds; };
        // Straight to the port: the program passes its letters through the
        // device link's gate here.
        app.hooks.SendLetters = [this](const QString &letters, short len) {
            chart.PortOutput(letters, len);
        };
        app.hooks.AskChannelList = [this] { chart.PortOutput(QStringLiteral("C"), 1); };
    }

    // Writes a data file in the file codec, lines ended by CR LF.
    void writeData(const QString &name, const QStringList &lines)
    {
        QFile f(QDir(table.dataFolder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kv::common::toFileBytes(lines.join("\r\n") + "\r\n"));
    }
    void load(const QStringList &channels, const QStringList &presets = {})
    {
        writeData("channels.ini", channels);
        writeData("ch_presets.ini", presets);
        table.LoadChannels();
    }
    QString stored(const QString &key)
    {
        return app.store.read(kAppSettings, "channels", key, "<none>");
    }
    void store(const QString &key, const QString &value)
    {
        app.store.write(kAppSettings, "channels", key, value);
    }
    QVariant item(int row, CHTYPE i) { return chart.gch(static_cast<std::int16_t>(row), i); }
    // A loaded test of `samples` samples with channels of these codes.
    void addTest(std::initializer_list<int> codes, int samples = 100)
    {
        chart.AddTest(samples);
        for (int code : codes)
            chart.AddCh(static_cast<std::int16_t>(code), 0);
    }

    kv::common::App app;
    KVView38 chart;
    ChannelTable table{app};
    QStringList infos, warnings;
    int programEnds = 0;
};

// A small table: rows 0..3 are codes 48..51.
inline const QStringList kSmallTable{
    "30|Roller|rpm|20000|100|.5|0||0|1|0|", "31|Engine|rpm|20000|100|1|0||0|1|0|",
    "32|Power|HP|2000|10|1|1||0|1|0|",      "33|Torque|Nm|2000|10|1|1||0|1|0|",
    "4A|Lambda||5|0.1|0|2||0|1|0|",         "74|Wheel power|HP|1000|10|1|1|t|0|1|0|C2*2",
    "75|Ratio||100|1|1|2|T|0|1|0|C1/C0",
};

} // namespace kv::channels::test
