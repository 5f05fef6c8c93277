// The OBD-II link in a loaded program: the library bound beside the program,
// an emulated ELM327 adapter on a pseudo-terminal or loopback TCP, and the
// library's own simulation on port 1000.
#include "ObdProgramTest.h"

#include "ElmEmulator.h"
#include "ScopedEnv.h"
#include "WaitUntil.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/mainwindow/StatusPanels.h"
#include "mainapp/run/RunControl.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>

#include <future>

namespace
{

using kv::chart::chname;
using kv::test::ElmEmulator;
using kv::test::ScopedEnv;

// The COM number KORVALINT_PORTS binds to the emulator's pseudo-terminal; the Tcp case stores port
// 1001 instead.
constexpr int kObdCom = 7;
// Upper bound given to waitUntil for every wait on the library here.
constexpr int kReadyMs = 5000;

class ObdLink : public kv::auxsources::test::ObdProgramTest
{
protected:
    kv::chart::KVView38 &chart() { return *app().chart; }
    // True once obd().ready() holds within kReadyMs; false on timeout, which the callers assert.
    bool waitReady()
    {
        return kv::test::waitUntil([this] { return obd().ready(); }, kReadyMs);
    }
    // The run timer's tick, as the operator's program runs it.
    void tick() { program.linkMachine.tmrRun_Timer(); }
    // A new test as the start of a run makes it.
    void newTest()
    {
        // The new test is selected before AddAuxChannels() adds the OBD channels, so FindCh
        // afterwards looks in that test.
        chart().AddTest(100);
        chart().setTestsel(0);
        program.run->hooks.AddAuxChannels();
    }
    // The adapter announces and answers three PIDs; 0x0D is only polled after the slot change in
    // the parameterised test.
    void emulate(ElmEmulator &elm)
    {
        elm.setBitmap(0, 0x08180000u); // PIDs 0x05, 0x0C, 0x0D
        elm.setPid(0x0C, "1AF8");      // 1726 rpm
        elm.setPid(0x05, "7B");        // 83 degrees
        elm.setPid(0x0D, "32");        // 50 km/h
    }
};

// One adapter case: the emulator's link and the value stored as the OBD-II COM port.
struct LinkCase {
    ElmEmulator::Link link;
    int port;
};

class ObdLinkOver : public ObdLink, public ::testing::WithParamInterface<LinkCase>
{
};

TEST_P(ObdLinkOver, OpensNamesTheChannelsFillsThemAndClosesAtShutDown)
{
    ElmEmulator elm(GetParam().link);
    emulate(elm);
    const ScopedEnv ports("KORVALINT_PORTS", std::to_string(kObdCom) + "=" + elm.devicePath());
    // Both variables are set in either case; the stored port decides which the program uses, 1001
    // giving the "(WIFI)" menu text.
    const ScopedEnv wifi("KORVALINT_OBD_WIFI", "127.0.0.1:" + std::to_string(elm.tcpPort()));
    const int port = GetParam().port;
    store("OBDII", "COM", QString::number(port));
    // Slot 0 polls 12 and slot 1 polls 5; the 0 in slot 2 ends the list, so only codes 144 and 145
    // get channels.
    store("OBDII", "query0", "12");
    store("OBDII", "query1", "5");
    store("OBDII", "query2", "0");
    w().Form_Load({});
    // On timeout the message shows the library's state.
    ASSERT_TRUE(waitReady()) << program.obdBridge.Get_State();
    tick();
    EXPECT_TRUE(obd().st.obd_active);
    EXPECT_EQ(w().menus.mnOBDII->text(),
              port == 1001 ? "OBDII: (WIFI)" : QStringLiteral("OBDII: COM%1").arg(port));
    EXPECT_TRUE(w().menus.mnOBDII->isEnabled());
    EXPECT_FALSE(w().estado->panel("OBDII")->pixmap().isNull());
    // ATZ, the ELM327 reset, must be the first request the adapter received.
    EXPECT_EQ(elm.requests().at(0), "ATZ");

    newTest();
    const std::int16_t rpm = chart().FindCh(144), temp = chart().FindCh(145);
    ASSERT_GE(rpm, 0);
    ASSERT_GE(temp, 0);
    EXPECT_LT(chart().FindCh(146), 0); // the list stops at the first 0
    EXPECT_EQ(chart().Info(rpm, chname).toString(), "OBD Engine RPM");
    EXPECT_EQ(chart().Info(temp, chname).toString(), QStringLiteral("OBD Engine Temp. \u00baC"));
    EXPECT_EQ(chart().Info(rpm, kv::chart::chdecs).toInt(), 1);

    // Slots keep their last value until the adapter answers anew.
    ASSERT_TRUE(kv::test::waitUntil(
        [&] {
            return program.obdBridge.Get_PID_Value(0) == 1726.0f &&
                   program.obdBridge.Get_PID_Value(1) == 83.0f;
        },
        kReadyMs));
    // Copies the slot values into row 5 of the selected test and into the live values; ch_raw[144]
    // becomes 1, whereas before the ready state it stays -1.
    program.link.hooks.LeerValoresAux(5);
    EXPECT_FLOAT_EQ(chart().DataMatrix(5, rpm), 1726.0f);
    EXPECT_FLOAT_EQ(chart().DataMatrix(5, temp), 83.0f);
    EXPECT_FLOAT_EQ(program.link.state.live.ch_value[144], 1726.0f);
    EXPECT_EQ(program.link.state.live.ch_raw[144], 1);

    // Slot 0 now polls the road speed: its value is no engine speed.
    program.obdBridge.Set_PID_Query(0, 0x0D);
    ASSERT_TRUE(
        kv::test::waitUntil([&] { return program.obdBridge.Get_PID_Value(0) == 50.0f; }, kReadyMs));
    program.link.hooks.LeerValoresAux(6);
    // Row 6 gets 0 on the engine-speed channel since its slot now carries another PID, while the
    // temperature slot keeps 83.
    EXPECT_EQ(chart().DataMatrix(6, rpm), 0.0f);
    EXPECT_FLOAT_EQ(chart().DataMatrix(6, temp), 83.0f);

    // QueryUnload() closes the link at shut-down; flush() lets the worker finish, so the state and
    // the log are final when checked.
    w().QueryUnload();
    obd().flush();
    EXPECT_EQ(program.obdBridge.Get_State(), 0);
    QFile log(QString::fromStdString(home.stateDir()) + "/OBDII.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().endsWith("CLOSE COMM\n"));
}

// Two cases; the name generator gives the suffixes "Pty" and "Tcp".
INSTANTIATE_TEST_SUITE_P(Adapters, ObdLinkOver,
                         ::testing::Values(LinkCase{ElmEmulator::Link::Pty, kObdCom},
                                           LinkCase{ElmEmulator::Link::Tcp, 1001}),
                         [](const auto &info) {
                             return info.param.link == ElmEmulator::Link::Pty ? "Pty" : "Tcp";
                         });

TEST_F(ObdLink, FirstStartPollsTheThreeDefaultPidsOnNoPort)
{
    // No OBDII settings are stored, so the defaults apply: slots 5, 12 and 128, and no port.
    w().Form_Load({});
    obd().flush();
    EXPECT_EQ(program.obdBridge.Get_PID_Query(0), 5);
    EXPECT_EQ(program.obdBridge.Get_PID_Query(1), 12);
    EXPECT_EQ(program.obdBridge.Get_PID_Query(2), 128);
    EXPECT_EQ(w().menus.mnOBDII->text(), "OBDII: OFF");
    EXPECT_FALSE(obd().st.obd_active);
    newTest();
    EXPECT_LT(chart().FindCh(144), 0);

    // The filter and the baud rate travel with the other settings.
    obd().st.obd_com_filter = "\\Pro";
    obd().st.obd_com_baud = "115K";
    // Saves the two edited fields with the rest; interpolation is expected as "1" although this
    // test never sets it.
    app().hooks.SaveOBDSettings();
    const auto setting = [this](const char *key) {
        return app().settings.GetSettingEx(kv::common::kAppSettings, "OBDII", key, {});
    };
    EXPECT_EQ(setting("com_filter"), "\\Pro");
    EXPECT_EQ(setting("com_baud"), "115K");
    EXPECT_EQ(setting("interpolation"), "1");
}

TEST_F(ObdLink, NoChannelsAreAddedOrFilledBeforeTheReadyState)
{
    // Port 1000 is the library's own simulation.
    store("OBDII", "COM", "1000");
    store("OBDII", "query0", "12");
    store("OBDII", "query1", "0");
    w().Form_Load({});
    // Just opened, and while the simulation works towards its ready state.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        // State 12 is not reached yet, so the checks run before readiness; ch_raw[144] stays -1
        // since nothing was filled.
        ASSERT_NE(program.obdBridge.Get_State(), 12);
        EXPECT_FALSE(obd().st.obd_active);
        newTest();
        EXPECT_LT(chart().FindCh(144), 0);
        program.link.hooks.LeerValoresAux(3);
        EXPECT_EQ(program.link.state.live.ch_raw[144], -1);
        obd().flush();
        tick();
    }
    EXPECT_EQ(w().menus.mnOBDII->text(), "OBDII"); // port 1000 leaves it

    // Once ready, one tick marks the link active and the next new test gets channel 144, filled
    // with a positive value.
    ASSERT_TRUE(waitReady());
    tick();
    EXPECT_TRUE(obd().st.obd_active);
    newTest();
    EXPECT_GE(chart().FindCh(144), 0);
    ASSERT_TRUE(
        kv::test::waitUntil([&] { return program.obdBridge.Get_PID_Value(0) > 0; }, kReadyMs));
    program.link.hooks.LeerValoresAux(3);
    EXPECT_GT(chart().DataMatrix(3, chart().FindCh(144)), 0.0f);
}

TEST_F(ObdLink, OpeningWaitsForNothingOnTheCallersThread)
{
    w().Form_Load({});
    obd().flush();
    // The worker is kept busy: opening returns at once all the same.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The posted task blocks the worker until set_value(); AbrirOBD must still return with state 0
    // and the port already stored.
    obd().worker().post([released] { released.wait(); });
    std::int16_t port = 1000;
    std::int32_t baud = 38400;
    obd().AbrirOBD(port, baud);
    EXPECT_EQ(program.obdBridge.Get_State(), 0);
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "OBDII", "COM", {}), "1000");
    release.set_value();
    // Released, the worker runs the open, and the state must leave 0 within 2000.
    EXPECT_TRUE(kv::test::waitUntil([&] { return program.obdBridge.Get_State() != 0; }, 2000));
}

TEST_F(ObdLink, AMissingLibraryIsReportedOnceAndLeavesObdOff)
{
    // A folder without the library, so binding it fails.
    program.obdBridge.setFolders({QString::fromStdString(home.root()) + "/nowhere"});
    store("OBDII", "COM", "1000");
    w().Form_Load({});
    // Two ticks and the ratio tool all ask for the binding, yet `asked` must hold one message
    // naming obdbridge38.
    tick();
    tick();
    ASSERT_EQ(asked.size(), 1) << asked.join("\n").toStdString();
    EXPECT_TRUE(asked[0].contains("obdbridge38"));
    EXPECT_FALSE(obd().st.obd_active);
    newTest();
    EXPECT_LT(chart().FindCh(144), 0);
    program.link.hooks.LeerValoresAux(3);
    w().menus.mnRatio->trigger(); // the ratio tool asks the same binding
    EXPECT_EQ(asked.size(), 1);
    // Closes the ratio window the menu entry opened, so it does not stay among the top-level
    // widgets.
    for (QWidget *tool : QApplication::topLevelWidgets())
        if (tool->objectName() == "frmRatio")
            tool->close();
}

} // namespace
