// The control as a widget: defaults, property rules, painting, rendering,
// the poll timer and the end of its life.
#include "chartcontrol/KVView38.h"

#include "PtyPair.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <limits>
#include <set>

using namespace kv::chart;

namespace
{

// Tests below expect this value to draw as QColor(255, 0, 0), so the low byte of a Colour holds
// red.
constexpr Colour kRed = 0x0000FF;

// A control with a live roller channel and one loaded test of 500 samples
// at 50 per second whose roller rises from 0 to 998 rpm, drawn in red.
class KVView38Test : public ::testing::Test
{
protected:
    // Sample i holds 2i against a maximum of 1000, so the whole trace fits the scale. The
    // background is set to 0, so red pixels can only come from the trace.
    KVView38Test()
    {
        control.resize(800, 400);
        control.setBackColor(0);
        control.setGch(0, chkey, 48);
        control.setGch(0, chmax, 1000.0f);
        control.setGch(0, chscale_visible, 1);
        control.AddTest(500);
        EXPECT_EQ(control.AddCh(48, 0), 0);
        control.setInfo(0, chcolor, kRed);
        for (int i = 0; i < 500; ++i)
            control.setDataMatrix(i, 0, 2.0f * static_cast<float>(i));
    }

    // Counts exact colour matches pixel by pixel; anti-aliased edges that differ by one step are
    // not counted.
    static int countColour(const QImage &img, QColor c)
    {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += img.pixelColor(x, y) == c;
        return n;
    }

    // A black canvas, so any pixel Render leaves untouched stays black and a coloured trace stands
    // out.
    static QImage blank(int w = 800, int h = 400)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::black);
        return img;
    }

    KVView38 control;
};

} // namespace

TEST(KVView38Defaults, ANewControlStartsFromItsDefaults)
{
    KVView38 c;
    EXPECT_EQ(c.Xname(), QStringLiteral("RPM"));
    EXPECT_FLOAT_EQ(c.zoom(), 1);
    EXPECT_EQ(c.SimulationInterval(), 5000);
    EXPECT_EQ(c.filterSpeed(), 1);
    EXPECT_EQ(c.AlgorithmCompatibility(), 1);
    EXPECT_FLOAT_EQ(c.offsetY(), 0);
    EXPECT_TRUE(c.RemoteHost().isEmpty());
    EXPECT_EQ(c.testsel(), 0);
    EXPECT_EQ(c.testcount(), 0);
    EXPECT_EQ(c.mode(), 0);
    EXPECT_EQ(c.SimulationTime(), 0);
    EXPECT_EQ(c.AddLosses(), 0);
    EXPECT_EQ(c.FilterA(), 0);
    EXPECT_EQ(c.LowPass2(), 0);
    // testsel 0 is the live test, which holds no samples yet.
    EXPECT_EQ(c.count(), 0); // resolves to the live test
    EXPECT_EQ(c.screenScale().caption, QStringLiteral("RPM"));
    EXPECT_EQ(c.printScale().caption, QStringLiteral("s"));
    EXPECT_FLOAT_EQ(c.screenScale().offsetY, 0.7f); // the scales keep their own
    EXPECT_FLOAT_EQ(c.ScaleInfo(item_time), 5);     // adjusted once at construction
}

