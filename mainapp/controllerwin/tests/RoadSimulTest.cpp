// The road simulation window against the bench simulator: the inertia
// constant and the option bit sent at once, the valve file, and the two
// table transfers with their outcomes, their deadlines on the test clock,
// their bytes on the wire and the overlay.
#include "ControllerWinFixture.h"

#include "mainapp/controllerwin/RoadCharts.h"
#include "mainapp/controllerwin/ValveFile.h"
#include "mainapp/controllerwin/WinControls.h"
#include "mainapp/controllerwin/frmRoadSimul.h"
#include "mainapp/common/Twips.h"

#include "chartcontrol/link/ChartLink.h"
#include "chartcontrol/link/LinkReader.h"
#include "chartcontrol/link/LinkTypes.h"

#include "HeldThread.h"
#include "Legibility.h"
#include "WindowShot.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <string>
#include <limits>

namespace kv::controllerwin::test
{
namespace
{

using namespace kv::chart;
using State = TableTransfer::State;
constexpr int kSecureOn = 256 + kv::devicelink::DeviceLink::kSecureGuard;
constexpr int kSecureOff = kv::devicelink::DeviceLink::kSecureGuard;

// Ten rising valve rows.
constexpr char kValveText[] = "0,0,0,0\r\n10,40,.01,0\r\n20,80,.02,0\r\n30,130,.02,0\r\n"
                              "40,180,.03,0\r\n50,250,.03,0\r\n60,330,.04,0\r\n70,420,.04,0\r\n"
                              "80,520,.05,0\r\n90,640,.05,0\r\n";

// The horizontal value lines of a chart whose plotting area starts at
// `left`: the runs of ink down the column at 250 rpm, between the rpm lines.
int valueLines(const QImage &chart, int left)
{
    const int bottom = chart.height() - 46;
    const int x = left + (chart.width() - left - 16) * 250 / 5500;
    int runs = 0;
    bool ink = false;
    for (int y = 0; y < bottom; ++y) {
        const bool now = qGray(chart.pixel(x, y)) < 250;
        runs += now && !ink ? 1 : 0;
        ink = now;
    }
    return runs;
}

class RoadSimulTest : public ControllerWinTest
{
protected:
    void SetUp() override
    {
        app.cfg.roller_diameter = 325;
        app.cfg.roller_inertia = 4.6f;
        valvePath = QString::fromStdString(home.writeFile("bench/valve.txt", kValveText));
        app.store.write(kv::common::kAppSettings, "roadsimul", "valve_file", valvePath);
        connect();
    }
    void TearDown() override { finish(w); }

    void open()
    {
        w = new frmRoadSimul(env());
        w->show();
        controller.run(20);
        forget();
    }

    // Lets controller time pass until the transfer ends (at most `ms`).
    void pump(int ms = 40000)
    {
        for (int t = 0; t < ms && w->transfer->running(); t += 20) {
            controller.run(20);
            w->transfer->tmrTransfer_Timer();
        }
    }

    std::vector<int> expectedMap()
    {
        BrakeMap map{};
        BuildBrakeMap(w->valveTable, map);
        return {map.begin(), map.end()};
    }
    std::vector<int> expectedRoad()
    {
        RoadTableT t{};
        return RoadTableValues(w->model(), t);
    }
    // The table as the simulator stored it, as signed 16-bit values.
    std::vector<int> stored(bool brake)
    {
        std::vector<int> out;
        if (brake)
            for (const auto v : controller.sim().brakeMap())
                out.push_back(static_cast<std::int16_t>(v));
        else
            for (const auto v : controller.sim().roadTable())
                out.push_back(static_cast<std::int16_t>(v));
        return out;
    }

    // The writes of `key` once the simulator has read what was sent.
    std::vector<int> wire(int key)
    {
        controller.run(20);
        return writesOf(key);
    }
    // The window's texts as they stand fit and stand out.
    void expectLegible()
    {
        for (const kv::test::LegibilityFinding &f : kv::test::CheckTexts(w))
            ADD_FAILURE() << f.describe().toStdString();
    }
    static bool reddish(const QColor &c) { return c.red() > 2 * c.green() && c.red() > 2 * c.blue(); }

    static int key(const auto &c) { return c.brake ? CTRL_BRAKE_TABLE : CTRL_ROAD_TABLE; }

    // The operator types a mass over the shown one and presses Enter.
    void typeMass(const char *mass)
    {
        QApplication::setActiveWindow(w);
        w->txtSimulMass->setFocus();
        w->txtSimulMass->selectAll();
        QTest::keyClicks(w->txtSimulMass, mass);
        QTest::keyClick(w->txtSimulMass, Qt::Key_Return);
    }

