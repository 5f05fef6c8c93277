// Gauge layouts: the stored box value, the round trip through the settings
// and through an exported configuration file, the default layouts.
#include "GaugesFixture.h"

#include "mainapp/gauges/BoxValue.h"

#include "gaugecontrols/PropertyBag.h"
#include "gaugecontrols/gauge.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace kv::gaugewin::test
{
namespace
{

// Box values are comma-separated in the order left, top, width, height, foreColor, speed, key,
// max, min; writing always gives all nine fields, and reading also takes a line of six.
TEST(BoxValueTest, WritesNineFieldsAndReadsShortOnes)
{
    BoxValue b{3000, 0, 4000, 4000, 255, 0, QStringLiteral("1"), 14000, 0};
    // The last two numbers take a leading space where they are not negative, so max 14000 and min
    // 0 are written as " 14000" and " 0".
    EXPECT_EQ(WriteBoxValue(b), "3000,0,4000,4000,255,0,1, 14000, 0");
    // A fraction drops its leading zero, so 0.5 is written " .5", and a negative number puts its
    // minus sign where the space would be, giving "-20".
    b.max = 0.5f;
    b.min = -20;
    EXPECT_EQ(WriteBoxValue(b), "3000,0,4000,4000,255,0,1, .5,-20");

    // Six fields stop before the key, so the key stays without a value.
    const BoxValue six = ReadBoxValue(QStringLiteral("600, 300,1200,840,16711680,0"));
    EXPECT_EQ(six.left, 600);
    EXPECT_EQ(six.top, 300);
    EXPECT_EQ(six.foreColor, 16711680u);
    EXPECT_FALSE(six.key.has_value());

    // Each field is read on its own: "x" gives 0, "1e3" gives 1000, "&H10" and "&HFF&" are read as
    // hexadecimal 16 and 255, "2.5" rounds to 2, and the key is "A".
    const BoxValue big = ReadBoxValue(QStringLiteral("70000,x,1e3,&H10,&HFF&,2.5,A, 3.25,-1"));
    EXPECT_EQ(big.left, 70000) << "coordinates are 32-bit";
    EXPECT_EQ(big.top, 0);
    EXPECT_EQ(big.width, 1000);
    EXPECT_EQ(big.height, 16);
    EXPECT_EQ(big.foreColor, 255u);
    EXPECT_EQ(big.speed, 2) << "half to even";
    EXPECT_EQ(big.key, "A");
    EXPECT_FLOAT_EQ(big.max, 3.25f);
    EXPECT_FLOAT_EQ(big.min, -1);
}

using LayoutTest = GaugesTest;

// With nothing stored, the first opening writes each shown box's default line under "gauges", then
// the style, then the window's place under "frmGauge_gauges".
TEST_F(LayoutTest, FirstOpeningStoresTheDefaultLayout)
{
    gw.ShowGaugesWindow();
    EXPECT_EQ(stored("gauges", "gauge0"), "0,0,3000,3000,255,0,0, 300, 0");
    // The thermometer's left edge lands at 7500 twips, and its fields from the seventh on give key
    // A with that channel's max 900 and min 100.
    EXPECT_EQ(stored("gauges", "termo0").section(',', 0, 0), "7500") << "onto the grid";
    EXPECT_EQ(stored("gauges", "termo0").section(',', 6), "A, 900, 100") << "the channel's bounds";
    EXPECT_EQ(stored("gauges", "scroller0"), "") << "a hidden scroller is never stored";
    EXPECT_EQ(stored("gauges", "style"), "0");
    EXPECT_FALSE(stored("frmGauge_gauges", "window").isEmpty());
}

// The window's dials are designed in Arial: their stored properties keep
// the family as chosen, and they draw in the bundled sans standing in for it.
TEST_F(LayoutTest, TheDialsKeepTheirDesignFamilyAndDrawTheBundledOne)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    // Only the first two dials are checked: the bag holds what WriteProperties stores, and the
    // widget's font is what it draws with.
    for (kv::gauges::gauge *dial : {p.gauge[0], p.gauge[1]}) {
        kv::gauges::MemoryPropertyBag bag;
        dial->WriteProperties(bag);
        EXPECT_EQ(bag.read("FontName", ""), "Arial");
        EXPECT_EQ(dial->font().family(), "Liberation Sans");
    }
}

// In "running" mode with a test running, the first opening puts the two dials side by side at 15
// twips per pixel, so the second starts at 3000 twips, which is 200 pixels.
TEST_F(LayoutTest, FirstOpeningOfRunningPutsTheDialsSideBySide)
{
    link.state.run.test_running = true;
    MDIgauge *frame = gw.ShowGaugesWindow(QStringLiteral("running"));
    frmGauge &p = panel();
    EXPECT_EQ(p.gauge[1]->x() * 15, 3000);
    EXPECT_EQ(p.gauge[1]->widthTwips(), p.gauge[0]->widthTwips());
    // The panel's 6200 x 5010 twips; the decorations lie outside.
    EXPECT_EQ(frame->width(), 6200 / 15);
    // Integer division makes the frame 413 by 334 pixels.
    EXPECT_EQ(frame->height(), 5010 / 15);
    snapshot(frame, "running");
}

// Changes made on the open panel reach the settings when it closes and come back when it reopens.
TEST_F(LayoutTest, RoundTripThroughTheSettings)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    // MoveSelectedBox acts on selected_box, so the box is chosen first; 4500, 3600 twips are 300,
    // 240 pixels.
    p.selected_box = p.number[1];
    p.MoveSelectedBox(4500, 3600);
    p.number[0]->hide();
    p.termo[0]->setMax(700);
    p.ApplyStyle(2);
    p.background = QStringLiteral("&H4080&");
    p.ApplyBackground();
    reopen();

    frmGauge &q = panel();
    // number[0] is hidden and not stored, so the moved number[1], key 3, is written as number0 and
    // becomes the first member after reopening.
    EXPECT_EQ(stored("gauges", "number0").section(',', 6, 6), "3") << "shown boxes without gaps";
    EXPECT_EQ(q.number[0]->Key(), "3");
    EXPECT_EQ(q.number[0]->pos(), QPoint(300, 240));
    EXPECT_EQ(q.termo[0]->Max(), 700);
    EXPECT_EQ(q.style, 2);
    EXPECT_EQ(q.number[0]->Style(), 2);
    EXPECT_EQ(q.background, "&H4080&");
    // The low byte of &H4080& is red, so this is red 0x80, green 0x40 and no blue.
    EXPECT_EQ(q.palette().color(QPalette::Window), QColor(0x80, 0x40, 0));
    EXPECT_EQ(q.gauge[0]->Background(), "&H4080&");
}

