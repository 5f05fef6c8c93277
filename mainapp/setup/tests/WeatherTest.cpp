// The weather tab: the correction shown for typed weather in the chosen
// units and norms, the other sources, and the gas analyser's buttons.
#include "TestDataFixture.h"

#include "mainapp/common/CorrectionFactor.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/Units.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace kv::setup::test
{
namespace
{

// One row of the table: the norm picked in the combo, the unit indexes, the texts as typed, the
// Celsius and millibar values they must become, and whether CorrectionFactor reports the weather
// as outside, which puts a "+" before the shown factor.
struct WeatherCase {
    const char *norm;
    int unitTemp, unitPressure;
    const char *temp, *humidity, *pressure; // as typed, in the display units
    float celsius, mbar;                    // what they are
    bool outside;
};

class WeatherTest : public TestDataTest
{
protected:
    // The weather mode is set before the panel is built, so it opens with typed weather; then tab
    // 2 is shown.
    frmTestData &openTyped()
    {
        env.state.weathermode = 0;
        frmTestData &p = open();
        showTab(2);
        return p;
    }
};

TEST_F(WeatherTest, CorrectionShownForTypedWeather)
{
    // Worked rows: 77 typed with unit_temp 1 must become 25 °C, 68 must become 20, and 29.53 typed
    // with unit_pressure 1 must become 1000 mbar; the JIS row at 45 °C and the ISO row at 700 mbar
    // are the ones expected outside.
    const WeatherCase cases[] = {
        {"ISO 1585", 0, 0, "25", "60", "1000", 25, 1000, false},
        {"ISO 1585", 1, 0, "77", "60", "1000", 25, 1000, false},
        {"SAE J1349 (298 K)", 0, 1, "20", "40", "29.53", 20, 1000, false},
        {"SA3 J1349 (302.4 K)", 0, 0, "30", "80", "990", 30, 990, false},
        {"DIN 70020", 1, 0, "68", "50", "1013", 20, 1013, false},
        {"JIS D1001", 0, 0, "45", "50", "950", 45, 950, true},
        {"ISO 1585", 0, 0, "10", "50", "700", 10, 700, true},
        {"FIXED", 0, 0, "25", "60", "1000", 25, 1000, false},
        {"", 0, 0, "25", "60", "1000", 25, 1000, false},
    };
    frmTestData &p = openTyped();
    for (const WeatherCase &c : cases) {
        // Units change before each row and UpdateUnits applies them, so each box reads its typed
        // text in the row's units.
        app.cfg.unit_temp = static_cast<std::int16_t>(c.unitTemp);
        app.cfg.unit_pressure = static_cast<std::int16_t>(c.unitPressure);
        kv::common::UpdateUnits(app);
        // Picking the norm alone is not relied on; the panel's click handler runs after the index
        // change, as it would on an operator's choice.
        p.cmbCorrection->setCurrentIndex(p.cmbCorrection->findText(QString::fromUtf8(c.norm)));
        p.cmbCorrection_Click();
        // type() marks each box modified and fires editingFinished, so the panel reads the boxes
        // one at a time as the operator leaves each.
        type(p.txtTemp, QString::fromLatin1(c.temp));
        type(p.txtHumedad, QString::fromLatin1(c.humidity));
        type(p.txtPresion, QString::fromLatin1(c.pressure));
        EXPECT_NEAR(app.cfg.temperature, c.celsius, 0.01) << c.norm;
        EXPECT_NEAR(app.cfg.pressure, c.mbar, 0.05) << c.norm;
        std::int16_t outside = 0;
        float density = 0;
        // The factor and density are recomputed from the stored weather with the same norm, so the
        // test checks that the panel shows CorrectionFactor's own result, not fixed numbers.
        const double factor = kv::common::CorrectionFactor(
            app.cfg.temperature, app.cfg.pressure, app.cfg.humidity,
            QString::fromUtf8(c.norm), outside, density);
        EXPECT_EQ(outside != 0, c.outside) << c.norm << " " << c.temp;
        EXPECT_EQ(p.txtCorrFact->text(), (c.outside ? QStringLiteral("+") : QString()) +
                                             kv::common::FormatNum(factor, 3))
            << c.norm << " " << c.temp;
        EXPECT_EQ(p.txtAirDensity->text(), kv::common::FormatNum(density, 3));
        // The box is rewritten in display units with one decimal: a 25 °C row with unitTemp 1
        // expects FormatNum(25 * 1.8 + 32 = 77, 1).
        EXPECT_EQ(p.txtTemp->text(), kv::common::FormatNum(c.unitTemp ? c.celsius * 1.8 + 32
                                                                       : c.celsius, 1));
    }
    // The last row picks the empty norm, so the stored norm ends empty.
    EXPECT_EQ(app.cfg.correction_norm, QString());
}

TEST_F(WeatherTest, TheDefaultNormIsNotInTheListButStillComputes)
{
    // "ISO1585" without the space matches no combo entry, so the combo has no selection (index
    // -1). Yet the factor for 35 °C and 980 mbar must still differ from 1.000.
    app.cfg.correction_norm = QStringLiteral("ISO1585");
    app.cfg.temperature = 35;
    app.cfg.pressure = 980;
    app.cfg.humidity = 50;
    frmTestData &p = openTyped();
    EXPECT_EQ(p.cmbCorrection->currentIndex(), -1);
    EXPECT_NE(p.txtCorrFact->text(), QStringLiteral("1.000"));
}

TEST_F(WeatherTest, BoxesAreReadBackInDisplayUnitsOnlyWhenTyped)
{
    app.cfg.unit_temp = 1;
    kv::common::UpdateUnits(app);
    frmTestData &p = openTyped();
    // With the box showing Fahrenheit, 77 is read back as 25 °C once any change, here the test
    // name, makes the panel collect the boxes.
    p.txtTemp->setText(QStringLiteral("77"));
    p.txtTestName->setText(QStringLiteral("T1")); // any change collects the boxes
    EXPECT_NEAR(app.cfg.temperature, 25, 0.01);

    // Mode 1 takes the weather from live channels. A tick copies channels 79 to 81 into the boxes
    // unconverted, and the next collection must take 30 as Celsius, not as 30 °F.
    p.optWeather[1]->click();
    EXPECT_EQ(env.state.weathermode, 1);
    link.state.live.ch_value[79] = 30;
    link.state.live.ch_value[80] = 45;
    link.state.live.ch_value[81] = 990;
    p.tmrWeather_Timer();
    EXPECT_EQ(p.txtTemp->text(), QStringLiteral("30.0")) << "the channel's value as it comes";
    p.txtTestName->setText(QStringLiteral("T2"));
    EXPECT_NEAR(app.cfg.temperature, 30, 0.01) << "not read back as Fahrenheit";
    EXPECT_NEAR(app.cfg.pressure, 990, 0.01);
    EXPECT_NEAR(app.cfg.humidity, 45, 0.01);
}

TEST_F(WeatherTest, TheWeatherStationFillsTheBoxesAndIsReleasedForOtherSources)
{
    WeatherReading station{22.5f, 55, 1005, true, true};
    int closed = 0, polled = 0;
    // The hooks count polls and port closes. Mode 2 must show the port label, and one tick must
    // poll once and fill both the boxes and the config.
    env.hooks.WeatherRead = [&] { ++polled; };
    env.hooks.WeatherValues = [&] { return station; };
    env.hooks.WeatherPortCaption = [] { return QStringLiteral("COM 3"); };
    env.hooks.CerrarWeather = [&] { ++closed; };
    frmTestData &p = openTyped();
    p.optWeather[2]->click();
    EXPECT_TRUE(p.lblCOM->isVisibleTo(&p));
    p.tmrWeather_Timer();
    EXPECT_EQ(polled, 1) << "polled by the tick";
    EXPECT_EQ(p.txtTemp->text(), QStringLiteral("22.5"));
    EXPECT_EQ(p.lblCOM->text(), QStringLiteral("COM 3"));
    EXPECT_FLOAT_EQ(app.cfg.pressure, 1005);
    // The count is taken relative to `before`, so that only the close caused by returning to typed
    // weather is checked.
    const int before = closed;
    p.optWeather[0]->click();
    EXPECT_EQ(closed, before + 1);
    EXPECT_FALSE(p.lblCOM->isVisibleTo(&p));
}

TEST_F(WeatherTest, AStationThatDeliversNothingKeepsTheLastGoodWeather)
{
    // The text is set so that the "Not connected" caption can be compared.
    app.lang.lang_text[382] = QStringLiteral("Not connected");
    app.cfg.temperature = 25;
    app.cfg.humidity = 60;
    app.cfg.pressure = 1000;
    struct StationCase {
        const char *what;
        bool hooked;
        WeatherReading station;
    };
    const StationCase cases[] = {
        {"no station service", false, {}},
        {"no station", true, {}},
        {"port open, no line yet", true, {0, 0, 0, true, false}},
        {"line lost", true, {0, 0, 0, false, true}},
    };
    // Each row starts from empty hooks and a fresh panel. Three ticks with no usable reading must
    // leave the earlier 25, 60 and 1000 in the config and in the boxes, with the label visible and
    // showing "Not connected".
    for (const StationCase &c : cases) {
        env.hooks = {};
        if (c.hooked)
            env.hooks.WeatherValues = [&c] { return c.station; };
        frmTestData &p = openTyped();
        p.optWeather[2]->click();
        for (int tick = 0; tick < 3; ++tick)
            p.tmrWeather_Timer();
        EXPECT_FLOAT_EQ(app.cfg.temperature, 25) << c.what;
        EXPECT_FLOAT_EQ(app.cfg.humidity, 60) << c.what;
        EXPECT_FLOAT_EQ(app.cfg.pressure, 1000) << c.what;
        EXPECT_EQ(p.txtTemp->text(), QStringLiteral("25.0")) << c.what;
        EXPECT_EQ(p.txtPresion->text(), QStringLiteral("1000.0")) << c.what;
        EXPECT_EQ(p.lblCOM->text(), QStringLiteral("Not connected")) << c.what;
        EXPECT_TRUE(p.lblCOM->isVisibleTo(&p)) << c.what;
    }

    // Once it delivers, its values count; losing it keeps them.
    WeatherReading station{21.5f, 40, 990, true, true};
    env.hooks.WeatherValues = [&] { return station; };
    env.hooks.WeatherPortCaption = [] { return QStringLiteral("COM 3"); };
    frmTestData &p = openTyped();
    p.optWeather[2]->click();
    p.tmrWeather_Timer();
    EXPECT_FLOAT_EQ(app.cfg.temperature, 21.5f);
    EXPECT_EQ(p.lblCOM->text(), QStringLiteral("COM 3"));
    // The hook captures `station` by reference, so emptying it makes the next tick see no reading.
    // The last good values stay and only the caption changes.
    station = {};
    p.tmrWeather_Timer();
    EXPECT_FLOAT_EQ(app.cfg.temperature, 21.5f);
    EXPECT_FLOAT_EQ(app.cfg.pressure, 990);
    EXPECT_EQ(p.txtTemp->text(), QStringLiteral("21.5"));
    EXPECT_EQ(p.lblCOM->text(), QStringLiteral("Not connected"));
}

TEST_F(WeatherTest, GasAnalyserButtons)
{
    std::vector<int> commands;
    // A nonzero ega_com makes the analyser buttons visible. Start, stop and zero must send
    // commands 1, 0 and 2 in that order, and the start button's text toggles between "Start EGA"
    // and "Stop EGA".
    env.state.ega_com = 2;
    env.hooks.EgaCommand = [&](int c) { commands.push_back(c); };
    env.hooks.EgaStatus = [] { return QStringLiteral("  warming up  "); };
    frmTestData &p = openTyped();
    EXPECT_TRUE(p.cmdStartStopEGA->isVisibleTo(&p));
    p.cmdStartStopEGA->click();
    EXPECT_EQ(p.cmdStartStopEGA->text(), QStringLiteral("Stop EGA"));
    p.cmdStartStopEGA->click();
    EXPECT_EQ(p.cmdStartStopEGA->text(), QStringLiteral("Start EGA"));
    p.cmdZeroEGA->click();
    EXPECT_EQ(commands, (std::vector<int>{1, 0, 2}));
    p.tmrWeather_Timer();
    // The status is shown trimmed of surrounding spaces.
    EXPECT_EQ(p.lblEGAStatus->text(), QStringLiteral("warming up"));
    // With link_state 0 the tick must not ask for the status, so the label keeps the earlier text.
    link.state.link.link_state = 0;
    env.hooks.EgaStatus = [] { return QStringLiteral("other"); };
    p.tmrWeather_Timer();
    EXPECT_EQ(p.lblEGAStatus->text(), QStringLiteral("warming up")) << "link down: not asked";
}

} // namespace
} // namespace kv::setup::test