    QString valvePath;
    frmRoadSimul *w = nullptr;
};

TEST_F(RoadSimulTest, LoadShowsTheValveFileAndSendsTheInertiaConstant)
{
    w = new frmRoadSimul(env());
    w->show();
    EXPECT_EQ(w->grd->item(1, 0)->text(), "10%");
    EXPECT_EQ(w->grd->item(2, 2)->text(), ".02");
    EXPECT_TRUE(w->lblValveNote->isHidden());
    EXPECT_EQ(w->lblcte->text(), "2.00");
    EXPECT_EQ(w->lblmin->text(), "(min: 174.2)");
    EXPECT_EQ(wire(CTRL_INERTIA_MUL), std::vector<int>{512}); // 2.00 * 256
    kv::test::SaveShot(*w, "frmRoadSimul-simulation");
    w->tab1->setCurrentIndex(1);
    kv::test::SaveShot(*w, "frmRoadSimul-linearization");
    w->tab1->setCurrentIndex(2);
    kv::test::SaveShot(*w, "frmRoadSimul-preview");
}

TEST_F(RoadSimulTest, NegativeInertiaConstantIsRedAndNotSent)
{
    open();
    w->txtSimulMass->setText("170");
    EXPECT_EQ(w->lblcte->text(), "-0.11");
    EXPECT_TRUE(reddish(textColour(w->lblcte)));
    EXPECT_TRUE(wire(CTRL_INERTIA_MUL).empty());
    typeMass("300");
    EXPECT_EQ(textColour(w->lblcte), QColor(Qt::black));
    EXPECT_EQ(wire(CTRL_INERTIA_MUL).size(), 1u);
    // Enter in the box starts no transfer.
    QTest::keyClick(w->txtSimulMass, Qt::Key_Return);
    EXPECT_FALSE(w->transfer->running());
    EXPECT_TRUE(w->isVisible());
}

// The key holds at most 32767 counts of 1/256 (127.996): a constant shown
// above that stays red and unsent, as the controller would not get it.
TEST_F(RoadSimulTest, InertiaConstantBeyondItsKeyIsRedAndNotSent)
{
    open();
    const struct {
        const char *mass, *shown;
        bool sent;
    } cases[] = {{"6000", "153.84", false}, {"5022", "128.01", false}, {"5021", "127.99", true}};
    for (const auto &c : cases) {
        forget();
        w->txtSimulMass->setText(c.mass);
        EXPECT_EQ(w->lblcte->text(), c.shown);
        EXPECT_EQ(reddish(textColour(w->lblcte)), !c.sent) << c.mass;
        kv::test::SaveShot(*w, QStringLiteral("frmRoadSimul-mass-") + c.mass);
        typeMass(c.mass);
        EXPECT_EQ(wire(CTRL_INERTIA_MUL), c.sent ? std::vector<int>{32765} : std::vector<int>{})
            << c.mass << ": 127.99 * 256, the nearest count";
    }
}

// The constant goes out when the mass is entered, not at each keystroke:
// typing "9000" sends nothing on the way (at "900" the constant is one the
// key holds), and Enter refuses 233.06 with a message; the mass and the
// constant in force come back. A mass the key holds goes out on Enter, or
// on leaving the field, once.
TEST_F(RoadSimulTest, TheMassGoesOutWhenEnteredOnly)
{
    open();
    asked.clear();
    QApplication::setActiveWindow(w);
    w->txtSimulMass->setFocus();
    w->txtSimulMass->selectAll();
    for (const char *typed : {"9", "90", "900", "9000"}) {
        QTest::keyClick(w->txtSimulMass, typed[std::strlen(typed) - 1]);
        EXPECT_EQ(w->txtSimulMass->text(), typed);
        EXPECT_TRUE(wire(CTRL_INERTIA_MUL).empty()) << "nothing sent at " << typed;
    }
    EXPECT_EQ(w->lblcte->text(), "233.06");
    EXPECT_TRUE(reddish(textColour(w->lblcte)));
    kv::test::SaveShot(*w, QStringLiteral("frmRoadSimul-mass-typed"));
    QTest::keyClick(w->txtSimulMass, Qt::Key_Return);
    EXPECT_TRUE(wire(CTRL_INERTIA_MUL).empty()) << "a refused constant sends nothing";
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("233.06") && asked[0].contains("0.00 to 127.99"))
        << asked[0].toStdString();
    EXPECT_EQ(w->txtSimulMass->text(), "250");
    EXPECT_EQ(w->lblcte->text(), "2.00");
    EXPECT_EQ(link.ReadParam(CTRL_INERTIA_MUL), 2.0f);

