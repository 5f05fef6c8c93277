// A run recorded against the simulated bench while the OBD-II library runs
// its own simulation on port 1000: the new test holds the OBD channels with
// the values of its sample rows, and they come back from its file.
#include "ObdProgramTest.h"

#include "mainapp/run/tests/BenchRun.h"

#include "mainapp/channels/ChannelKey.h"

#include "ElmEmulator.h"
#include "ScopedEnv.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include "mainapp/auxsources/frmOBDII.h"
#include "mainapp/channels/frmAddChannel.h"
#include "mainapp/mainwindow/StatusPanels.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace
{

using kv::chart::KVView38;

class ObdBenchRun : public kv::run::test::BenchRun
{
protected:
    ~ObdBenchRun() override { kv::auxsources::test::ReleaseObd(program); }
    // The bench of model 4 on the pinned set-up; tests are saved by hand
    // into the returned folder.
    QString beginSavingByHand()
    {
        const QString folder = QString::fromStdString(home.root()) + "/";
        store("main", "path", folder);
        store("main", "autosave", "0");
        kv::benchsim::Config config;
        config.model = 4;
        begin(config);
        pinAutomaticStop();
        return folder;
    }
    // Questions answered Yes, file dialogs with `path`.
    void answerFiles(const QString &path)
    {
        program.dialogs.setHandler([path](const kv::common::Dialogs::Request &) {
            kv::common::Dialogs::Reply reply;
            reply.button = QMessageBox::Yes;
            reply.accepted = true;
            reply.paths = {path};
            return reply;
        });
    }
    // Saves the test of grid row 1 as `file` and opens it again (test 0).
    void saveAndReopen(const QString &file)
    {
        answerFiles(file);
        w().tests.setRow(1);
        w().toolButtons.value("guardar")->trigger();
        ASSERT_TRUE(QFileInfo::exists(file));
        w().menus.mnAbrir->trigger();
        ASSERT_EQ(w().tests.TextMatrix(1, 34), file);
    }
    // The "channels=" line of a test file, as bytes.
    static QByteArray channelsLine(const QString &file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const qsizetype at = bytes.indexOf("\nchannels=") + 10;
        return bytes.mid(at, bytes.indexOf('\r', at) - at);
    }
    // Waits until the library is ready and holds a value for each of the
    // first `polled` slots; from then on every sample row has them (the
    // last value repeats). One run timer tick makes the link live.
    void waitForObdValues(int polled)
    {
        kv::devicelink::OBDBridge &bridge = program.obdBridge;
        const auto valued = [&] {
            bool all = program.obd->link.ready();
            for (int slot = 0; all && slot != polled; ++slot)
                all = bridge.Get_PID_Value(std::int16_t(slot)) != 0;
            return all;
        };
        ASSERT_TRUE(kv::test::waitUntil(valued, 8000)) << program.obdBridge.Get_State();
        run(kv::run::test::kRunTimerMs);
        ASSERT_TRUE(program.obd->link.st.obd_active);
    }
    // Rows [from, to) of channel `code` of the selected test that hold 0.
    static int emptyRows(KVView38 &chart, int code, int from, int to)
    {
        const std::int16_t ch = chart.FindCh(std::int16_t(code));
        EXPECT_GE(ch, 0) << code;
        int empty = 0;
        for (int i = from; ch >= 0 && i < to; ++i)
            empty += chart.DataMatrix(i, ch) == 0;
        return empty;
    }
    // The OBD-II window's port list set to `port` (0: "(OFF)") as the
    // operator chooses it, once the library has reached that state.
    void chooseObdPort(int port)
    {
        w().menus.mnOBDII->trigger();
        auto *f = w().findChild<kv::auxsources::frmOBDII *>("frmOBDII");
        ASSERT_NE(f, nullptr);
        const int item = f->cmbCOM->findData(port);
        ASSERT_GE(item, 0) << port;
        f->cmbCOM->setCurrentIndex(item);
        emit f->cmbCOM->activated(item);
        kv::auxsources::OBDII &obd = program.obd->link;
        ASSERT_TRUE(kv::test::waitUntil([&] { return obd.ready() == (port != 0); }, 8000))
            << program.obdBridge.Get_State();
        f->Timer1_Timer();
        f->close();
        ASSERT_EQ(obd.st.obd_active, port != 0);
    }
    // Ticks channel `code` in the main window's channel list: the chart selects it.
    void tick(int code)
    {
        QTableWidget *list = w().lstChannels;
        for (int row = 0; row < list->rowCount(); ++row)
            if (list->item(row, 1)->text() == QString::number(code)) {
                list->item(row, 0)->setCheckState(Qt::Unchecked);
                list->item(row, 0)->setCheckState(Qt::Checked);
            }
    }
};

TEST_F(ObdBenchRun, ARecordedRunHoldsTheObdChannelsWithValues)
{
    store("OBDII", "COM", "1000");
    kv::benchsim::Config config;
    config.model = 4;
    begin(config);
    pinAutomaticStop();
    arm();
    ASSERT_NO_FATAL_FAILURE(waitForObdValues(3));

    ASSERT_NO_FATAL_FAILURE(recordInertialRun());

    kv::chart::KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    const int length = w().tests.TextMatrix(1, 31).toInt();
    ASSERT_GT(length, 100);
    // First start: coolant temperature, engine speed and battery voltage.
    const QString names[] = {QStringLiteral("OBD Engine Temp. \u00baC"), "OBD Engine RPM",
                             "OBD Battery"};
    for (int slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(slot);
        const std::int16_t ch = chart.FindCh(std::int16_t(144 + slot));
        ASSERT_GE(ch, 0);
        EXPECT_EQ(chart.Info(ch, kv::chart::chname).toString(), names[slot]);
        EXPECT_EQ(emptyRows(chart, 144 + slot, 50, length), 0);
    }
    EXPECT_LT(chart.FindCh(147), 0);
}

TEST_F(ObdBenchRun, SixteenObdChannelsComeBackFromTheirFileWithEverySample)
{
    store("OBDII", "COM", "1000");
    const int pids[16] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 44, 45, 128};
    for (int slot = 0; slot < 16; ++slot)
        store("OBDII", QStringLiteral("query%1").arg(slot), QString::number(pids[slot]));
    const QString folder = beginSavingByHand();
    // Ready before the controller's channel list arrives: the OBD-II rows
    // join the bench's channel keys.
    kv::auxsources::OBDII &obd = program.obd->link;
    ASSERT_TRUE(kv::test::waitUntil([&] { return obd.ready(); }, 8000))
        << program.obdBridge.Get_State();
    arm();
    ASSERT_TRUE(obd.st.obd_active);
    KVView38 &chart = *app().chart;
    ASSERT_EQ(chart.gch(chart.FindGch(159), kv::chart::chavailable).toInt(), kv::chart::AVAIL_HW);
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());

    const QString file = folder + "OBD16.kv1";
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(file));
    const QByteArray keys = channelsLine(file);
    for (int code = 144; code <= 159; ++code)
        EXPECT_TRUE(keys.contains(char(code))) << code;
    EXPECT_FALSE(keys.contains('?'));

    // Test 1 as recorded, test 0 as read back: every channel and sample.
    EXPECT_EQ(w().tests.TextMatrix(1, 25), w().tests.TextMatrix(2, 25));
    chart.setTestsel(1);
    const int channels = chart.Test(kv::chart::TD_Channels).toInt();
    std::vector<std::vector<float>> recorded;
    std::vector<int> codes;
    for (std::int16_t ch = 0; ch < channels; ++ch) {
        codes.push_back(chart.Info(ch, kv::chart::chkey).toInt());
        std::vector<float> samples;
        if (chart.Info(ch, kv::chart::chcalculated).toInt() == 0)
            for (int i = 0; i < chart.Info(ch, kv::chart::chcount).toInt(); ++i)
                samples.push_back(chart.DataMatrix(i, ch));
        recorded.push_back(samples);
    }
    for (int code = 144; code <= 159; ++code)
        EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
    chart.setTestsel(0);
    ASSERT_EQ(chart.Test(kv::chart::TD_Channels).toInt(), channels);
    EXPECT_LT(chart.FindCh(63), 0);
    for (std::int16_t ch = 0; ch < channels; ++ch) {
        SCOPED_TRACE(codes[std::size_t(ch)]);
        ASSERT_EQ(chart.Info(ch, kv::chart::chkey).toInt(), codes[std::size_t(ch)]);
        const std::vector<float> &samples = recorded[std::size_t(ch)];
        int differ = 0;
        for (int i = 0; i < int(samples.size()); ++i)
            differ += chart.DataMatrix(i, ch) != samples[std::size_t(i)];
        EXPECT_EQ(differ, 0);
    }

    // Removed, channel 145 stays out of the file and of the test read back.
    tick(145);
    ASSERT_EQ(chart.SelKey(), 145);
    w().tests.setRow(1);
    chart.setTestsel(0);
    w().menus.mnRemoveCh->trigger();
    EXPECT_FALSE(w().tests.TextMatrix(1, 25).contains(kv::channels::keyChar(145)));
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(folder + "OBD15.kv1"));
    chart.setTestsel(0);
    EXPECT_LT(chart.FindCh(145), 0);
    EXPECT_GE(chart.FindCh(146), 0);
}

