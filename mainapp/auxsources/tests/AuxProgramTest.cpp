// The auxiliary sources in the whole program: their menu entries, the
// set-up panel following the emulated weather station, and a run against
// the simulated bench that records the station's and the simulated
// instruments' channels.
#include "mainapp/run/tests/BenchRun.h"

#include "WeatherStationEmulator.h"

#include "mainapp/common/CorrectionFactor.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/testdata/frmTestData.h"

#include "ScopedEnv.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace kv::auxsources::test
{
namespace
{

constexpr int kStationPort = 948;

QWidget *shownWindow(const char *name)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String(name))
            return top;
    return nullptr;
}

class AuxProgramTest : public kv::run::test::BenchRun
{
protected:
    AuxProgramTest()
    {
        store("COMMS", "EGA_com", "1000");
        store("COMMS", "IR_com0", "1000");
        store("COMMS", "IR_com1", "0");
        store("COMMS", "IR_com2", "1000");
        store("COMMS", "PWS_com", "1000");
        store("weather", "weathermode", "2");
        store("weather", "weather_com", QString::number(kStationPort));
        store("weather", "com_filter", "");
    }
    kv::testdata::frmTestData *panel() { return program.testDataPanel(); }

    kv::test::WeatherStationEmulator station;
    kv::test::ScopedEnv ports{"KORVALINT_PORTS",
                              std::to_string(kStationPort) + "=" + station.devicePath()};
};

TEST_F(AuxProgramTest, MenuEntriesOpenTheWindowsAndShowTheStation)
{
    begin({});
    QAction *weatherEntry = w().menus.mnWeatherConnect;
    ASSERT_TRUE(weatherEntry->isEnabled());
    // The start-up poll opened the station.
    EXPECT_EQ(weatherEntry->text(), QStringLiteral("Weather Station: COM 948"));
    const QPixmap picture = w().estado->panel(QStringLiteral("weather"))->pixmap();
    EXPECT_EQ(picture.toImage().pixelColor(7, 7), QColor(0x00, 0xC0, 0x00));
    weatherEntry->trigger();
    EXPECT_NE(shownWindow("frmWeatherStation"), nullptr);
    w().menus.mnDataSources->setVisible(true);
    ASSERT_TRUE(w().menus.mnDataSources->isEnabled());
    w().menus.mnDataSources->trigger();
    EXPECT_NE(shownWindow("frmCOMMs"), nullptr);
}

TEST_F(AuxProgramTest, TheSetUpPanelsConfigButtonOpensTheStationWindow)
{
    begin({});
    w().hooks.ShowGaugesWindow();
    kv::testdata::frmTestData *p = panel();
    ASSERT_NE(p, nullptr);
    QTabBar *tabs = p->stab->tabBar();
    for (int i = 0; i < p->stab->count(); ++i)
        if (p->stab->widget(i)->isAncestorOf(p->cmdWeatherConfig))
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
    ASSERT_TRUE(p->cmdWeatherConfig->isVisible());
    ASSERT_EQ(shownWindow("frmWeatherStation"), nullptr);
    QTest::mouseClick(p->cmdWeatherConfig, Qt::LeftButton);
    EXPECT_NE(shownWindow("frmWeatherStation"), nullptr);
}

TEST_F(AuxProgramTest, TheSetUpPanelsCorrectionFollowsTheStation)
{
    begin({});
    w().hooks.ShowGaugesWindow();
    kv::testdata::frmTestData *p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->optWeather[2]->isChecked());
    kv::common::SettingsState &c = app().cfg;
    const auto factor = [&c] {
        std::int16_t outside = 0;
        float density = 0;
        return kv::common::FormatNum(kv::common::CorrectionFactor(c.temperature, c.pressure,
                                                                  c.humidity, c.correction_norm,
                                                                  outside, density),
                                     3);
    };
    station.setReading(20, 50, 1013.25);
    station.sendLine();
    p->tmrWeather_Timer();
    EXPECT_EQ(p->txtTemp->text(), QStringLiteral("20.0"));
    EXPECT_FLOAT_EQ(c.pressure, 1013.25f);
    const QString first = p->txtCorrFact->text();
    EXPECT_TRUE(first.endsWith(factor()));
    EXPECT_EQ(p->lblCOM->text(), QStringLiteral("COM 948"));

    station.setForm(kv::test::WeatherStationEmulator::Form::Star);
    station.setReading(32, 40, 960);
    station.sendLine();
    p->tmrWeather_Timer();
    EXPECT_EQ(p->txtTemp->text(), QStringLiteral("32.0"));
    EXPECT_NEAR(c.pressure, 960, 0.05);
    EXPECT_NE(p->txtCorrFact->text(), first);
    EXPECT_TRUE(p->txtCorrFact->text().endsWith(factor()));
    EXPECT_EQ(p->lblCOM->text(), QStringLiteral("COM 948 (V3)"));
}