    asked.clear();
    typeMass("900");
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(wire(CTRL_INERTIA_MUL), std::vector<int>{4908}) << "19.17 * 256, the nearest count";
    EXPECT_EQ(link.ReadParam(CTRL_INERTIA_MUL), 19.17f);
    forget();
    w->txtSimulMass->selectAll();
    QTest::keyClicks(w->txtSimulMass, "300");
    w->cmdSendRoad->setFocus(); // leaving the field
    EXPECT_EQ(wire(CTRL_INERTIA_MUL).size(), 1u);
    forget();
    w->txtSimulMass->setFocus();
    w->cmdSendRoad->setFocus(); // left unchanged: nothing more
    EXPECT_TRUE(wire(CTRL_INERTIA_MUL).empty());
}

TEST_F(RoadSimulTest, RoadOptionBitIsSentInProtectedMode)
{
    open();
    w->chkEnableRoadSimul->click();
    EXPECT_EQ(link.state.params.device_options & 16, 16);
    controller.run(20);
    EXPECT_EQ(writes(), (std::vector<Write>{{CTRL_SECURE_MODE, kSecureOn},
                                            {CTRL_KVX_OPTIONS, 16},
                                            {CTRL_SECURE_MODE, kSecureOff}}));
}

// Coefficients whose road load the road table cannot carry are kept as
// typed but not used: a note, the chart's frame alone, no road transfer.
TEST_F(RoadSimulTest, CoefficientsBeyondTheRoadTableAreRefused)
{
    app.store.write(kv::common::kAppSettings, "roadsimul", "coef_c", "1e6");
    open();
    const auto *note = w->findChild<QLabel *>("lblRoadNote");
    ASSERT_NE(note, nullptr);
    const QString refused = "These coefficients give more than 32767 N*m by 7168 rpm, more than "
                            "the road table holds: they are not used";
    EXPECT_EQ(note->text(), refused);
    EXPECT_FALSE(w->cmdSendRoad->isEnabled());
    EXPECT_FALSE(w->cmdVerifyRoad->isEnabled());
    EXPECT_EQ(valueLines(w->picRoad->pixmap().toImage(), 132), 2); // 0 and 1 N*m
    kv::test::SaveShot(*w, "frmRoadSimul-refused");
    expectLegible();

    w->txtCoef[2]->selectAll();
    QTest::keyClicks(w->txtCoef[2], "0.3");
    EXPECT_TRUE(note->text().isEmpty());
    EXPECT_TRUE(w->cmdSendRoad->isEnabled());
    EXPECT_GT(w->roadTable[11], 100);

    w->txtCoef[2]->selectAll();
    QTest::keyClicks(w->txtCoef[2], "1e30");
    EXPECT_EQ(note->text(), refused);
    EXPECT_EQ(w->roadTable[11], 0);
    EXPECT_EQ(valueLines(w->picRoad->pixmap().toImage(), 132), 2);
    w->cmdSendRoad_Click();
    EXPECT_FALSE(w->transfer->running());
    w->close();
    w = nullptr;
    EXPECT_EQ(app.store.read(kv::common::kAppSettings, "roadsimul", "coef_c", {}), "1e30");
}

// However large the axis, the value lines stay few and spread over it.
TEST(RoadChartsTest, ValueLinesAreFewForAnyAxis)
{
    const ValveTable valves{};
    const RoadTableT road{};
    for (const float maxTorque :
         {3e6f, 1e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::quiet_NaN()}) {
        const QImage chart = PlotValveCurves(QSize(620, 330), valves, road, maxTorque, 325);
        const int lines = valueLines(chart, 60);
        ASSERT_GE(lines, 5) << maxTorque;
        ASSERT_LE(lines, 21) << maxTorque;
    }
}

// The captions under the valve chart are drawn whole: "km/h" keeps its "k".
TEST(RoadChartsTest, AxisCaptionsAreDrawnWhole)
{
    const ValveTable valves{};
    const RoadTableT road{};
    const QImage chart = PlotValveCurves(QSize(620, 330), valves, road, 100, 325);
    const auto ink = [](const QImage &image, const QRect &r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
        return n;
    };
    QImage reference(60, 13, QImage::Format_RGB32);
    reference.fill(Qt::white);
    {
        QPainter p(&reference);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        p.drawText(QRectF(reference.rect()), Qt::AlignRight | Qt::AlignVCenter, "km/h");
    }
    // Left of the first line's labels (the chart starts at 60), third row.
    const int row = chart.height() - kv::common::toPixels(700) + 2 + 2 * 13;
    EXPECT_GE(ink(chart, QRect(0, row, 48, 13)), ink(reference, reference.rect()) * 95 / 100);
}

// Small coefficients in the valve file show whole, on one line.
TEST_F(RoadSimulTest, LongCoefficientsShowWholeInTheValveGrid)
{
    home.writeFile("bench/valve.txt", "0,0,0,0\r\n10,40,6.312E-07,-1.234567E-05\r\n");
    open();
    w->tab1->setCurrentIndex(1);
    EXPECT_EQ(w->grd->item(1, 2)->text(), "6.312E-07");
    kv::test::SaveShot(*w, "frmRoadSimul-longvalues");
    expectLegible();
}

// A valve opening beyond 0 to 100 % is marked in the grid, with a note.
TEST_F(RoadSimulTest, ValveOpeningBeyondItsRangeIsMarked)
{
    home.writeFile("bench/valve.txt", "0,0,0,0\r\n5000,100,0,0\r\n");
    open();
    EXPECT_EQ(w->grd->item(1, 0)->text(), "5000%");
    EXPECT_TRUE(reddish(w->grd->item(1, 0)->foreground().color()));
    EXPECT_EQ(w->grd->item(0, 0)->foreground().color(), QColor(Qt::black));
    EXPECT_FALSE(w->lblValveNote->isHidden());
    EXPECT_EQ(w->lblValveNote->text(),
              "Valve openings beyond 0 to 100 % (in red) count as 0 or 100 %");
    w->tab1->setCurrentIndex(1);
    kv::test::SaveShot(*w, "frmRoadSimul-valverange");
    expectLegible();
}

TEST_F(RoadSimulTest, MissingValveFileGivesAnEmptyTableAndANote)
{
    QFile::remove(valvePath);
    open();
    EXPECT_FALSE(w->lblValveNote->isHidden());
    for (const ValveRow &r : w->valveTable)
        EXPECT_EQ(r.a + r.b + r.c + r.pct, 0);
    EXPECT_TRUE(asked.isEmpty());
    kv::test::SaveShot(*w, "frmRoadSimul-novalve");
}

// A valve table not read from its file, holding no row, or no torque that
// rises above 0 N*m from a row to a later one, makes a brake map of full
// brake: Send and Verify refuse with a message naming the file, and the
// controller gets nothing, not even protected mode.
TEST_F(RoadSimulTest, AnUnreadValveTableIsNeitherSentNorVerified)
{
    const char *noTorque = "The valve file %1 holds no torque above 0 N*m";
    const char *neverRises = "The valve file %1 holds no torque that rises from one row to a later one";
    const struct {
        const char *name;
        const char *text; // nullptr: no file
        const char *why;
    } cases[] = {
        {"missing", nullptr, "The valve file %1 was not found"},
        {"empty", "", "The valve file %1 holds no row"},
        {"zeros", "0,0,0,0\r\n0,0,0,0\r\n", "The valve file %1 holds no row"},
        {"words", "abc,def\r\n", "The valve file %1 holds no row"},
        {"percentages", "0,0,0,0\r\n100,0,0,0\r\n", noTorque},
        {"negative torque", "0,-50,0,0\r\n100,-10,.001,0\r\n", noTorque},
        {"one row", "100,500,0,0\r\n", neverRises},
        {"level torque", "0,50,0,0\r\n50,50,0,0\r\n100,50,0,0\r\n", neverRises},
        {"falling torque", "0,300,.01,0\r\n100,100,0,0\r\n", neverRises},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text == nullptr)
            QFile::remove(valvePath);
        else
            home.writeFile("bench/valve.txt", c.text);
        open();
        asked.clear();
        w->tab1->setCurrentIndex(1);
        QTest::mouseClick(w->cmdSendBrake, Qt::LeftButton);
        QTest::mouseClick(w->cmdVerifyBrake, Qt::LeftButton);
        const QString why = QString::fromLatin1(c.why).arg(valvePath);
        EXPECT_EQ(asked, QStringList({why + ": the brake map is not sent.",
                                      why + ": the brake map is not verified."}));
        EXPECT_FALSE(w->transfer->running());
        EXPECT_FALSE(w->fraTransmit->isVisible());
        controller.run(100);
        EXPECT_TRUE(writes().empty());
        EXPECT_EQ(letters(), "");
        if (c.text == nullptr)
            kv::test::SaveShot(*w, "frmRoadSimul-unread");
        if (std::string(c.name) == "percentages")
            kv::test::SaveShot(*w, "frmRoadSimul-percentages");
        finish(w);
        w = nullptr;
    }
}