// The pre-trigger rows of each test hold the OBD values wherever they hold
// an instrument's (the simulated power supply): two tests started and
// stopped with the start button.
TEST_F(ObdBenchRun, EachTestHoldsTheObdValuesFromItsFirstRow)
{
    store("OBDII", "COM", "1000");
    store("COMMS", "PWS_com", "1000");
    kv::benchsim::Config config;
    config.model = 4;
    begin(config);
    app().cfg.keep_gauges = 0;
    app().cfg.popup_message = 0;
    ASSERT_NO_FATAL_FAILURE(waitForObdValues(3));
    kv::devicelink::DeviceLinkState &s = program.link.state;
    KVView38 &chart = *app().chart;
    constexpr int kSupplyPower = 194;
    for (int test = 0; test < 2; ++test) {
        SCOPED_TRACE(test);
        if (test == 0)
            arm();
        else
            press(); // armed again
        run(1500);
        press();
        ASSERT_TRUE(s.run.test_running);
        run(1000);
        press();
        run(200);
        ASSERT_FALSE(s.run.test_running);
        chart.setTestsel(0);
        const std::int16_t supply = chart.FindCh(kSupplyPower);
        ASSERT_GE(supply, 0);
        ASSERT_GT(chart.Info(supply, kv::chart::chcount).toInt(), 50);
        for (int code = 144; code < 147; ++code) {
            const std::int16_t ch = chart.FindCh(std::int16_t(code));
            ASSERT_GE(ch, 0) << code;
            int rows = 0, empty = 0;
            for (int i = 0; i < 50; ++i) {
                rows += chart.DataMatrix(i, supply) != 0;
                empty += chart.DataMatrix(i, supply) != 0 && chart.DataMatrix(i, ch) == 0;
            }
            EXPECT_GT(rows, 40) << "the instrument's pre-trigger rows";
            EXPECT_EQ(empty, 0) << code;
        }
    }
}