// A zoom below 1 is raised to 1, and going back to zoom 1 also resets both scrolls to 0. A zoom
// above 32 is capped at 32. On screen the vertical zoom follows the horizontal only up to 2, so
// zoom 3 gives zoomX 3 and zoomY 2. Blocking scroll resets the zoom and the scroll. OffsetY is
// clamped to 0.1..1 and copied into both the screen and the print scale.
TEST_F(KVView38Test, ZoomScrollAndOffsetRules)
{
    control.setScroll(0.5f);
    control.setScrollY(0.2f);
    control.setZoom(0.5f);
    EXPECT_FLOAT_EQ(control.zoom(), 1);
    EXPECT_FLOAT_EQ(control.scroll(), 0);
    EXPECT_FLOAT_EQ(control.ScrollY(), 0);
    control.setZoom(40);
    EXPECT_FLOAT_EQ(control.zoom(), 32);
    control.setZoom(3);
    EXPECT_FLOAT_EQ(control.screenScale().zoomX, 3);
    EXPECT_FLOAT_EQ(control.screenScale().zoomY, 2);
    control.setScroll(0.4f);
    control.setBlockScroll(1);
    EXPECT_FLOAT_EQ(control.zoom(), 1);
    EXPECT_FLOAT_EQ(control.scroll(), 0);

    control.setOffsetY(0.05f);
    EXPECT_FLOAT_EQ(control.offsetY(), 0.1f);
    control.setOffsetY(0.5f);
    EXPECT_FLOAT_EQ(control.screenScale().offsetY, 0.5f);
    EXPECT_FLOAT_EQ(control.printScale().offsetY, 0.5f);
    control.setOffsetY(1.5f);
    EXPECT_FLOAT_EQ(control.offsetY(), 1.0f);
}

// With two tests, the cursor selection is clamped to 0..1: 7 becomes 1 and -3 becomes 0. The
// second cursor reports -1 when it lands on a hidden test. On a control with no tests, the first
// cursor reports -1.
TEST_F(KVView38Test, CursorTestSelectionsAreClamped)
{
    control.AddTest(100);
    control.setTestSelCUR(7);
    EXPECT_EQ(control.TestSelCUR(), 1);
    control.setTestSelCUR(-3);
    EXPECT_EQ(control.TestSelCUR(), 0);
    control.setTest(TD_Visible, 0); // test 0 (the newest) hidden
    control.setTestSelCUR2(0);
    EXPECT_EQ(control.TestSelCUR2(), -1);
    control.setTestSelCUR2(9);
    EXPECT_EQ(control.TestSelCUR2(), 1);

    KVView38 empty;
    empty.setTestSelCUR(0);
    EXPECT_EQ(empty.TestSelCUR(), -1);
}

// Channel indices wrap around: -1 selects the last of two channels and 2 selects the first. The
// chosen index is mirrored into the loaded test's selectedChannel, and an unknown key is ignored.
TEST_F(KVView38Test, SelectingChannelsByIndexAndKey)
{
    control.setGch(1, chkey, 65);
    control.setTestsel(0);
    control.AddCh(65, 0);
    control.setSelCh(-1);
    EXPECT_EQ(control.SelCh(), 1);
    EXPECT_EQ(control.SelKey(), 65);
    EXPECT_EQ(control.model().loadedTest(0)->selectedChannel, 1);
    EXPECT_EQ(control.model().loadedTest(0)->currentChannel(),
              control.model().loadedTest(0)->channelAt(1));
    control.setSelCh(2);
    EXPECT_EQ(control.SelCh(), 0);
    control.setSelKey(99); // no such channel: nothing changes
    EXPECT_EQ(control.SelKey(), 48);
}

// grab() paints the widget itself, while Render draws into the caller's painter. With its fifth
// argument 1, Render switches the print scale into printing with a white background.
TEST_F(KVView38Test, DrawnAndRenderedIntoAnImage)
{
    control.setMode(GM_MODE_TIME);
    const QImage shown = control.grab().toImage();
    // More than 300 red pixels means a trace runs across most of the 800 px width, not just a
    // stray dot.
    EXPECT_GT(countColour(shown, QColor(255, 0, 0)), 300);

    QImage img = blank();
    {
        QPainter p(&img);
        control.Render(&p, 800, 400, 0, 1, 0);
    }
    EXPECT_GT(countColour(img, QColor(255, 0, 0)), 300);
    EXPECT_EQ(control.printScale().printing, 1);
    EXPECT_EQ(control.printScale().BackColor, kWhite);
    // The picture's background is the caller's: left black.
    EXPECT_EQ(img.pixelColor(799, 399), QColor(0, 0, 0));
}

