// The weather station window and the external sources window, driven as the
// operator drives them: the port lists, the search, the corrections, the
// port choices and the status lamps and texts.
#include "AuxFixture.h"

#include "WeatherStationEmulator.h"
#include "WindowShot.h"

#include "mainapp/auxsources/frmCOMMs.h"
#include "mainapp/auxsources/frmWeatherStation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QPointer>

namespace kv::auxsources::test
{
namespace
{

// A window closed by the operator is gone once its deferred deletion ran.
template <typename W> bool gone(const QPointer<W> &window)
{
    // A QPointer turns null only once its object is destroyed, so the posted deletions are run
    // here before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return window.isNull();
}

QColor back(QWidget *w)
{
    // Lamps and value fields show their state as the Window colour of their palette, which is what
    // the tests compare.
    return w->palette().color(QPalette::Window);
}

void choose(QComboBox *combo, const QString &text)
{
    // An ASSERT here only leaves this helper: a missing entry fails the test but does not stop it.
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt sends only for the operator's choice;
    // emitting it by hand runs the window's handler as a real pick would.
    emit combo->activated(index);
}

class WeatherWindowTest : public AuxTest
{
protected:
    // The ports mapped in these tests are /dev/pts paths; the test that wants an empty list
    // replaces this filter.
    WeatherWindowTest() { weather.ws_com_filter = QStringLiteral("\\pts"); }
    // If the operator closed the window and its deletion ran, data() is null and the delete does
    // nothing, so no window is freed twice.
    ~WeatherWindowTest() override { delete window.data(); }
    // Each call builds a new window into the same pointer; a test that opens twice deletes the
    // first window before that.
    frmWeatherStation &open()
    {
        window = new frmWeatherStation(app, weather);
        window->show();
        return *window;
    }
    // Ticks until the search ends (at most `ticks`).
    void searchTicks(int ticks)
    {
        // The loop ends as soon as the search stops, so a generous count such as 40 costs nothing
        // once the search is over.
        for (int i = 0; i < ticks && window->searching; ++i)
            window->tmrBuscar_Timer();
    }
    bool closed() { return gone(window); }
    QPointer<frmWeatherStation> window;
};

TEST_F(WeatherWindowTest, SearchWithOnlyOffStopsAtOnce)
{
    // No mapped ports and a filter no port matches: the search has nothing to try.
    kv::test::ScopedEnv none("KORVALINT_PORTS", "");
    weather.ws_com_filter = QStringLiteral("\\no-such-driver");
    frmWeatherStation &w = open();
    QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
    // The search has already ended within the click, yet the label keeps its starting text and
    // stays shown.
    EXPECT_FALSE(w.searching);
    EXPECT_EQ(w.lblSearching->text(), QStringLiteral("Searching..."));
    EXPECT_TRUE(w.lblSearching->isVisible());
}

TEST_F(WeatherWindowTest, SearchFindsTheStationOnTheSecondPort)
{
    kv::test::WeatherStationEmulator station;
    // Port 941 points at a device that does not exist, so the search must give up on it and move
    // on to the emulator on 942.
    kv::test::ScopedEnv ports("KORVALINT_PORTS",
                              "941=/dev/pts/none-941,942=" + station.devicePath());
    frmWeatherStation &w = open();
    ASSERT_GE(w.cmbCOM->findText(QStringLiteral("COM942"), Qt::MatchStartsWith), 0);
    QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
    ASSERT_TRUE(w.searching);
    EXPECT_TRUE(w.lblSearching->text().startsWith(QStringLiteral("Searching...COM941")));
    // Seven ticks on the first port, then the second opens.
    searchTicks(7);
    ASSERT_TRUE(w.searching);
    // Seven ticks with no answer move the search on: the reader is now set to the second port.
    EXPECT_EQ(weather.weather_com, 942);
    station.sendLine();
    // One line from the station, then one tick, ends the search.
    searchTicks(1);
    EXPECT_FALSE(w.searching);
    EXPECT_EQ(w.lblSearching->text(), QStringLiteral("Found at 942"));
    EXPECT_TRUE(w.lblSearching->font().bold());
    EXPECT_EQ(w.txtTemp->text(), QStringLiteral("20.0"));
    // The found station's value field turns light green and the search button green.
    EXPECT_EQ(back(w.txtTemp), QColor(0xC0, 0xFF, 0xC0));
    EXPECT_EQ(back(w.cmdSearch), QColor(0x00, 0xFF, 0x00));
    kv::test::SaveShot(w, QStringLiteral("auxsources-frmWeatherStation"));
}

TEST_F(WeatherWindowTest, ASearchAfterAnIdleSpellGivesTheFirstPortItsFullTicks)
{
    kv::test::ScopedEnv ports("KORVALINT_PORTS", "951=/dev/pts/none-951,952=/dev/pts/none-952");
    frmWeatherStation &w = open();
    // Twenty idle ticks before the click do not count against the first port: it still gets six
    // ticks, and the seventh moves on, as in the test above.
    for (int i = 0; i < 20; ++i)
        w.tmrBuscar_Timer();
    QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
    ASSERT_TRUE(w.searching);
    searchTicks(6);
    EXPECT_TRUE(w.lblSearching->text().startsWith(QStringLiteral("Searching...COM951")))
        << w.lblSearching->text().toStdString();
    searchTicks(1);
    EXPECT_TRUE(w.lblSearching->text().startsWith(QStringLiteral("Searching...COM952")))
        << w.lblSearching->text().toStdString();
}

TEST_F(WeatherWindowTest, SearchEndsOnTheSimulationWhenNoStationAnswers)
{
    kv::test::ScopedEnv ports("KORVALINT_PORTS", "943=/dev/pts/none-943");
    // The simulation is offered, so a search where no port answers ends on it (port 1000) instead
    // of failing.
    weather.ws_show_simulation = 1;
    frmWeatherStation &w = open();
    QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
    searchTicks(40);
    EXPECT_FALSE(w.searching);
    EXPECT_EQ(w.lblSearching->text(), QStringLiteral("Found at 1000"));
    EXPECT_EQ(weather.weather_com, 1000);
    EXPECT_EQ(weather.weathermode, 2);
    // The result hides after a few seconds; the counter stops there.
    for (int i = 0; i < 100; ++i)
        w.tmrBuscar_Timer();
    EXPECT_FALSE(w.lblSearching->isVisible());
    // A hundred ticks go far beyond the hiding point, so a counter that kept counting would show
    // here.
    EXPECT_EQ(w.search_ticks, 13);
}

TEST_F(WeatherWindowTest, NoStationFoundLeavesTheStationOff)
{
    kv::test::ScopedEnv ports("KORVALINT_PORTS", "944=/dev/pts/none-944");
    frmWeatherStation &w = open();
    QTest::mouseClick(w.cmdSearch, Qt::LeftButton);
    searchTicks(40);
    EXPECT_EQ(w.lblSearching->text(), QStringLiteral("Not Found..."));
    // With the simulation not offered, a failed search leaves the list on "(OFF)", the port at 0
    // and the value field red and empty.
    EXPECT_EQ(w.cmbCOM->currentText(), QStringLiteral("(OFF)"));
    EXPECT_EQ(weather.weather_com, 0);
    EXPECT_EQ(back(w.txtTemp), QColor(0xFF, 0x00, 0x00));
    EXPECT_TRUE(w.txtTemp->text().isEmpty());
}

TEST_F(WeatherWindowTest, CorrectionsStoreAsTypedAndAutoSwitchesAtOnce)
{
    frmWeatherStation &w = open();
    w.txtTempComp->clear();
    // Each keystroke is stored at once; the comma is not taken as a decimal sign, so "1,5" leaves
    // 1.
    QTest::keyClicks(w.txtTempComp, QStringLiteral("1,5"));
    EXPECT_FLOAT_EQ(weather.ws_corr_temp, 1.0f);
    // A text set by code is stored too, not only typed keys.
    w.txtPresionComp->setText(QStringLiteral("-2.5"));
    EXPECT_FLOAT_EQ(weather.ws_corr_pres, -2.5f);
    const bool before = weather.ws_retry;
    QTest::mouseClick(w.chkAuto, Qt::LeftButton);
    // The check box changes the setting at once, before OK is pressed.
    EXPECT_NE(weather.ws_retry, before);
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    // OK closes the window, and its deletion then runs.
    EXPECT_TRUE(closed());
}

TEST_F(WeatherWindowTest, OpeningKeepsAConnectedStationWithoutAutoReconnect)
{
    kv::test::WeatherStationEmulator station;
    kv::test::ScopedEnv ports("KORVALINT_PORTS", "945=" + station.devicePath());
    // The station is connected and re-connection switched off before the window exists; opening
    // the window must leave both as they are.
    ASSERT_TRUE(weather.AbrirWeather(945));
    weather.ws_retry = false;
    frmWeatherStation &w = open();
    EXPECT_EQ(weather.weather_com, 945);
    EXPECT_TRUE(weather.ws_connected);
    station.sendLine();
    w.tmrBuscar_Timer();
    // One window tick reads the line the station sent and shows its humidity.
    EXPECT_EQ(w.txtHumedad->text(), QStringLiteral("50.0"));
    EXPECT_EQ(app.settings.GetSettingEx(kv::common::kAppSettings, QStringLiteral("weather"),
                                        QStringLiteral("weather_com"), {}),
              QStringLiteral("945"));
}

// The list shows the port in use: opening the window never switches a
// simulated station off, whether or not new simulations are offered.
TEST_F(WeatherWindowTest, OpeningKeepsTheSimulatedStation)
{
    for (const std::int16_t offered : {0, 1}) {
        weather.ws_show_simulation = offered;
        ASSERT_TRUE(weather.AbrirWeather(kWeatherSimulation));
        frmWeatherStation &w = open();
        EXPECT_EQ(w.cmbCOM->currentText(), QStringLiteral("(simulation)")) << offered;
        EXPECT_EQ(weather.weather_com, kWeatherSimulation) << offered;
        EXPECT_TRUE(weather.ws_connected) << offered;
        // The window is deleted inside the loop, so the second pass opens a fresh one on the same
        // pointer.
        delete window.data();
    }
}

class CommsWindowTest : public AuxTest
{
protected:
    // As in the weather window fixture, a window the operator closed leaves a null pointer and
    // nothing is freed twice.
    ~CommsWindowTest() override { delete window.data(); }
    frmCOMMs &open()
    {
        window = new frmCOMMs(app, aux);
        window->show();
        return *window;
    }
    bool closed() { return gone(window); }
    QPointer<frmCOMMs> window;
};

TEST_F(CommsWindowTest, LampColours)
{
    struct Case {
        std::int16_t status, port;
        std::uint32_t colour;
    } const cases[] = {{1, 0, 0},        {0, 3, 255},         {1, 3, 0x00FF00},
                       {2, 3, 0x80FFFF}, {2, 1000, 0x80FFFF}, {7, 3, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(LampColour(c.status, c.port), c.colour) << c.status << " " << c.port;
}

// An instrument left on the simulation shows it, as the weather and OBD-II
// windows do, though the simulation is not offered; the others are not
// offered it.
TEST_F(CommsWindowTest, FillingNeverOpensAndAStoredSimulationShowsWithoutTheFlag)
{
    // Both instruments are stored on the simulation while the simulation is not offered.
    aux.ega_com = 1000;
    aux.pws_com = 1000;
    frmCOMMs &w = open();
    EXPECT_EQ(stored("COMMS", "enable_simul"), QStringLiteral("0"));
    for (QComboBox *combo : {w.cmbEGA, w.cmbPWS}) {
        SCOPED_TRACE(combo->objectName().toStdString());
        EXPECT_EQ(combo->currentText(), QStringLiteral("(simulation)"));
    }
    // The IR list has no simulation entry to show, so it falls back to "(OFF)".
    EXPECT_EQ(w.cmbIR[0]->findText(QStringLiteral("(simulation)")), -1);
    EXPECT_EQ(w.cmbIR[0]->currentText(), QStringLiteral("(OFF)"));
    EXPECT_EQ(aux.ega_com, 1000);
    // Refreshing the lists keeps the stored choice and opens no connection.
    QTest::mouseClick(w.cmdUpdate, Qt::LeftButton);
    EXPECT_EQ(w.cmbEGA->currentText(), QStringLiteral("(simulation)"));
    EXPECT_EQ(aux.ega_com, 1000);
    EXPECT_EQ(library.COMM_Is_Connected(kConnGasAnalyser), 0);
    EXPECT_FALSE(w.cmbEXT->isVisible());
    kv::test::SaveShot(w, "comms-simulation-in-use");
}

TEST_F(CommsWindowTest, ChoicesApplyAtOnceAndTheStatusShowsTheReadings)
{
    // Any serial device will do: the IR port only needs to open, and no instrument answers on it.
    kv::test::WeatherStationEmulator device; // any serial device: no instrument protocol
    kv::test::ScopedEnv ports("KORVALINT_PORTS", "946=" + device.devicePath());
    // Offering the simulation puts the "(simulation)" entry into each list.
    store("COMMS", "enable_simul", QStringLiteral("1"));
    frmCOMMs &w = open();
    choose(w.cmbEGA, QStringLiteral("(simulation)"));
    choose(w.cmbIR[0], QStringLiteral("(simulation)"));
    choose(w.cmbPWS, QStringLiteral("(simulation)"));
    const int real = w.cmbIR[1]->findText(QStringLiteral("COM946"), Qt::MatchStartsWith);
    ASSERT_GE(real, 0);
    choose(w.cmbIR[1], w.cmbIR[1]->itemText(real));
    // Each choice is stored as soon as it is made, with no OK needed.
    EXPECT_EQ(stored("COMMS", "EGA_com"), QStringLiteral("1000"));
    EXPECT_EQ(stored("COMMS", "IR_com1"), QStringLiteral("946"));
    EXPECT_EQ(available(200), 2);
    EXPECT_EQ(back(w.shpEGA), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(back(w.shpIR[1]), QColor(0xFF, 0xFF, 0x80));

    // One status tick fills the labels: the simulated instruments give readings, the real port
    // with nothing on it says "(no data)", and an unused IR slot stays empty.
    w.trmStatus_Timer();
    EXPECT_EQ(w.lblEGA->text(), QStringLiteral("CO: 0.512,  Lambda: 1.0"));
    EXPECT_EQ(w.lblIR[0]->text(), QStringLiteral("85.5 \u00BAC"));
    EXPECT_EQ(w.lblIR[1]->text(), QStringLiteral("(no data)"));
    EXPECT_TRUE(w.lblIR[2]->text().isEmpty());
    EXPECT_EQ(w.lblPWS->text(), QStringLiteral("Vin: 230.4, Current: 12.35"));
    kv::test::SaveShot(w, QStringLiteral("auxsources-frmCOMMs"));

    // "(OFF)": connection 3 opened with port 0, the lamp black.
    choose(w.cmbEGA, QStringLiteral("(OFF)"));
    EXPECT_EQ(stored("COMMS", "EGA_com"), QStringLiteral("0"));
    EXPECT_EQ(back(w.shpEGA), QColor(0, 0, 0));
    EXPECT_EQ(library.COMM_Is_Connected(kConnGasAnalyser), 0);

    int refills = 0;
    // The channel list refill is replaced by a counter: after Return and then OK, it must have run
    // exactly once.
    w.LoadChannelListCtrl = [&refills] { ++refills; };
    QTest::keyClick(&w, Qt::Key_Return);
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(available(200), 0);
    EXPECT_EQ(available(208), 2);
}

TEST_F(CommsWindowTest, EscapeCloses)
{
    frmCOMMs &w = open();
    QTest::keyClick(&w, Qt::Key_Escape);
    // Escape closes the window and leads to its deletion, like OK in the weather window.
    EXPECT_TRUE(closed());
}

} // namespace
} // namespace kv::auxsources::test
