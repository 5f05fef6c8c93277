#include "chartcontrol/KVView38.h"
#include "mainapp/common/App.h"
#include "mainapp/common/Colours.h"
#include "mainapp/common/FormulaConstants.h"
#include "mainapp/common/SettingsLoadSave.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/common/Units.h"

#include "TempHome.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace kv::common;
using kv::chart::chkey;
using kv::chart::KVView38;

namespace
{

// Collects the Qt warnings logged while it lives.
class WarningLog
{
public:
    WarningLog() { previous_ = qInstallMessageHandler(&WarningLog::collect); }
    ~WarningLog()
    {
        qInstallMessageHandler(previous_);
        lines().clear();
    }
    static QStringList &lines()
    {
        static QStringList collected;
        return collected;
    }
    // What the binding refused.
    static QStringList refusals() { return lines().filter("the chart refuses"); }

private:
    static void collect(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtWarningMsg)
            lines() << text;
    }
    QtMessageHandler previous_;
};

class ChartBindingTest : public kv::test::TempHomeTest
{
protected:
    KVView38 control;
};

} // namespace

// A stored setting reaches the control with the control's own conversions:
// half to even into integers; a value the property cannot hold is refused,
// logged, and the property keeps its value.
TEST_F(ChartBindingTest, StoredValuesConvertAsTheControlDoes)
{
    App app;
    app.chart = &control;
    app.store.write(kAppSettings, "filter", "roller_filter", "4.5");
    app.store.write(kAppSettings, "scale", "autoscale", "1e9");
    app.store.write(kAppSettings, "TCP", "TCP_port", "40000");
    control.setAutoScale(0);
    WarningLog log;
    LoadSettings(app);
    EXPECT_EQ(control.RollerFilter(), 4);
    EXPECT_EQ(control.AutoScale(), 0);
    // A network port above 32767 is kept as its 16-bit pattern.
    EXPECT_EQ(std::uint16_t(control.Socket(1)), 40000);
    const QStringList refused = log.refusals();
    ASSERT_EQ(refused.size(), 1) << refused.join('\n').toStdString();
    EXPECT_TRUE(refused[0].contains("scale/autoscale")) << refused[0].toStdString();
}

// The settings travel through the real control: the defaults reach it on a
// first load, its own values are saved, and a fresh program gets them back.
TEST_F(ChartBindingTest, SettingsRoundTripThroughTheControl)
{
    {
        App app;
        app.chart = &control;
        LoadSettings(app);
        EXPECT_EQ(control.ShowLabel(), 1);
        EXPECT_EQ(control.RollerFilter(), 3);
        EXPECT_EQ(control.FilterA(), 7);
        EXPECT_EQ(control.GlitchFilter(), 1);
        EXPECT_EQ(control.AlgorithmCompatibility(), 1);
        EXPECT_EQ(control.Socket(0), 2);
        EXPECT_EQ(control.Socket(1), 31099);
        EXPECT_EQ(control.Socket(2), 1818);
        EXPECT_EQ(control.RemoteHost(), "localhost");
        EXPECT_EQ(control.AutoScale(), 1);
        EXPECT_FLOAT_EQ(control.offsetY(), 0.9f);
        EXPECT_EQ(control.avRPMini(), 6000.0f);
        EXPECT_EQ(control.avRPMend(), 12000.0f);
        EXPECT_EQ(control.avTimeEnd(), 5.0f);
        EXPECT_EQ(control.AddLoadCell(), 1);
        EXPECT_EQ(control.HideNegative(), 0);

        control.setShowLabel(0);
        control.setRollerFilter(5);
        control.setFilterA(12);
        control.setGlitchFilter(0);
        control.setAlgorithmCompatibility(0);
        control.setSocket(0, 1);
        control.setSocket(1, 4000);
        control.setRemoteHost("10.1.2.3");
        control.setAutoScale(0);
        control.setOffsetY(0.5f);
        control.setAvRPMini(2500.5f);
        control.setAvRPMend(9000);
        control.setAvTimeEnd(7.25f);
        control.setAddLoadCell(0);
        control.setHideNegative(1);
        control.setGroupChannelColors(1);
        control.SetConfig(kv::chart::CFG_CURR_VALUE, 193, 12.5f);
        SaveSettings(app);
    }

    KVView38 fresh;
    App app;
    app.chart = &fresh;
    LoadSettings(app);
    EXPECT_EQ(fresh.ShowLabel(), 0);
    EXPECT_EQ(fresh.RollerFilter(), 5);
    EXPECT_EQ(fresh.FilterA(), 12);
    EXPECT_EQ(fresh.GlitchFilter(), 0);
    EXPECT_EQ(fresh.AlgorithmCompatibility(), 0);
    EXPECT_EQ(fresh.Socket(0), 1);
    EXPECT_EQ(fresh.Socket(1), 4000);
    EXPECT_EQ(fresh.RemoteHost(), "10.1.2.3");
    EXPECT_EQ(fresh.AutoScale(), 0);
    EXPECT_FLOAT_EQ(fresh.offsetY(), 0.5f);
    EXPECT_EQ(fresh.avRPMini(), 2500.5f);
    EXPECT_EQ(fresh.avRPMend(), 9000.0f);
    EXPECT_EQ(fresh.avTimeEnd(), 7.25f);
    EXPECT_EQ(fresh.AddLoadCell(), 0);
    EXPECT_EQ(fresh.HideNegative(), 1);
    EXPECT_EQ(fresh.GroupChannelColors(), 1);
    EXPECT_EQ(fresh.ReadConfig(kv::chart::CFG_CURR_VALUE, 193), 12.5f);
}

// Every member name, index order and value type the services send is one
// the control's member table takes: nothing is refused along the way.
TEST_F(ChartBindingTest, ServicesSendWhatTheControlTakes)
{
    WarningLog log;
    App app;
    app.chart = &control;
    for (std::int16_t row = 0; row < 4; ++row)
        control.setGch(row, chkey, 48 + row);
    app.channels.ch_count = 4;
    app.channels.ch_idx_engine = 1;
    app.channels.ch_idx_power = 2;
    app.channels.ch_idx_torque = 3;
    StartConfig(app);
    UpdateUnits(app);
    LoadColors(app);
    TestChannelColor(app, 1, 2);
    std::array<ConstantRow, 15> rows;
    rows[2] = {"2.5", "two and a half"};
    SaveConstants(app, rows);
    ChannelCaption(control, app.channels, "0");
    control.AddTest(10);
    ASSERT_EQ(control.AddCh(48, 0), 0);
    for (std::int16_t mode = 0; mode <= 2; ++mode) {
        control.setMode(mode);
        SampleXValue(app, 3);
    }
    ChannelCaption(control, app.channels, "0");
    SaveSettings(app);
    EXPECT_EQ(log.refusals(), QStringList());
    EXPECT_EQ(control.Constant(2), 2.5f);
}