// The channel list shows the polled OBD channels and no empty slot.
TEST_F(ObdBenchRun, TheChannelListHoldsOnlyThePolledObdChannels)
{
    store("OBDII", "COM", "1000");
    kv::benchsim::Config config;
    config.model = 4;
    begin(config);
    ASSERT_NO_FATAL_FAILURE(waitForObdValues(3));
    arm();
    QStringList obd;
    for (int row = 0; row < w().lstChannels->rowCount(); ++row)
        if (w().lstChannels->item(row, 0)->text().startsWith(QLatin1String("OBD")))
            obd << w().lstChannels->item(row, 0)->text();
    EXPECT_EQ(obd, (QStringList{QStringLiteral("OBD Engine Temp. \u00baC"),
                                QStringLiteral("OBD Engine RPM"), QStringLiteral("OBD Battery")}));
}

// The channel line of `code` in a test file, as bytes.
QByteArray channelInfoLine(const QString &file, int code)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const qsizetype at = bytes.indexOf(QByteArray("\nchannel_info=") + char(code));
    return at < 0 ? QByteArray() : bytes.mid(at + 1, bytes.indexOf('\r', at) - at - 1);
}

// The operator picks the adapter in the OBD-II window once the controller's
// channel list is in: the link turns ready afterwards. The recorded test's
// key string holds the OBD codes. Its file, opened after the polled list
// changed, names its channels in the channel list, the status bar and the
// axis as the file does; saved again, every key, name and unit stays.
TEST_F(ObdBenchRun, ObdReadyAfterTheChannelListKeepsKeysNamesAndUnitsThroughTheFile)
{
    kv::test::ElmEmulator elm(kv::test::ElmEmulator::Link::Pty);
    elm.setBitmap(0, 0x08180000u); // PIDs 0x05, 0x0C, 0x0D
    elm.setPid(0x0C, "1AF8");      // 1726 rpm
    elm.setPid(0x05, "7B");        // 83 degrees
    elm.setPid(0x0D, "32");        // 50 km/h
    constexpr int kObdCom = 58;
    const kv::test::ScopedEnv ports("KORVALINT_PORTS",
                                    std::to_string(kObdCom) + "=" + elm.devicePath());
    store("OBDII", "com_filter", "");
    for (const auto &[slot, pid] : {std::pair{0, 12}, {1, 5}, {2, 13}, {3, 0}})
        store("OBDII", QStringLiteral("query%1").arg(slot), QString::number(pid));
    const QString folder = beginSavingByHand();
    arm();
    kv::auxsources::OBDII &obd = program.obd->link;
    KVView38 &chart = *app().chart;
    ASSERT_FALSE(obd.ready());
    ASSERT_FALSE(app().cfg.enabled_channels.contains(kv::channels::keyChar(144)));

    w().menus.mnOBDII->trigger();
    auto *f = w().findChild<kv::auxsources::frmOBDII *>("frmOBDII");
    ASSERT_NE(f, nullptr);
    f->cmbCOM->setCurrentIndex(f->cmbCOM->findData(kObdCom));
    emit f->cmbCOM->activated(f->cmbCOM->currentIndex());
    ASSERT_TRUE(kv::test::waitUntil([&] { return obd.ready(); }, 8000))
        << program.obdBridge.Get_State();
    run(kv::run::test::kRunTimerMs);
    ASSERT_TRUE(obd.st.obd_active);
    for (int code = 144; code <= 146; ++code)
        EXPECT_TRUE(app().cfg.enabled_channels.contains(kv::channels::keyChar(code))) << code;
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());

    // The OBD channel of the engine speed.
    chart.setTestsel(0);
    int rpm = 144;
    while (rpm < 147 && chart.Info(chart.FindCh(std::int16_t(rpm)), kv::chart::chname) !=
                            QStringLiteral("OBD Engine RPM"))
        ++rpm;
    ASSERT_LT(rpm, 147);

    const QString first = folder + "OBDLATE.kv1";
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(first));
    const QByteArray keys = channelsLine(first);
    for (int code = 144; code <= 146; ++code)
        EXPECT_TRUE(keys.contains(char(code))) << code;
    EXPECT_TRUE(channelInfoLine(first, rpm).contains("|OBD Engine RPM|RPM|"))
        << channelInfoLine(first, rpm).toStdString();

    // The engine speed is no longer polled: the table's rows take other names.
    f->Timer1_Timer();
    f->grd_Click(f->grd->findItems("0xC", Qt::MatchExactly).value(0)->row(), 2);
    ASSERT_NE(chart.gch(chart.FindGch(std::int16_t(rpm)), kv::chart::chname).toString(),
              "OBD Engine RPM");
    answerFiles(first);
    w().menus.mnAbrir->trigger();
    ASSERT_EQ(chart.testcount(), 3);
    w().tests.setRow(1);
    chart.setTestsel(0);
    ASSERT_EQ(chart.TestSelCUR(), 0);
    QString listed;
    for (int row = 0; row < w().lstChannels->rowCount(); ++row)
        if (w().lstChannels->item(row, 1)->text() == QString::number(rpm))
            listed = w().lstChannels->item(row, 0)->text();
    EXPECT_EQ(listed, "OBD Engine RPM");
    tick(rpm);
    emit chart.MouseMove(0, 0, chart.width() / 2, chart.height() / 2);
    const QString status = w().estado->text("channel");
    EXPECT_TRUE(status.startsWith("OBD Engine RPM= ")) << status.toStdString();
    EXPECT_TRUE(status.endsWith(" RPM")) << status.toStdString();
    w().resize(1200, 800);
    chart.Refresh();
    kv::test::SaveShot(w(), QStringLiteral("ObdChannelsReopened"));

    // Saved again under another name: the same keys and channel lines.
    const QString second = folder + "OBDAGAIN.kv1";
    answerFiles(second);
    w().menus.mnGuardar->trigger();
    ASSERT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(channelsLine(second), keys);
    for (int code = 144; code <= 146; ++code)
        EXPECT_EQ(channelInfoLine(second, code), channelInfoLine(first, code)) << code;
}

} // namespace