// The table written to its file is the file's: it is sent.
TEST_F(RoadSimulTest, AValveTableWrittenToItsFileIsSent)
{
    QFile::remove(valvePath);
    open();
    w->valveTable[1] = {50, 100, 0, 0};
    answer = QMessageBox::No;
    dialogs.setHandler([this](const kv::common::Dialogs::Request &r) {
        asked << r.text;
        kv::common::Dialogs::Reply reply;
        reply.accepted = true;
        reply.paths = {valvePath};
        return reply;
    });
    w->cmdWrite_Click();
    w->cmdSendBrake_Click();
    EXPECT_TRUE(w->transfer->running());
    pump();
    EXPECT_EQ(w->transfer->state(), State::OK);
    EXPECT_EQ(stored(true), expectedMap());
}

// Text that is not a number reads as 0 and is marked, with a note.
TEST_F(RoadSimulTest, ValveTextThatIsNotANumberIsMarked)
{
    home.writeFile("bench/valve.txt", "0,0,0,0\r\n10,abc,.01,0\r\n");
    open();
    EXPECT_EQ(w->grd->item(1, 1)->text(), "0");
    EXPECT_TRUE(reddish(w->grd->item(1, 1)->foreground().color()));
    EXPECT_EQ(w->grd->item(1, 2)->foreground().color(), QColor(Qt::black));
    EXPECT_FALSE(w->lblValveNote->isHidden());
    EXPECT_EQ(w->lblValveNote->text(), "Values that are not numbers (in red) read as 0");
    w->tab1->setCurrentIndex(1);
    kv::test::SaveShot(*w, "frmRoadSimul-notnumber");
    expectLegible();
}