// The window is zoomed 4 times and scrolled halfway, yet the printed chart still starts at 0 with
// zoom 1.
TEST_F(KVView38Test, PrintModeShowsTheWholeRangeWhateverTheWindowShows)
{
    control.setZoom(4);
    control.setScroll(0.5f);
    control.grab();
    EXPECT_GT(control.screenScale().xMin, 0);
    QImage img = blank();
    QPainter p(&img);
    control.Render(&p, 800, 400, 0, 1, 0);
    EXPECT_FLOAT_EQ(control.printScale().xMin, 0);
    EXPECT_FLOAT_EQ(control.printScale().zoomX, 1);

    control.setMode(GM_MODE_RPM);
    // A fifth argument of 0 prints in time mode even though the control shows RPM. In that case
    // the print scale keeps the full zoom of 4 rather than the screen's cap of 2.
    control.Render(&p, 800, 400, 0, 0, 0); // a plain time chart
    EXPECT_EQ(control.printScale().mode, GM_MODE_TIME);
    EXPECT_FLOAT_EQ(control.printScale().zoomY, 4); // the full zoom, not capped
}

// With the last argument 1 every colour channel is halved, so red 255 is drawn as 127 and no full
// red is left.
TEST_F(KVView38Test, DarkRenderingHalvesTheColours)
{
    QImage img = blank();
    {
        QPainter p(&img);
        control.Render(&p, 800, 400, 0, 1, 1);
    }
    EXPECT_GT(countColour(img, QColor(127, 0, 0)), 300);
    EXPECT_EQ(countColour(img, QColor(255, 0, 0)), 0);
}

// The new test is test 0, drawn in green with 100 samples written. The red test must not be drawn
// at all. Every green pixel must fall between the pixels of samples 90 and 99, with 1 px of slack
// on each side for line width.
TEST_F(KVView38Test, IncrementalRenderingAddsOnlyTheNewestSamples)
{
    // A recording in progress: written up to sample 99.
    control.AddTest(500);
    control.AddCh(48, 0);
    control.setInfo(0, chcolor, 0x00FF00);
    for (int i = 0; i < 100; ++i)
        control.setDataMatrix(i, 0, 2.0f * static_cast<float>(i));
    control.grab(); // the screen geometry the increment draws on
    QImage img = blank();
    {
        QPainter p(&img);
        control.Render(&p, 800, 400, 100, 0, 0);
    }
    const ChartScale &s = control.screenScale();
    int left = 10000, right = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixelColor(x, y) == QColor(0, 255, 0)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_EQ(countColour(img, QColor(255, 0, 0)), 0); // no other test
    // At 50 samples per second, sample 90 sits at 1.8 s.
    EXPECT_GE(left, s.XToPixel(90 / 50.0f) - 1);
    EXPECT_LE(right, s.XToPixel(99 / 50.0f) + 1);
    EXPECT_LT(left, right);
}

// Three channels with no names give three axes of minimum width. The simulation print then puts
// its zero near the bottom, at offsetY 0.99, and shares ox 90 with the control.
TEST_F(KVView38Test, SimulationPictureHasEveryAxisAndItsZeroLow)
{
    control.setTestsel(TEST_SIMULATION);
    control.setCount(100);
    for (int key = 1; key <= 3; ++key) // nameless: each axis its narrowest width
        control.setInfo(control.AddCh(static_cast<std::int16_t>(key), 0), chname, QString());
    QImage img = blank(400, 200);
    QPainter p(&img);
    control.Render(&p, 400, 200, 0, 0, 0);
    EXPECT_FLOAT_EQ(control.printScale().offsetY, 0.99f);
    EXPECT_EQ(control.printScale().ox, 90);
    EXPECT_EQ(control.ox(), 90);
}