// A run recorded after OBD-II was switched off holds no OBD-II channel, in
// the chart and in its file; the run recorded before keeps them.
TEST_F(ObdBenchRun, ARunRecordedAfterObdWasSwitchedOffHoldsNoObdChannel)
{
    store("OBDII", "COM", "1000");
    store("OBDII", "show_simulation", "1");
    const QString folder = beginSavingByHand();
    arm();
    ASSERT_NO_FATAL_FAILURE(waitForObdValues(3));
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    KVView38 &chart = *app().chart;
    chart.setTestsel(0);
    for (int code = 144; code <= 146; ++code)
        ASSERT_GE(chart.FindCh(std::int16_t(code)), 0) << code;

    ASSERT_NO_FATAL_FAILURE(chooseObdPort(0));
    run(kv::run::test::kRunTimerMs);
    press(); // armed again
    run(1500);
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    ASSERT_EQ(chart.testcount(), 2);
    chart.setTestsel(0);
    for (int code = 144; code <= 191; ++code)
        EXPECT_LT(chart.FindCh(std::int16_t(code)), 0) << code;
    const QString file = folder + "OBDOFF.kv1";
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(file));
    const QByteArray keys = channelsLine(file);
    for (int code = 144; code <= 191; ++code)
        EXPECT_FALSE(keys.contains(char(code))) << code;
    EXPECT_TRUE(channelInfoLine(file, 144).isEmpty());
    chart.setTestsel(std::int16_t(chart.testcount() - 1)); // the run recorded first
    for (int code = 144; code <= 146; ++code)
        EXPECT_GE(chart.FindCh(std::int16_t(code)), 0) << code;
}

