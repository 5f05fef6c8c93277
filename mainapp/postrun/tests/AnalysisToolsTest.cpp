// The histogram picture and window, and the manual scales and power ranges
// windows opened from a loaded main window and changing the chart at once.
#include "mainapp/mainwindow/tests/ProgramFixture.h"

#include "RecordedTest.h"
#include "chartcontrol/KVView38.h"
#include "mainapp/common/MainWindowHelpers.h"
#include "mainapp/postrun/HistoPlot.h"
#include "mainapp/postrun/frmHPranges.h"
#include "mainapp/postrun/frmHisto.h"
#include "mainapp/postrun/frmManual.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <map>

using kv::mainwindow::test::ProgramTest;
using namespace kv::postrun;

namespace
{

using Fixture = std::map<int, float>;

// The fixture is captured by copy, so the returned function stays valid after its source goes
// away; a bin missing from the map reads as 0.
HistoBins binsOf(const Fixture &f)
{
    return [f](int b) {
        const auto it = f.find(b);
        return it == f.end() ? 0.f : it->second;
    };
}

// Bins 310 .. 420 filled, the peak at 3.50.
Fixture ratioFixture()
{
    // Twelve bins, 310 to 420 in steps of 10, each at 10; bin 350 is then raised to 40, the peak
    // that the histo value 3.5 points at.
    Fixture f;
    for (int b = 310; b <= 420; b += 10)
        f[b] = 10;
    f[350] = 40;
    return f;
}

QImage render(const Fixture &f, float histo)
{
    // Same size as the picture tests check against, with a white background so darkAt sees only
    // drawn ink.
    QImage image(600, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const HistoBins bins = binsOf(f);
    DrawHisto(painter, image.size(), HistoRangeOf(bins, histo), bins, histo);
    return image;
}

bool darkAt(const QImage &image, int x, int y)
{
    // A pixel counts as drawn when its gray level is below half, so both black and blue ink are
    // caught.
    return qGray(image.pixel(x, y)) < 128;
}

// Expected outcomes: the ratio fixture gives range 3 to 5 with peak 40; a bin at 2700 is ignored;
// a bin at exactly 2500 pushes hi to 26; with no bins, lo 25 stays above hi 1 and the peak is 0.
TEST(HistoRange, FromTheFilledBinsUpTo2500)
{
    Fixture wide = ratioFixture();
    wide[2700] = 5;
    Fixture top = ratioFixture();
    top[2500] = 5;
    const struct {
        const char *name;
        Fixture bins;
        int lo, hi, peak;
    } cases[] = {
        {"310 to 420", ratioFixture(), 3, 5, 40},
        {"a bin above 2500", wide, 3, 5, 40},
        {"a bin at 2500", top, 3, 26, 40},
        {"all empty", {}, 25, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const HistoRange r = HistoRangeOf(binsOf(c.bins), 3.5f);
        EXPECT_EQ(r.lo, c.lo);
        EXPECT_EQ(r.hi, c.hi);
        EXPECT_EQ(r.peak, c.peak);
    }
}

TEST(HistoPicture, BarsAxisAndPeakOnTheImage)
{
    const QImage image = render(ratioFixture(), 3.5f);
    const HistoRange range{3, 5, 40};
    // Drawing coordinates are 15 times the pixel coordinates. The axis row is (6000 - 500) / 15 =
    // 366 pixels down, and px maps a value through HistoX back to the nearest pixel.
    const int width = 600 * 15;
    const int base = (400 * 15 - 500) / 15;
    const auto px = [&](double v) { return int(HistoX(range, width, v) / 15.0 + 0.5); };
    // The axis, and a bar at 3.10 and at 4.20 just above it.
    EXPECT_TRUE(darkAt(image, 300, base));
    for (double v : {3.1, 4.2})
        EXPECT_TRUE(darkAt(image, px(v), base - 5)) << v;
    // Nothing between the bars, and none left of 3.10.
    EXPECT_FALSE(darkAt(image, px(3.15), base - 5));
    // Two pixels right of the 3.00 position, clear of any tick, where no bar should be.
    EXPECT_FALSE(darkAt(image, px(3.0) + 2, base - 5));
    // The peak bar (blue) reaches the top, its box sits at the top.
    EXPECT_EQ(image.pixelColor(px(3.5), base - 100), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(px(3.5) + 20, 2), QColor(Qt::blue));
    // A tick at 5, the range's end.
    EXPECT_TRUE(darkAt(image, px(5), base + 5));

    Fixture wide = ratioFixture();
    wide[2700] = 5;
    // A pixel-for-pixel equal image shows that the bin at 2700 added no ink anywhere.
    EXPECT_EQ(render(wide, 3.5f), image); // bins above 2500 draw nothing
}

TEST(HistoPicture, PeakZeroDrawsNothing)
{
    QImage blank(600, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(render({}, 0.f), blank);
    Fixture f = ratioFixture();
    // With histo 2.0 the peak bin is 200, which is empty, so nothing is drawn even though other
    // bins are filled.
    EXPECT_EQ(render(f, 2.0f), blank); // the peak's own bin is empty
}

// Returns the first visible top-level window of type W, or null when none is shown; a window
// deleted on close is no longer found.
template <typename W>
W *shown()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *w = dynamic_cast<W *>(top); w && w->isVisible())
            return w;
    return nullptr;
}

void leave(QLineEdit *field)
{
    // Sends the focus-out event directly, so the window applies the field without the focus having
    // to move elsewhere.
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(field, &out);
}

void retype(QLineEdit *field, const QString &text)
{
    // Clears the field, then types key by key so the field's own key handling runs, such as
    // turning a comma into a point.
    field->selectAll();
    field->del();
    QTest::keyClicks(field, text);
}

class ToolWindowsTest : public ProgramTest
{
protected:
    ToolWindowsTest()
    {
        // Each window test starts on a loaded, visible main window holding one recorded test named
        // A.
        w().Form_Load({});
        kv::test::AddRecordedTest(chart(), w().tests, "A", 50);
        w().show();
    }
    kv::chart::KVView38 &chart() { return *w().oGraphs; }
};

TEST_F(ToolWindowsTest, HistogramOpensFromTheMenuAsAToolWindow)
{
    bool &flag = program.link.state.windows.tool_window_open;
    w().menus.mnHistograma->trigger();
    auto *histo = shown<frmHisto>();
    ASSERT_NE(histo, nullptr);
    EXPECT_TRUE(histo->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flag);
    histo->resize(500, 300);
    // The picture follows the window's size, 33 pixels narrower and 47 pixels shorter.
    EXPECT_EQ(histo->pic->size(), QSize(500 - 33, 300 - 47));
    QTest::keyClick(histo, Qt::Key_Escape);
    EXPECT_FALSE(flag);
    EXPECT_EQ(shown<frmHisto>(), nullptr);
}

TEST_F(ToolWindowsTest, HistogramNamesItsAxisAndShowsItsLastLabelWhole)
{
    chart().setTestsel(0);
    chart().HPcalculate(); // engine 2.5 times the roller: ticks 2.00 to 4.00
    w().menus.mnHistograma->trigger();
    auto *histo = shown<frmHisto>();
    ASSERT_NE(histo, nullptr);
    const QImage image = histo->pic->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
    // 500 drawing units at 15 per pixel place the axis 33 pixels above the image's bottom.
    const int base = image.height() - 500 / 15; // the axis
    // Returns the rightmost column holding dark ink inside the area, clipped to the image, or -1
    // when the area is blank.
    const auto inkIn = [&](QRect area) {
        int right = -1;
        area = area.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (darkAt(image, x, y))
                    right = std::max(right, x);
        return right;
    };
    // The labels under the axis: the last, 4.00, ends inside the picture.
    const int labels = inkIn(QRect(0, base + 14, image.width(), 20));
    // The last label ends within the last 40 pixels but not in the final 2, so it is neither cut
    // off nor pushed inward.
    EXPECT_GT(labels, image.width() - 40);
    EXPECT_LT(labels, image.width() - 2);
    // The axis's title above its right end.
    EXPECT_GT(inkIn(QRect(image.width() - 50, base - 18, 50, 16)), 0);
    // A screenshot is saved only when the environment names a folder.
    if (const QString folder = qEnvironmentVariable("KV_WINDOW_SHOTS"); !folder.isEmpty())
        histo->grab().save(folder + "/frmHisto.png");
}

TEST_F(ToolWindowsTest, ManualScalesReachTheChartAtOnce)
{
    chart().setAutoScale(1);
    QTest::mouseClick(w().cmdManual, Qt::LeftButton);
    auto *manual = shown<frmManual>();
    ASSERT_NE(manual, nullptr);
    EXPECT_TRUE(manual->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(manual->chkManual->isChecked());
    retype(manual->txtCampo[0], "1,5"); // the comma becomes a point
    EXPECT_EQ(manual->txtCampo[0]->text(), "1.5");
    manual->chkManual->click();
    EXPECT_EQ(chart().AutoScale(), 0);
    EXPECT_FLOAT_EQ(chart().ScaleInfo(-1), 1.5f);
    retype(manual->txtCampo[2], "6000");
    leave(manual->txtCampo[2]);
    EXPECT_FLOAT_EQ(chart().ScaleInfo(-3), 6000.f);
    EXPECT_EQ(manual->txtCampo[0]->text(), "1.5"); // read back, one decimal
    EXPECT_EQ(manual->txtCampo[2]->text(), "6000");

    retype(manual->txtCampo[1], "1200");
    leave(manual->txtCampo[1]);
    EXPECT_FLOAT_EQ(chart().ScaleInfo(-2), 1200.f);
    retype(manual->txtCampo[1], "abc");
    leave(manual->txtCampo[1]);
    EXPECT_EQ(chart().ScaleInfo(-2), 0.f); // not a number: 0

    manual->chkManual->click(); // automatic again: the ranges stay
    EXPECT_NE(chart().AutoScale(), 0);
    EXPECT_FLOAT_EQ(chart().ScaleInfo(-3), 6000.f);

    manual->chkBlockScroll->click();
    EXPECT_EQ(chart().BlockScroll(), 1);
    manual->cmdAceptar->click();
    EXPECT_EQ(shown<frmManual>(), nullptr);
}

// Manual scales kept from the last session show on the button at start.
class ManualButtonTest : public ProgramTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(ManualButtonTest, StoredScaleModeColoursTheButtonAtLoad)
{
    // Only the stored value "0" (manual scales) should leave the button highlighted after the
    // load.
    store("scale", "autoscale", GetParam());
    w().Form_Load({});
    const QColor back = w().cmdManual->palette().color(QPalette::Button);
    EXPECT_EQ(back == kv::common::kHighlight, QString(GetParam()) == "0");
}

INSTANTIATE_TEST_SUITE_P(ManualOrAutomatic, ManualButtonTest, ::testing::Values("0", "1"));

TEST_F(ToolWindowsTest, PowerRangesReachTheChartAndTheGridAtOnce)
{
    QTest::mouseClick(w().cmdRanges, Qt::LeftButton);
    auto *ranges = shown<frmHPranges>();
    ASSERT_NE(ranges, nullptr);
    EXPECT_TRUE(ranges->windowFlags() & Qt::WindowStaysOnTopHint);
    retype(ranges->txtCampo[0], "2000");
    retype(ranges->txtCampo[1], "5000");
    // A field that is not a number reaches the chart as 0, which avTimeEnd confirms below.
    retype(ranges->txtCampo[3], "x");
    // Choosing the second option turns averaging on and reveals grid column 5; the first option
    // turns it off and hides columns 5 and 6.
    ranges->optRange[1]->click();
    EXPECT_EQ(chart().EnableAverageHP(), 1);
    EXPECT_FLOAT_EQ(chart().avRPMini(), 2000.f);
    EXPECT_FLOAT_EQ(chart().avRPMend(), 5000.f);
    EXPECT_EQ(chart().avTimeEnd(), 0.f);
    EXPECT_GT(w().grd->columnWidth(5), 0);

    ranges->optRange[0]->click();
    EXPECT_EQ(chart().EnableAverageHP(), 0);
    EXPECT_EQ(w().grd->columnWidth(5), 0);
    EXPECT_EQ(w().grd->columnWidth(6), 0);
    retype(ranges->txtCampo[2], "3");
    leave(ranges->txtCampo[2]);
    EXPECT_FLOAT_EQ(chart().avTimeIni(), 3.f); // stored while off
    EXPECT_EQ(ranges->txtCampo[2]->text(), "3");
    QTest::keyClick(ranges, Qt::Key_Escape);
    EXPECT_EQ(shown<frmHPranges>(), nullptr);
}

} // namespace