// Stored lines are read past missing indices, and the empty number9 adds no box, so three boxes
// are loaded.
TEST_F(LayoutTest, ReadingGoesPastGapsAndKeepsUnknownChannels)
{
    store("frmGauge_gauges", "window", "0,0,14115,5010,0");
    store("gauges", "number0", "600,300,1200,840,16711680,0");
    store("gauges", "number3", "450,0,1200,840,255,3,A, 0, 0");
    store("gauges", "number5", "900,0,1200,840,255,1,Z, 77, 0");
    store("gauges", "number9", "");
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    EXPECT_EQ(p.boxes_loaded, 3);
    // 600, 300 twips give 40, 20 pixels.
    EXPECT_EQ(p.number[0]->pos(), QPoint(40, 20));
    EXPECT_EQ(p.number[0]->Key(), "2") << "six fields keep the key";
    // The stored boxes fill the members in order: number3 and number5 are
    // the second and third.
    EXPECT_TRUE(p.number[1]->isVisible());
    EXPECT_EQ(p.number[1]->x() * 15, 300) << "moved onto the grid by the channel defaults";
    EXPECT_EQ(p.number[1]->Caption(), "Exhaust");
    // A stored max of 0 leaves channel A's 900 in place; for the unknown channel Z neither the
    // caption nor the stored max 77 is taken.
    EXPECT_EQ(p.number[1]->Max(), 900) << "max 0 keeps the channel's";
    EXPECT_EQ(p.number[2]->Caption(), "Load Cell") << "channel Z unknown: caption kept";
    EXPECT_NE(p.number[2]->Max(), 77);
    // Members past the loaded boxes stay hidden.
    EXPECT_TRUE(p.number[3]->isHidden());
}