// Coefficients whose road load is negative somewhere: the controller holds
// no negative road torque, so the note names where and nothing is sent.
TEST_F(RoadSimulTest, ANegativeRoadLoadIsNamedAndNotSent)
{
    app.store.write(kv::common::kAppSettings, "roadsimul", "coef_a", "-500");
    open();
    EXPECT_EQ(w->lblRoadNote->text(),
              "These coefficients give a negative torque at 0, 512, 1024, 1536, 2048 rpm; "
              "the road table holds none below 0 N*m, so it is not sent");
    EXPECT_FALSE(w->cmdSendRoad->isEnabled());
    EXPECT_FALSE(w->cmdVerifyRoad->isEnabled());
    w->cmdSendRoad_Click();
    w->cmdVerifyRoad_Click();
    EXPECT_FALSE(w->transfer->running());
    controller.run(100);
    EXPECT_TRUE(writes().empty());
    kv::test::SaveShot(*w, "frmRoadSimul-negative");
    expectLegible();
    w->txtCoef[0]->setText("20");
    EXPECT_TRUE(w->lblRoadNote->text().isEmpty());
    EXPECT_TRUE(w->cmdSendRoad->isEnabled());
}

// A file read in marks its own large values; a cell red from an earlier
// value does not stay red.
TEST_F(RoadSimulTest, ReadValveFileMarksItsOwnLargeValues)
{
    const QString large = QString::fromStdString(
        home.writeFile("bench/large.txt", "0,0,0,0\r\n10,12345,.01,0\r\n"));
    QString chosen = large;
    dialogs.setHandler([&chosen](const kv::common::Dialogs::Request &) {
        kv::common::Dialogs::Reply reply;
        reply.button = QMessageBox::No; // the edited table is not saved
        reply.accepted = true;
        reply.paths = {chosen};
        return reply;
    });
    w = new frmRoadSimul(env());
    w->show();
    w->tab1->setCurrentIndex(1);
    QTest::mouseClick(w->cmdRead, Qt::LeftButton);
    EXPECT_EQ(w->grd->item(1, 1)->foreground().color(), QColor(Qt::red));
    chosen = valvePath;
    QTest::mouseClick(w->cmdRead, Qt::LeftButton);
    EXPECT_EQ(w->grd->item(1, 1)->text(), "40");
    EXPECT_EQ(w->grd->item(1, 1)->foreground().color(), QColor(Qt::black));
}

// Reading and writing the valve file offer text files and all files as two
// filters, each shown by its name.
TEST_F(RoadSimulTest, ValveFileDialogsOfferTwoFilters)
{
    QStringList filters;
    dialogs.setHandler([&filters](const kv::common::Dialogs::Request &r) {
        if (!r.filter.isEmpty())
            filters << r.filter;
        return kv::common::Dialogs::Reply{}; // cancelled
    });
    w = new frmRoadSimul(env());
    w->show();
    w->tab1->setCurrentIndex(1);
    QTest::mouseClick(w->cmdRead, Qt::LeftButton);
    QTest::mouseClick(w->cmdWrite, Qt::LeftButton);
    ASSERT_EQ(filters.size(), 2);
    for (const QString &filter : filters)
        EXPECT_EQ(filter.split(";;"), QStringList({"Text Files (*.txt)", "All Files (*)"}))
            << filter.toStdString();
}