// A calculated channel added after the OBD channels (the code after the
// last) stays in the channel list with its test selected when OBD-II
// connects again and names its rows anew.
TEST_F(ObdBenchRun, TheChannelListOffersEveryChannelTheSelectedTestHolds)
{
    store("OBDII", "COM", "1000");
    store("OBDII", "show_simulation", "1");
    beginSavingByHand();
    arm();
    ASSERT_NO_FATAL_FAILURE(waitForObdValues(3));
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    KVView38 &chart = *app().chart;

    w().menus.mnAddCalcChannel->trigger();
    auto *editor = w().findChild<kv::channels::frmAddChannel *>();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->cmdNew, Qt::LeftButton);
    constexpr int kNext = 0x93;
    ASSERT_TRUE(editor->cmbChannel->currentText().startsWith("93"))
        << editor->cmbChannel->currentText().toStdString();
    editor->txtName->setText("Dbl power");
    editor->txtFormula->setText("C2*2");
    QTest::mouseClick(editor->cmdAceptar, Qt::LeftButton);
    editor->close();
    chart.setTestsel(0);
    ASSERT_GE(chart.FindCh(kNext), 0);

    const auto listed = [this] {
        for (int row = 0; row < w().lstChannels->rowCount(); ++row)
            if (w().lstChannels->item(row, 1)->text() == QString::number(kNext))
                return true;
        return false;
    };
    ASSERT_TRUE(listed());
    ASSERT_NO_FATAL_FAILURE(chooseObdPort(0));
    ASSERT_NO_FATAL_FAILURE(chooseObdPort(1000));
    run(kv::run::test::kRunTimerMs);
    kv::mainwindow::runHook(w().hooks.LoadChannelListCtrl);
    ASSERT_EQ(chart.TestSelCUR(), 0);
    EXPECT_TRUE(listed());
}