// With the first argument false every dirty rect redraws. With it true, a rect redraws only when
// it reaches the right or bottom tenth, that is x 720 or y 360 in 800 by 400. QRect(715, 0, 10,
// 10) ends at x 724 and redraws. QRect(710, 350, 10, 10) ends at (719, 359), short of both, and
// does not.
TEST_F(KVView38Test, ARepaintNearTheTopLeftKeepsTheChart)
{
    EXPECT_TRUE(RedrawsChart(false, QRect(0, 0, 800, 400), QRect(0, 0, 10, 10)));
    EXPECT_FALSE(RedrawsChart(true, QRect(0, 0, 800, 400), QRect(0, 0, 10, 10)));
    EXPECT_TRUE(RedrawsChart(true, QRect(0, 0, 800, 400), QRect(0, 0, 800, 400)));
    EXPECT_TRUE(RedrawsChart(true, QRect(0, 0, 800, 400), QRect(715, 0, 10, 10)));
    EXPECT_TRUE(RedrawsChart(true, QRect(0, 0, 800, 400), QRect(0, 355, 10, 10)));
    EXPECT_FALSE(RedrawsChart(true, QRect(0, 0, 800, 400), QRect(710, 350, 10, 10)));
}

TEST_F(KVView38Test, DrawingFailuresAreShownAfterThePaint)
{
    QStringList shown;
    control.setErrorPresenter([&](const QString &t) { shown << t; });
    // A width of 40000 makes the off-screen bitmap fail while painting.
    control.resize(40000, 10);
    control.grab();
    EXPECT_TRUE(shown.isEmpty()); // never from inside the paint handler
    // The failure is only delivered once the event loop runs.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Failed on CreateCompatibleBitmap")});
}

TEST_F(KVView38Test, MemoryErrorIsShownOnceAfterTheCallAndTheLoadResultReachesTheHost)
{
    QStringList shown;
    control.setErrorPresenter([&](const QString &t) { shown << t; });
    control.AddTest(10);
    control.AddCh(CH_ROLLER, 0);
    // The largest int32 as the second argument drives AddCh into its memory error, and the call
    // still returns 1.
    EXPECT_EQ(control.AddCh(CH_ENGINE, std::numeric_limits<std::int32_t>::max()), 1);
    EXPECT_TRUE(shown.isEmpty()); // never inside the call
    QCoreApplication::processEvents();
    EXPECT_EQ(shown, QStringList{QStringLiteral("Memory error")});
    // Later calls after the error must not show it again: the count stays at one.
    control.AddCh(CH_POWER, 0);
    control.setGch(5, chname, QStringLiteral("Oil"));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1);

    control.AddTest(2);
    control.AddCh(CH_ROLLER, 0);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.kv1"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A six-byte file, far shorter than a full test. Load still returns true and reports Truncated
    // through lastLoadResult.
    f.write("H#\x00\x00\x80\x3f", 6);
    f.close();
    EXPECT_TRUE(control.Load(path));
    EXPECT_EQ(control.lastLoadResult(), LoadResult::Truncated);
}