TEST_F(RoadSimulTest, EditedValveIsAskedForAndWrittenOnClose)
{
    open();
    w->tab1->setCurrentIndex(1);
    const QRect cell = w->grd->visualItemRect(w->grd->item(3, 1));
    QTest::mouseClick(w->grd->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(w->txtGrd->isVisible());
    w->txtGrd->selectAll();
    QTest::keyClicks(w->txtGrd, "12345");
    QTest::keyClick(w->txtGrd, Qt::Key_Return);
    EXPECT_EQ(w->valveTable[3].a, 12345);
    EXPECT_TRUE(w->valve_changed);
    EXPECT_EQ(w->grd->item(3, 1)->foreground().color(), QColor(Qt::red));
    kv::test::SaveShot(*w, "frmRoadSimul-edited");
    answer = QMessageBox::Yes;
    finish(w);
    w = nullptr;
    EXPECT_EQ(asked, QStringList{"Valve Data has changed, do you want to save changes?"});
    ValveTable t{};
    ASSERT_EQ(LoadValveTable(valvePath, t), ValveRead::Read);
    EXPECT_EQ(t[3].a, 12345);
    EXPECT_EQ(t[2].b, .02f);
    EXPECT_EQ(app.store.read(kv::common::kAppSettings, "roadsimul", "coef_b"), "0.2");
}

struct TransferCase {
    const char *name;
    bool brake;
};

class TransferTest : public RoadSimulTest, public ::testing::WithParamInterface<TransferCase>
{
protected:
    bool brake() const { return GetParam().brake; }
    int key() const { return brake() ? CTRL_BRAKE_TABLE : CTRL_ROAD_TABLE; }
    void clickSend() { (brake() ? w->cmdSendBrake : w->cmdSendRoad)->click(); }
    void clickVerify() { (brake() ? w->cmdVerifyBrake : w->cmdVerifyRoad)->click(); }
    std::vector<int> expected() { return brake() ? expectedMap() : expectedRoad(); }
    // The whole program held for 3 s while the controller's acknowledgement
    // came: the transfer's tick after the hold, before the reader has moved
    // it, judges no deadline.
    void holdWhileTheAcknowledgementComes()
    {
        kv::test::HeldThread reader(kv::chart::LinkReader::kThreadName);
        ASSERT_TRUE(reader.held());
        clock.advance(20);
        controller.harness().step(20); // the acknowledgement waits in the system's buffer
        clock.advance(3000);
        reader.outlast(kv::chart::LinkReader::kHeldMs);
        w->transfer->tmrTransfer_Timer();
        EXPECT_TRUE(w->transfer->running());
    }
};

TEST_P(TransferTest, SendsVerifiesAndEndsOK)
{
    open();
    clickSend();
    EXPECT_TRUE(w->fraTransmit->isVisible());
    EXPECT_EQ(w->lblstate->text(), "Waiting");
    pump();
    EXPECT_EQ(w->transfer->state(), State::OK);
    EXPECT_EQ(w->lblstate->text(), "OK!");
    EXPECT_EQ(w->fraTransmit->title(), "Verifiying");
    EXPECT_EQ(backColour(w->fraTransmit), QColor(0, 192, 0));
    EXPECT_EQ(stored(brake()), expected());
    // On the wire: protected mode, the start marker, every value in order,
    // the read-back request, protected mode off.
    std::vector<int> values = wire(key());
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 32767);
    values.erase(values.begin());
    std::vector<int> sent;
    for (const int v : expected())
        sent.push_back(v & 0xFFFF);
    EXPECT_EQ(values, sent);
    EXPECT_EQ(letters(), brake() ? "L" : "K");
    const std::vector<int> secure = writesOf(CTRL_SECURE_MODE);
    EXPECT_EQ(secure.front(), kSecureOn);
    EXPECT_EQ(secure.back(), kSecureOff);
    EXPECT_FALSE(link.streamOwner);
    // Shown for 2 s, then hidden with protected mode off once more.
    EXPECT_TRUE(w->transfer->Timer1->isActive());
    forget();
    w->transfer->Timer1_Timer();
    EXPECT_FALSE(w->fraTransmit->isVisible());
    EXPECT_EQ(wire(CTRL_SECURE_MODE), std::vector<int>{kSecureOff});
    kv::test::SaveShot(*w, QStringLiteral("frmRoadSimul-ok-") + QLatin1String(GetParam().name));
}

TEST_P(TransferTest, StartMarkerGoesOutAsFF7F)
{
    open();
    clickSend();
    controller.run(20);
    bool found = false;
    for (const auto &c : controller.sim().commands())
        if (c.command.kind == kv::benchsim::Command::Kind::ParamWrite && c.command.bytes[0] == key()) {
            EXPECT_EQ(c.command.bytes[1], 0xFF);
            EXPECT_EQ(c.command.bytes[2], 0x7F);
            found = true;
            break;
        }
    EXPECT_TRUE(found);
    // The first value follows the marker's acknowledgement.
    EXPECT_EQ(writesOf(key()), std::vector<int>{32767});
    EXPECT_EQ(w->transfer->state(), State::Transmitting);
    EXPECT_EQ(wire(key()).size(), 2u);
    pump();
}

