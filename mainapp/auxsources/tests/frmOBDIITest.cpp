// The OBD-II window as the operator uses it: opened from the menu, its
// port list over the present ports with a pseudo-terminal given a COM
// number, a port picked, the supported PIDs listed and ticked, live values.
#include "ObdProgramTest.h"

#include "ElmEmulator.h"
#include "ScopedEnv.h"
#include "WaitUntil.h"
#include "WindowShot.h"

#include "mainapp/auxsources/frmOBDII.h"
#include "mainapp/common/NumberText.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <vector>

namespace
{

using kv::auxsources::frmOBDII;
using kv::test::ElmEmulator;
using kv::test::ScopedEnv;

constexpr int kObdCom = 57;

class ObdWindow : public kv::auxsources::test::ObdProgramTest
{
protected:
    frmOBDII *open()
    {
        w().menus.mnOBDII->trigger();
        return w().findChild<frmOBDII *>("frmOBDII");
    }
    int itemOf(QComboBox *box, int port) { return box->findData(port); }
};

// The simulation in use is listed and chosen even where new simulations
// are not offered.
TEST_F(ObdWindow, TheSimulationInUseIsListed)
{
    store("OBDII", "COM", "1000");
    store("OBDII", "show_simulation", "0");
    w().Form_Load({});
    frmOBDII *f = open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->cmbCOM->currentData().toInt(), 1000);
    EXPECT_EQ(f->cmbCOM->currentText(), "(simulation)");
}

TEST_F(ObdWindow, PortListPickReadyGridAndValues)
{
    ElmEmulator elm(ElmEmulator::Link::Pty);
    elm.setBitmap(0, 0x08180000u); // PIDs 0x05, 0x0C, 0x0D
    elm.setPid(0x0C, "1AF8");
    elm.setPid(0x05, "7B");
    elm.setPid(0x0D, "32");
    const ScopedEnv ports("KORVALINT_PORTS", std::to_string(kObdCom) + "=" + elm.devicePath());
    store("OBDII", "com_filter", "");
    store("OBDII", "show_simulation", "1");
    store("OBDII", "show_WIFI", "1");
    w().Form_Load({});
    frmOBDII *f = open();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->cmbFilter->currentText(), "All");
    EXPECT_EQ(f->cmbBaud->currentText(), "38K");

    const int com = itemOf(f->cmbCOM, kObdCom);
    ASSERT_GE(com, 0);
    EXPECT_TRUE(f->cmbCOM->itemText(com).startsWith(QStringLiteral("COM%1 (").arg(kObdCom)))
        << f->cmbCOM->itemText(com).toStdString();
    EXPECT_EQ(f->cmbCOM->itemText(0), "(OFF)");
    EXPECT_EQ(f->cmbCOM->itemText(itemOf(f->cmbCOM, 1000)), "(simulation)");
    EXPECT_EQ(f->cmbCOM->itemText(itemOf(f->cmbCOM, 1001)), "(WIFI)");

    // A filter of one maker hides the pseudo-terminal.
    f->cmbFilter->setCurrentText("Silabs");
    EXPECT_EQ(obd().st.obd_com_filter, "\\Sil");
    EXPECT_LT(itemOf(f->cmbCOM, kObdCom), 0);
    f->cmbFilter->setCurrentText("All");

    f->cmbCOM->setCurrentIndex(itemOf(f->cmbCOM, kObdCom));
    emit f->cmbCOM->activated(f->cmbCOM->currentIndex());
    EXPECT_EQ(obd().st.obd_port, kObdCom);
    ASSERT_TRUE(kv::test::waitUntil([&] { return obd().ready(); }, 5000));
    f->Timer1_Timer(); // the grid fills at the ready state
    EXPECT_EQ(f->statusPanel->text(), "READY");
    ASSERT_EQ(f->grd->rowCount(), 4);
    EXPECT_EQ(f->grd->item(0, 0)->text(), "0x5");
    EXPECT_EQ(f->grd->item(1, 0)->text(), "0xC");
    EXPECT_EQ(f->grd->item(1, 1)->text(), "Engine RPM");
    EXPECT_EQ(f->grd->item(3, 0)->text(), "0x80");
    EXPECT_EQ(f->grd->item(3, 1)->text(), "Battery");
    // The first start's list: coolant, engine speed, battery.
    const auto polled = [&] {
        std::vector<int> out;
        for (std::int16_t slot = 0; program.obdBridge.Get_PID_Query(slot) != 0; ++slot)
            out.push_back(program.obdBridge.Get_PID_Query(slot));
        return out;
    };
    EXPECT_EQ(polled(), (std::vector<int>{5, 12, 128}));

    // Ticking the road speed polls it; values and the ratio show.
    f->grd_Click(2, 2);
    EXPECT_EQ(polled(), (std::vector<int>{5, 12, 13, 128}));
    EXPECT_EQ(app().store.read(kv::common::kAppSettings, "OBDII", "query2", {}), "13");
    ASSERT_TRUE(kv::test::waitUntil(
        [&] {
            return program.obdBridge.Get_PID_Value(1) == 1726.0f &&
                   program.obdBridge.Get_PID_Value(2) == 50.0f;
        },
        5000));
    f->Timer1_Timer();
    EXPECT_EQ(f->grd->item(1, 3)->text(), kv::common::FormatNum(1726, 1));
    EXPECT_EQ(f->grd->item(2, 3)->text(), kv::common::FormatNum(50, 1));
    EXPECT_FALSE(f->lblStatus->text().isEmpty()); // the protocol
    EXPECT_EQ(f->ratioPanel->text(), kv::common::FormatNum(1726.0 / 50, 3));

    // Unticking the engine speed empties its value.
    f->grd_Click(1, 2);
    EXPECT_EQ(polled(), (std::vector<int>{5, 13, 128}));
    EXPECT_TRUE(f->grd->item(1, 3)->text().isEmpty());

    kv::test::SaveShot(*f, QStringLiteral("frmOBDII"));
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(obd().st.frmOBDII_open);
}

