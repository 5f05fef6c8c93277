// The external instruments with auxlink38 loaded as the program loads it:
// ports from the settings, channels marked available, added to new tests
// and recorded at sample rows; and a missing library.
#include "AuxFixture.h"

#include <QStringList>

namespace kv::auxsources::test
{
namespace
{

class AuxLinkTest : public AuxTest
{
protected:
    // Writes the five port keys and then has the instruments open from them; the tests use 1000 as
    // the simulation's port.
    void ports(const QString &ega, const QString &ir0, const QString &ir1, const QString &ir2,
               const QString &pws)
    {
        store("COMMS", "EGA_com", ega);
        store("COMMS", "IR_com0", ir0);
        store("COMMS", "IR_com1", ir1);
        store("COMMS", "IR_com2", ir2);
        store("COMMS", "PWS_com", pws);
        aux.AbrirAuxiliares();
    }
    // The test must exist and hold the instrument channels before a row can be recorded.
    void recordAt(int row)
    {
        newTest();
        aux.AddAuxChannels(channels);
        aux.LeerValoresAux(row, live);
    }
};

// A missing key and a negative one, here -3, both become port 0, and all five keys are written
// back as "0".
TEST_F(AuxLinkTest, MissingOrNegativePortsAreNoneAndWrittenBack)
{
    store("COMMS", "PWS_com", QStringLiteral("-3"));
    aux.AbrirAuxiliares();
    EXPECT_EQ(aux.ega_com, 0);
    EXPECT_EQ(aux.pws_com, 0);
    for (const char *key : {"EGA_com", "IR_com0", "IR_com1", "IR_com2", "PWS_com"})
        EXPECT_EQ(stored("COMMS", key), QStringLiteral("0")) << key;
    EXPECT_FALSE(library.failed());
}

// Sensors 0 and 2 have ports and are marked available (2) and recorded; sensor 1 has none, so it
// records 0 and its raw live value is -1.
TEST_F(AuxLinkTest, EachInfraredSensorIsRecordedOnlyWithItsOwnPort)
{
    ports("0", "1000", "0", "1000", "0");
    EXPECT_EQ(available(208), 2);
    EXPECT_EQ(available(209), 0);
    EXPECT_EQ(available(210), 2);
    recordAt(70);
    for (const int code : {208, 209, 210})
        ASSERT_TRUE(hasChannel(code)) << code;
    EXPECT_FLOAT_EQ(sample(208, 70), 85.5f);
    EXPECT_FLOAT_EQ(sample(209, 70), 0.0f);
    EXPECT_FLOAT_EQ(sample(210, 70), 101.5f);
    EXPECT_EQ(live.ch_raw[209], -1);
}

// Only sensor 1 has a port: it is marked available, yet no infrared channel is added because
// sensor 0's port is 0.
TEST_F(AuxLinkTest, TheFirstSensorsPortDecidesTheInfraredGroup)
{
    ports("0", "0", "1000", "0", "0");
    EXPECT_EQ(available(209), 2);
    recordAt(70);
    EXPECT_FALSE(hasChannel(208));
    EXPECT_FALSE(hasChannel(209));
    EXPECT_EQ(live.ch_raw[209], -1);
}

// Codes 192 to 196 are all marked and recorded; the fourth reads 0 while its raw value is still 1.
TEST_F(AuxLinkTest, PowerSupplyMarksAndRecordsItsFiveCodes)
{
    ports("0", "0", "0", "0", "1000");
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(available(192 + n), 2) << n;
    recordAt(80);
    const float expected[] = {48.2f, 12.35f, 230.4f, 0, 41.0f};
    for (int n = 0; n < 5; ++n) {
        EXPECT_FLOAT_EQ(sample(192 + n, 80), expected[n]) << n;
        EXPECT_FLOAT_EQ(live.ch_value[192 + n], expected[n]) << n;
        EXPECT_EQ(live.ch_raw[192 + n], 1);
    }
}

// After a row is recorded, the gas analyser's connection reports the status Stopped.
TEST_F(AuxLinkTest, TheGasAnalyserOnTheSimulationRecordsItsFiveChannels)
{
    ports("1000", "0", "0", "0", "0");
    EXPECT_EQ(library.COMM_Is_Connected(kConnGasAnalyser), 1);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(available(200 + n), 2);
    recordAt(90);
    EXPECT_FLOAT_EQ(sample(200, 90), 0.512f);
    EXPECT_FLOAT_EQ(sample(204, 90), 1.021f);
    EXPECT_EQ(library.COMM_Get_Status(kConnGasAnalyser), QStringLiteral("Stopped"));
}

// Row -1 updates only the live values; every one of the 400 sample rows stays 0.
TEST_F(AuxLinkTest, TheAlarmPassChangesOnlyTheLiveValues)
{
    ports("1000", "0", "0", "0", "0");
    newTest();
    aux.AddAuxChannels(channels);
    aux.LeerValoresAux(-1, live);
    EXPECT_FLOAT_EQ(live.ch_value[200], 0.512f);
    for (int row = 0; row < kSamples; ++row)
        ASSERT_FLOAT_EQ(sample(200, row), 0.0f) << row;
}

// Codes set available by hand are cleared by the refresh, while 200 stays marked because the gas
// analyser has a port.
TEST_F(AuxLinkTest, TheRefreshClearsEveryHostCodeAndMarksTheSetPortsAgain)
{
    ports("1000", "0", "0", "0", "0");
    for (const int code : {195, 209, 212})
        chart.setGch(chart.FindGch(std::int16_t(code)), kv::chart::chavailable, 2);
    aux.ActualizaCanalesAux();
    EXPECT_EQ(available(195), 0);
    EXPECT_EQ(available(209), 0);
    EXPECT_EQ(available(212), 0);
    EXPECT_EQ(available(200), 2);

    // A chosen station port marks the station's codes.
    weather.weather_com = 1000;
    aux.ActualizaCanalesAux();
    for (const int code : {212, 213, 214})
        EXPECT_EQ(available(code), 2) << code;
    EXPECT_EQ(available(209), 0);
}

// Saving writes the ports to the settings and passes the gas analyser's port to the set-up panel.
TEST_F(AuxLinkTest, SavedPortsStayInTheUserSettingsOnly)
{
    aux.ega_com = 3;
    aux.ir_com = {4, 0, 6};
    aux.pws_com = 1000;
    aux.SaveAuxSettings();
    EXPECT_EQ(stored("COMMS", "EGA_com"), QStringLiteral("3"));
    EXPECT_EQ(stored("COMMS", "IR_com2"), QStringLiteral("6"));
    EXPECT_EQ(stored("COMMS", "PWS_com"), QStringLiteral("1000"));
    // The set-up panel shows the gas analyser's buttons by the same port.
    EXPECT_EQ(panel.ega_com, 3);
}

// The library is sought in the config directory, where it is absent: opening, recording and
// closing yield a single failure report, 0, an empty status and an unrecorded sample.
TEST_F(AuxLinkTest, AMissingLibraryIsReportedOnceAndGivesNeutralAnswers)
{
    AuxLinkLibrary missing({home.configDir().c_str()});
    QStringList reports;
    missing.reportFailure = [&reports](const QString &text) { reports << text; };
    AuxLink without(app, missing, weather, panel);
    ports("1000", "1000", "0", "0", "1000");
    without.AbrirAuxiliares();
    newTest();
    without.AddAuxChannels(channels);
    without.LeerValoresAux(50, live);
    EXPECT_EQ(missing.COMM_Is_Connected(3), 0);
    EXPECT_EQ(missing.COMM_Get_Status(3), QString());
    without.CerrarAuxiliares();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().contains(QStringLiteral("auxlink38")));
    EXPECT_FLOAT_EQ(sample(200, 50), 0.0f);
}

} // namespace
} // namespace kv::auxsources::test