// The whole program held while the controller's acknowledgement came: the
// transfer's tick after the hold, before the reader has moved it, judges no
// deadline, and the transfer goes on to its end.
TEST_P(TransferTest, AnAcknowledgementThatWaitedForAHeldReaderIsNoTimeout)
{
    open();
    clickSend();
    holdWhileTheAcknowledgementComes();
    pump();
    EXPECT_EQ(w->transfer->state(), State::OK);
}

// The whole program held for 3 s while a value's acknowledgement came in
// time: its deadline is judged on when it arrived, and the transfer ends
// as it would without the hold.
TEST_P(TransferTest, AValueAcknowledgedInTimeDuringAHoldIsNoTimeout)
{
    open();
    clickSend();
    controller.run(20); // the start marker acknowledged, the first value out
    controller.run(20);
    ASSERT_EQ(w->transfer->state(), State::Transmitting);
    const std::size_t values = writesOf(key()).size();
    holdWhileTheAcknowledgementComes();
    pump();
    EXPECT_GT(writesOf(key()).size(), values);
    EXPECT_EQ(w->transfer->state(), State::OK);
    EXPECT_EQ(stored(brake()), expected());
}

TEST_P(TransferTest, LostAcknowledgementEndsInTimeoutWithProtectedModeOff)
{
    for (const int lost : {0, 5}) {
        SCOPED_TRACE(lost);
        open();
        controller.sim().switches().loseTableAck = lost;
        clickSend();
        pump();
        EXPECT_EQ(w->transfer->state(), State::Timeout);
        EXPECT_EQ(w->lblstate->text(), "Timeout");
        EXPECT_EQ(backColour(w->fraTransmit), QColor(Qt::red));
        // No value after the one left unacknowledged.
        EXPECT_EQ(wire(key()).size(), static_cast<std::size_t>(lost + 1));
        EXPECT_EQ(wire(CTRL_SECURE_MODE).back(), kSecureOff);
        EXPECT_FALSE(link.streamOwner);
        if (lost == 5)
            kv::test::SaveShot(*w, "frmRoadSimul-timeout");
        finish(w);
    }
    w = nullptr;
}

TEST_P(TransferTest, WrongReadBackEndsInErrorAtItsIndex)
{
    open();
    controller.sim().switches().wrongReadBack = 7;
    clickSend();
    pump();
    EXPECT_EQ(w->transfer->state(), State::Error);
    EXPECT_EQ(w->lblstate->text(), "Error");
    EXPECT_EQ(w->transfer->errorIndex(), 7);
    EXPECT_EQ(backColour(w->fraTransmit), QColor(Qt::red));
    EXPECT_EQ(wire(CTRL_SECURE_MODE).back(), kSecureOff);
    EXPECT_FALSE(link.streamOwner);
    // The device link has the controller's bytes again.
    link.state.identity.fw_version_text.clear();
    controller.command("V");
    controller.run(40);
    EXPECT_FALSE(link.state.identity.fw_version_text.isEmpty());
}

TEST_P(TransferTest, VerifyAloneComparesWithTheCurrentTable)
{
    open();
    clickSend();
    pump();
    ASSERT_EQ(w->transfer->state(), State::OK);
    forget();
    clickVerify();
    // A new transfer stops the pending end of the previous one.
    EXPECT_FALSE(w->transfer->Timer1->isActive());
    EXPECT_EQ(w->lblstate->text(), "Verifiying");
    pump();
    EXPECT_EQ(w->transfer->state(), State::OK);
    EXPECT_TRUE(writesOf(key()).empty());
    // A change after sending shows as an error.
    if (brake()) {
        w->valveTable[3].a += 60;
    } else {
        w->txtCoef[0]->setText("200");
    }
    w->transfer->Timer1_Timer();
    clickVerify();
    pump();
    EXPECT_EQ(w->transfer->state(), State::Error);
}

TEST_P(TransferTest, SilentControllerTimesOutAfterHalfASecond)
{
    open();
    controller.sim().faults().setSilent(true);
    clickSend();
    controller.run(480);
    w->transfer->tmrTransfer_Timer();
    EXPECT_TRUE(w->transfer->running());
    controller.run(40);
    w->transfer->tmrTransfer_Timer();
    EXPECT_EQ(w->transfer->state(), State::Timeout);
}

// The program held up past the value's half second while the controller
// acknowledged in time: the transfer's tick comes before the port's poll
// and finds the acknowledgement waiting there.
TEST_P(TransferTest, AnAcknowledgementWaitingInThePortIsNotLate)
{
    open();
    clickSend();
    controller.run(20); // the start marker acknowledged, the first value out
    ASSERT_EQ(w->transfer->state(), State::Transmitting);
    controller.harness().step(20); // acknowledged, not yet read
    const std::size_t values = writesOf(key()).size();
    clock.advance(600);
    ASSERT_TRUE(kv::test::waitUntil([&] { return chart.link().PollLink(); }, 2000));
    w->transfer->tmrTransfer_Timer();
    EXPECT_EQ(w->transfer->state(), State::Transmitting);
    EXPECT_TRUE(w->transfer->running());
    controller.harness().step(20);
    EXPECT_EQ(writesOf(key()).size(), values + 1) << "the next value went out";
}

