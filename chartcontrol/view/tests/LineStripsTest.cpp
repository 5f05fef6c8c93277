/*
 * Checks that drawing lines through the shared strip path (LineStripsApply, then DrawLines) gives
 * exactly the pixels of drawing each polyline in turn with DrawWidePolyline. It also checks which
 * painter states LineStripsApply accepts: a whole-pixel translation is accepted, while a half
 * pixel, a scale, a clip or an XOR mode is refused. The last test checks that PainterCanvas draws
 * lines it is holding before a later fill or dotted line, and at the latest when the canvas ends.
 * Seeded random curves make every run repeat.
 */
#include "chartcontrol/view/LineStrips.h"
#include "chartcontrol/view/ChartThreads.h"
#include "chartcontrol/view/PainterCanvas.h"
#include "chartcontrol/view/WidePolyline.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <random>

using namespace kv::chart;

namespace
{

QImage screen()
{
    // The curves reach x -40..1979 and y -80..479, so clipping is exercised at all four edges of
    // this 1920 by 400 image.
    QImage img(1920, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Curves across the whole width and past its edges, dense ones and sparse
// ones, some wide; in some sets one whose x turns back.
std::vector<StripLine> curves(std::mt19937 &random, bool oneTurnsBack)
{
    std::vector<StripLine> lines;
    for (int i = 0; i < 24; ++i) {
        StripLine l;
        l.pen = QPen(QColor::fromRgb(random() & 0xFFFFFF), i % 6 == 5 ? 2 + i % 4 : 1);
        l.pen.setCapStyle(Qt::FlatCap);
        l.pen.setCosmetic(true);
        l.xGrows = !(oneTurnsBack && i == 7);
        // Every fourth line is sparse, with gaps of 2 to 301 pixels; the others step by 2 to 4.
        const int step = i % 4 == 3 ? 300 : 3;
        for (int x = -40 + static_cast<int>(random() % 30); x < 1980;
             x += 2 + static_cast<int>(random() % step))
            l.points << QPoint(l.xGrows ? x : static_cast<int>(random() % 2000) - 40,
                               static_cast<int>(random() % 560) - 80);
        lines.push_back(l);
    }
    return lines;
}

} // namespace

TEST(LineStrips, StripsGiveThePixelsOfDrawingInOrder)
{
    // With one thread, both images would come from the same ordered drawing, so the comparison
    // would prove nothing.
    if (ChartThreads() < 2)
        GTEST_SKIP() << "one processor: the lines are drawn in order anyway";
    std::mt19937 random(38);
    for (int trial = 0; trial < 6; ++trial) {
        // Trials 2 and 5 include the turning-back curve.
        const std::vector<StripLine> lines = curves(random, trial % 3 == 2);
        // The offsets are whole-pixel translations, which LineStripsApply is expected to accept.
        const QPoint moved(trial, 3 - trial);
        QImage expected = screen(), drawn = screen();
        {
            QPainter p(&expected);
            p.translate(moved);
            for (const StripLine &l : lines)
                DrawWidePolyline(p, l.points, l.pen);
        }
        {
            QPainter p(&drawn);
            p.translate(moved);
            // This must succeed, or DrawLines would not take the shared path being tested.
            ASSERT_TRUE(LineStripsApply(p));
            DrawLines(p, lines);
        }
        ASSERT_EQ(drawn, expected) << "trial " << trial;
    }
}

TEST(LineStrips, OnlyPlainImagePaintersAreShared)
{
    QImage img = screen();
    QPainter p(&img);
    EXPECT_TRUE(LineStripsApply(p));
    p.translate(0.5, 0);
    EXPECT_FALSE(LineStripsApply(p)) << "half a pixel";
    p.resetTransform();
    p.scale(2, 2);
    EXPECT_FALSE(LineStripsApply(p)) << "scaled";
    p.resetTransform();
    p.setClipRect(QRect(0, 0, 100, 100));
    EXPECT_FALSE(LineStripsApply(p)) << "clipped";
    p.setClipping(false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    EXPECT_FALSE(LineStripsApply(p)) << "xor";
}

TEST(LineStrips, TheCanvasDrawsItsWaitingLinesBeforeAnythingElse)
{
    QImage img = screen();
    {
        QPainter p(&img);
        PainterCanvas c(p);
        // Colours are read with the low byte as red, so 0x0000FF is pure red.
        c.setPen(0x0000FF, 1, PenStyle::Solid); // red
        // The points zigzag between y 10 and y 110, and x wraps at 1900.
        for (int k = 0; k < 3000; ++k)          // enough points to be shared out
            c.lineTo(k % 1900, 10 + k % 2 * 100);
        // The fill covers rows 0..59, and so every top corner at y 10.
        c.fillRect(QRect(0, 0, 1920, 60), 0x00FF00); // over the line's top
        c.setPen(0xFF0000, 1, PenStyle::Dot);        // blue, drawn at once
        c.drawLine(0, 50, 1900, 50);
        c.setPen(0xFF0000, 1, PenStyle::Solid);
        c.drawLine(0, 200, 1900, 200);
    }
    int redAbove = 0, redBelow = 0;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 1920; ++x)
            if (img.pixelColor(x, y) == QColor(255, 0, 0))
                ++(y < 60 ? redAbove : redBelow);
    // Any red left above row 60 would mean the held line was drawn after the fill.
    EXPECT_EQ(redAbove, 0) << "the fill came after the line";
    EXPECT_GT(redBelow, 1000);
    EXPECT_EQ(img.pixelColor(0, 50), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(500, 200), QColor(0, 0, 255)) << "drawn when the canvas ends";
}