TEST_F(KVView38Test, PollTimerStartsAtTheFirstDrawAndRaisesOncomWhileAByteWaits)
{
    kv::test::PtyPair pty;
    ::setenv("KORVALINT_PORTS", ("3=" + pty.slavePath()).c_str(), 1);
    ASSERT_EQ(control.PortOpen(3), 1);
    pty.send(std::string("A"));
    auto *timer = control.findChild<QTimer *>(QStringLiteral("pollTimer"));
    ASSERT_NE(timer, nullptr);
    // The poll timer only starts once the control has been drawn, then ticks every 20 ms.
    EXPECT_FALSE(timer->isActive()); // never drawn: the link is not polled
    control.grab();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 20);

    QSignalSpy oncom(&control, &KVView38::Oncom);
    ASSERT_TRUE(oncom.wait(kv::test::generousMs(2000)));
    // Oncom is raised again on each poll while the byte stays unread. PortInput then yields 'A'
    // and, with nothing left, -1.
    ASSERT_TRUE(oncom.wait(kv::test::generousMs(2000))); // again for the same held byte
    EXPECT_EQ(control.PortInput(), 'A');
    EXPECT_EQ(control.PortInput(), -1);

    pty.send(std::string("B"));
    // A byte that arrives just before the close must raise nothing. The timer keeps ticking, so
    // the test can count two ticks and see no Oncom.
    control.PortClose();
    oncom.clear();
    QSignalSpy ticks(timer, &QTimer::timeout);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 2; }, kv::test::generousMs(2000)));
    EXPECT_EQ(oncom.count(), 0); // a closed link is not polled
}

// A removed test's memory waits for the control to idle after the last
// removal before it goes back: each removal starts the wait again.
TEST_F(KVView38Test, ARemovalStartsTheIdleWaitBeforeItsMemoryGoesBack)
{
    auto *timer = control.findChild<QTimer *>(QStringLiteral("giveBackTimer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    control.AddTest(500);
    control.RemoveTest(1);
    ASSERT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), KVView38::kGiveBackMs);
    timer->setInterval(0); // the idle time runs out now
    QSignalSpy ran(timer, &QTimer::timeout);
    ASSERT_TRUE(ran.wait(kv::test::generousMs(2000)));
    EXPECT_FALSE(timer->isActive());
    // Each later removal starts the single-shot wait again.
    control.RemoveTest(0);
    EXPECT_TRUE(timer->isActive());
}

// The give-back takes the GUI thread a while: one due while a test records
// waits for the recording's end, and then for the idle time again.
TEST_F(KVView38Test, MemoryGoesBackOnlyOnceNoTestRecords)
{
    auto *timer = control.findChild<QTimer *>(QStringLiteral("giveBackTimer"));
    ASSERT_NE(timer, nullptr);
    control.AddTest(500);
    control.RemoveTest(0);
    // setRunning(-1) marks a test as recording, so a give-back that falls due now is held back
    // rather than run.
    control.setRunning(-1);
    timer->setInterval(0);
    QSignalSpy ran(timer, &QTimer::timeout);
    ASSERT_TRUE(ran.wait(kv::test::generousMs(2000)));
    EXPECT_FALSE(timer->isActive()) << "nothing runs again while the test records";
    control.setRunning(0);
    EXPECT_TRUE(timer->isActive()) << "the give-back held off waits once the recording ended";
    ASSERT_TRUE(ran.wait(kv::test::generousMs(2000)));
    // A recording that starts and ends with no give-back pending leaves the timer stopped.
    control.setRunning(-1);
    control.setRunning(0);
    EXPECT_FALSE(timer->isActive()) << "nothing was owed";
}

TEST_F(KVView38Test, DestroyedWhilePlayingBack)
{
    // The control is on the heap so it can be deleted while its playback thread still runs.
    // setSimulationTime(1) starts the playback over 200 samples of three channels.
    auto *c = new KVView38;
    c->setTestsel(TEST_SIMULATION);
    c->setCount(200);
    for (int key = 1; key <= 3; ++key)
        c->AddCh(static_cast<std::int16_t>(key), 0);
    for (int i = 0; i < 200; ++i) {
        c->setDataMatrix(i, 0, 0.05f * static_cast<float>(i));
        c->setDataMatrix(i, 1, 3000);
        c->setDataMatrix(i, 2, 50);
    }
    c->setSimulationTime(1);
    EXPECT_TRUE(c->link().Playback().Playing());
    delete c; // stops and joins the playback first
}