TEST_P(TransferTest, ClosingTheOverlayStopsTheTransfer)
{
    open();
    clickSend();
    controller.run(100);
    w->cmdCerrar->click();
    EXPECT_FALSE(w->transfer->running());
    EXPECT_FALSE(w->fraTransmit->isVisible());
    EXPECT_EQ(wire(CTRL_SECURE_MODE).back(), kSecureOff);
    EXPECT_FALSE(link.streamOwner);
}

INSTANTIATE_TEST_SUITE_P(Tables, TransferTest,
                         ::testing::Values(TransferCase{"brake", true},
                                           TransferCase{"road", false}),
                         [](const auto &info) { return std::string(info.param.name); });

// Other bytes keep coming, but never the one waited for.
struct DeadlineCase {
    const char *name;
    bool brake;
    bool verifyOnly;
    int limitMs; // 0: no overall limit
};

class DeadlineTest : public RoadSimulTest, public ::testing::WithParamInterface<DeadlineCase>
{
protected:
    // Lets `ms` pass with a stray byte every 100 ms; false once the transfer
    // ended.
    bool stray(int ms)
    {
        for (int t = 0; t < ms; t += 100) {
            clock.advance(100);
            link.deliver(0x31, clock.nowMs());
            w->transfer->tmrTransfer_Timer();
            if (!w->transfer->running())
                return false;
        }
        return true;
    }
};

TEST_P(DeadlineTest, ValueAndRecordLimitsHoldDespiteOtherBytes)
{
    const DeadlineCase &c = GetParam();
    open();
    if (c.verifyOnly) {
        controller.sim().faults().setSilent(true);
        (c.brake ? w->cmdVerifyBrake : w->cmdVerifyRoad)->click();
    } else {
        controller.sim().switches().loseTableAck = 2; // the second value's
        (c.brake ? w->cmdSendBrake : w->cmdSendRoad)->click();
        for (int t = 0; t < 200 && writesOf(key(c)).size() < 3; t += 20)
            controller.run(20);
        ASSERT_EQ(writesOf(key(c)).size(), 3u);
    }
    if (c.limitMs == 0) {
        EXPECT_TRUE(stray(8000));
        w->cmdCerrar->click();
        return;
    }
    EXPECT_TRUE(stray(c.limitMs - 200));
    EXPECT_FALSE(stray(400));
    EXPECT_EQ(w->transfer->state(), State::Timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, DeadlineTest,
    ::testing::Values(DeadlineCase{"brakeValue", true, false, 2000},
                      DeadlineCase{"brakeRecord", true, true, 5000},
                      DeadlineCase{"roadValue", false, false, 0},
                      DeadlineCase{"roadRecord", false, true, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RoadSimulTest, MissingValueByteOfARecordIsAnError)
{
    open();
    controller.sim().faults().setSilent(true);
    w->cmdVerifyRoad->click();
    link.deliver(CTRL_ROAD_TABLE, clock.nowMs());
    link.deliver(3, clock.nowMs());
    clock.advance(501);
    w->transfer->tmrTransfer_Timer();
    EXPECT_EQ(w->transfer->state(), State::Error);
    EXPECT_EQ(w->transfer->errorIndex(), 0);
}

TEST_F(RoadSimulTest, OverlayProgressShot)
{
    open();
    w->cmdSendBrake->click();
    for (int t = 0; t < 20000 && w->transfer->progress() < 40; t += 20)
        controller.run(20);
    EXPECT_EQ(w->lblstate->text(), "Transmitting");
    EXPECT_GE(w->pgr->value(), 40);
    kv::test::SaveShot(*w, "frmRoadSimul-overlay");
    pump();
}

TEST_F(RoadSimulTest, ClosedPortSendsNothingForTheBrakeMap)
{
    open();
    link.state.link.port_open = false;
    w->cmdSendBrake->click();
    w->cmdVerifyBrake->click();
    w->cmdVerifyRoad->click();
    EXPECT_FALSE(w->fraTransmit->isVisible());
    // The road table's Send still runs and times out.
    w->cmdSendRoad->click();
    EXPECT_TRUE(w->transfer->running());
    clock.advance(600);
    w->transfer->tmrTransfer_Timer();
    EXPECT_EQ(w->transfer->state(), State::Timeout);
    link.state.link.port_open = true;
}

} // namespace
} // namespace kv::controllerwin::test