TEST_F(AuxProgramTest, TheGasAnalyserButtonsDriveTheSimulatedAnalyser)
{
    begin({});
    ASSERT_TRUE(run(8000, [this] { return program.link.state.link.link_state == 3; }));
    w().hooks.ShowGaugesWindow();
    kv::testdata::frmTestData *p = panel();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->cmdStartStopEGA->isVisible());
    p->tmrWeather_Timer();
    EXPECT_EQ(p->lblEGAStatus->text(), QStringLiteral("Stopped"));
    QTest::mouseClick(p->cmdStartStopEGA, Qt::LeftButton);
    p->tmrWeather_Timer();
    EXPECT_EQ(p->lblEGAStatus->text(), QStringLiteral("Running"));
    EXPECT_EQ(p->cmdStartStopEGA->text(), QStringLiteral("Stop EGA"));
    QTest::mouseClick(p->cmdZeroEGA, Qt::LeftButton);
    p->tmrWeather_Timer();
    EXPECT_EQ(p->lblEGAStatus->text(), QStringLiteral("Zeroed"));
    QTest::mouseClick(p->cmdStartStopEGA, Qt::LeftButton);
    p->tmrWeather_Timer();
    EXPECT_EQ(p->lblEGAStatus->text(), QStringLiteral("Stopped"));
}

TEST_F(AuxProgramTest, ARunRecordsTheStationAndTheSimulatedInstruments)
{
    kv::benchsim::Config config;
    config.model = 4;
    begin(config);
    app().cfg.keep_gauges = 0;
    app().cfg.popup_message = 0;
    station.setReading(21, 55, 1001);
    arm();
    station.sendLine();
    // It goes on talking, as a station does: the polls run on real time.
    station.setRate(20);
    ASSERT_NE(panel(), nullptr);
    panel()->tmrWeather_Timer();
    kv::devicelink::DeviceLinkState &s = program.link.state;
    press();
    ASSERT_TRUE(s.run.test_running);
    run(1500);
    press();
    run(200);
    ASSERT_FALSE(s.run.test_running);

    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const auto at = [&chart](int code, int row) {
        const std::int16_t ch = chart.FindCh(std::int16_t(code));
        EXPECT_GE(ch, 0) << code;
        return ch < 0 ? -1.0f : chart.DataMatrix(row, ch);
    };
    for (const int row : {60, 80}) {
        EXPECT_NEAR(at(212, row), 21, 1e-3) << row;
        EXPECT_NEAR(at(213, row), 55, 1e-3) << row;
        EXPECT_NEAR(at(214, row), 1001, 1e-2) << row;
        EXPECT_FLOAT_EQ(at(200, row), 0.512f) << row;
        EXPECT_FLOAT_EQ(at(204, row), 1.021f) << row;
        EXPECT_FLOAT_EQ(at(208, row), 85.5f) << row;
        EXPECT_FLOAT_EQ(at(209, row), 0.0f) << row;
        EXPECT_FLOAT_EQ(at(210, row), 101.5f) << row;
        EXPECT_FLOAT_EQ(at(194, row), 230.4f) << row;
        EXPECT_FLOAT_EQ(at(196, row), 41.0f) << row;
    }
}

} // namespace
} // namespace kv::auxsources::test