TEST(KVView38Persistence, OnlyTheStockPropertiesAreKept)
{
    KVView38 a;
    a.setBackColor(0x102030);
    a.setForeColor(0x405060);
    QFont f(QStringLiteral("Serif"));
    f.setPixelSize(17);
    a.setFont(f);
    a.setZoom(4);
    QMap<QString, QString> bag;
    a.SaveProperties(bag);
    // Only BackColor, Font, ForeColor and Version are saved. Zoom is not persisted, so b stays at
    // zoom 1.
    EXPECT_EQ(bag.keys(), (QStringList{"BackColor", "Font", "ForeColor", "Version"}));
    EXPECT_EQ(bag.value("Version"), QStringLiteral("1.0"));

    KVView38 b;
    const Colour ambient = b.BackColor();
    b.LoadProperties(bag);
    EXPECT_EQ(b.BackColor(), 0x102030u);
    EXPECT_EQ(b.ForeColor(), 0x405060u);
    EXPECT_EQ(b.Font().pixelSize(), 17);
    EXPECT_FLOAT_EQ(b.zoom(), 1);

    // An unreadable colour makes BackColor fall back to the value b started with.
    bag["BackColor"] = QStringLiteral("not a colour");
    b.LoadProperties(bag);
    EXPECT_EQ(b.BackColor(), ambient);
}

TEST_F(KVView38Test, RendersOntoAPrinterPage)
{
    QTemporaryDir dir;
    // At screen resolution, the page's paint rect in pixels becomes the print scale's width. A PDF
    // larger than 1000 bytes shows that something was drawn on the page.
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("chart.pdf")));
    {
        QPainter p(&printer);
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        control.Render(&p, static_cast<std::int16_t>(page.width()),
                       static_cast<std::int16_t>(page.height()), 0, 1, 1);
    }
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("chart.pdf"))).size(), 1000);
    EXPECT_EQ(control.printScale().width,
              printer.pageLayout().paintRectPixels(printer.resolution()).width());
}

TEST(KVView38RecycleBin, MovesAFileToTheTrash)
{
    KVView38 c;
    // Created under the home folder, so the file can be moved to the user's trash. RecycleBin
    // returns 1 on a move and 0 once the file is gone.
    QTemporaryDir dir(QDir::home().filePath(QStringLiteral("testsXXXXXX")));
    const QString path = dir.filePath(QStringLiteral("old.kv1"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    EXPECT_EQ(c.RecycleBin(path), 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(c.RecycleBin(path), 0); // gone already: failure, nothing shown
}

TEST(KVView38RecycleBin, ANameTooLongIsRefusedNotCutShort)
{
    // Cut to its first 261 characters the name would name the folder the
    // file stands in.
    KVView38 c;
    QTemporaryDir dir(QDir::home().filePath(QStringLiteral("testsXXXXXX")));
    QString folder = dir.filePath(QString(100, QLatin1Char('a')));
    // The folder path is topped up with b's until it is exactly 261 characters, so the file's full
    // path is longer than 261. RecycleBin must refuse it and leave the file in place.
    folder += QLatin1Char('/') + QString(261 - folder.size() - 1, QLatin1Char('b'));
    ASSERT_EQ(folder.size(), 261);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/old.kv1");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(c.RecycleBin(path), 0);
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(KVView38Test, APartialRepaintRendersOnlyWhenItReachesTheRightOrBottomTenth)
{
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    control.repaint();
    const float before = control.screenScale().xRange;
    // setScaleInfo(-1, 100) changes xRange without repainting. A repaint of a 10 px corner at the
    // top left reuses the cached picture, so xRange is unchanged. A repaint at x 790, which is
    // past 720, renders again and picks up 100.
    control.setScaleInfo(-1, 100); // no redraw of its own
    control.repaint(QRect(0, 0, 10, 10));
    EXPECT_FLOAT_EQ(control.screenScale().xRange, before);
    control.repaint(QRect(790, 0, 10, 10));
    EXPECT_FLOAT_EQ(control.screenScale().xRange, 100);
}