// Lines fill the members in their order, not by their index, so gauge255 and termo9 take the first
// members and no members are made for the indices in between.
TEST_F(LayoutTest, EachStoredLineMakesOneBoxWithinTheScreen)
{
    // A layout written elsewhere: a dial stored at index 255 and a
    // thermometer at index 9, both 300,000 twips wide.
    ASSERT_TRUE(QFile::copy(QStringLiteral(GAUGES_TEST_DATA "/gauge255.ini"),
                            QString::fromStdString(home.configDir()) + "/kv1_38.ini"));
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    EXPECT_EQ(p.boxes_loaded, 2);
    EXPECT_EQ(p.gauge.size(), 2) << "no copies fill the gap";
    EXPECT_EQ(p.termo.size(), 2);
    // Each loaded box and its surface are kept within the primary screen's size, even though the
    // stored width is 300,000 twips.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    for (kv::gauges::GaugeBase *box : {static_cast<kv::gauges::GaugeBase *>(p.gauge[0]),
                                       static_cast<kv::gauges::GaugeBase *>(p.termo[0])}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->isVisible());
        EXPECT_LE(box->width(), screen.width());
        EXPECT_LE(box->height(), screen.height());
        EXPECT_LE(box->surface().width(), screen.width());
        EXPECT_LE(box->surface().height(), screen.height());
    }
    EXPECT_EQ(p.termo[0]->Caption(), "Exhaust");
    // Only one dial line is stored, so the second dial stays hidden.
    EXPECT_TRUE(p.gauge[1]->isHidden());
}

// Export writes the layout lines to a configuration file, and import sets the open panel from such
// a file; the file name comes from `paths`.
TEST_F(LayoutTest, ExportAndImportThroughAConfigurationFile)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    p.selected_box = p.gauge[1];
    p.MoveSelectedBox(6000, 600);
    const QString before = stored("gauges", "gauge1");
    const QString file = QString::fromStdString(home.root()) + "/layout.cfg";
    paths = {file};
    p.ExportConfig();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Each line is the entry's name, a tab and a bar, then the stored value.
    EXPECT_TRUE(text.contains("gauge1\t|6000,600,")) << text.toStdString();
    EXPECT_FALSE(stored("gauges", "gauge0").isEmpty()) << "the settings keep their layout";

    // Import undoes the later move and the style change: 6000, 600 twips give 400, 40 pixels, and
    // the style goes back to 0.
    p.MoveSelectedBox(0, 3000);
    p.ApplyStyle(1);
    p.ImportConfig();
    EXPECT_EQ(p.gauge[1]->pos(), QPoint(400, 40));
    EXPECT_EQ(p.style, 0);
    // The settings keep the old value until the panel closes and writes its layout.
    EXPECT_EQ(stored("gauges", "gauge1"), before) << "the import reaches it at closing";
    reopen();
    EXPECT_EQ(panel().gauge[1]->pos(), QPoint(400, 40));

    // An empty `paths` stands for a cancelled dialog, and the import then changes nothing.
    paths.clear();
    panel().MoveSelectedBox(0, 0);
    panel().ImportConfig(); // cancelled
    EXPECT_EQ(panel().gauge[1]->pos(), QPoint(400, 40));
}

// A configuration file changes only what it holds: one without the panel's
// lines leaves its style, background and picture as they were.
TEST_F(LayoutTest, AConfigurationFileWithoutTheLayoutChangesNothing)
{
    gw.ShowGaugesWindow();
    frmGauge &p = panel();
    p.ApplyStyle(1);
    p.background = "255";
    p.bitmap = QString::fromStdString(home.root()) + "/back.png";
    p.ApplyBackground();
    const QString file = QString::fromStdString(home.root()) + "/other.cfg";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file holds a single line of another group, in the same tab-and-bar form, ending in CR
    // LF.
    f.write("kv1_38\t|main\t|max_speed\t| 222\r\n");
    f.close();
    paths = {file};
    p.ImportConfig();
    EXPECT_EQ(p.style, 1);
    EXPECT_EQ(p.background, "255");
    EXPECT_EQ(p.bitmap, QString::fromStdString(home.root()) + "/back.png");
}

} // namespace
} // namespace kv::gaugewin::test