// On the simulation: the search button finds the adapter, and the
// protocol line shows the protocol without the adapter's prompt.
TEST_F(ObdWindow, SearchButtonAndProtocolLine)
{
    store("OBDII", "show_simulation", "1");
    w().Form_Load({});
    frmOBDII *f = open();
    ASSERT_NE(f, nullptr);
    f->Timer1->stop(); // its ticks are called below
    ASSERT_GE(f->cmbCOM->count(), 2);
    ASSERT_TRUE(f->cmdSearch->isVisibleTo(f));

    QTest::mouseClick(f->cmdSearch, Qt::LeftButton);
    EXPECT_EQ(f->lblStatusName->text(), "Status");
    EXPECT_EQ(f->lblStatus->text(), "Searching...(simulation)");
    EXPECT_EQ(obd().st.obd_port, 1000);
    ASSERT_TRUE(kv::test::waitUntil([&] { return program.obdBridge.Get_State() > 2; }, 8000));
    f->Timer1_Timer();
    EXPECT_EQ(f->lblStatus->text(), "Found: (simulation)");

    ASSERT_TRUE(kv::test::waitUntil([&] { return obd().ready(); }, 8000))
        << program.obdBridge.Get_State();
    f->Timer1_Timer(); // the grid
    f->Timer1_Timer(); // the values and the protocol
    EXPECT_EQ(f->lblStatusName->text(), "Protocol");
    EXPECT_EQ(f->lblStatus->text(), "AUTO, SAE J1850 VPW");
    kv::test::SaveShot(*f, QStringLiteral("frmOBDII-simulation"));
}

TEST_F(ObdWindow, StateTexts)
{
    const std::pair<int, const char *> cases[] = {{-3, "CONNECTION ERROR"},
                                                  {-1, "ERROR"},
                                                  {0, "CLOSED"},
                                                  {1, ""},
                                                  {-4, ""},
                                                  {2, "Version read"},
                                                  {11, "Getting OBDII Protocol"},
                                                  {12, "READY"}};
    for (const auto &[state, text] : cases)
        EXPECT_EQ(frmOBDII::StateText(std::int16_t(state)), QLatin1String(text)) << state;
}

} // namespace
