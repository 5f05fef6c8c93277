/*
 * Compares PainterCanvas output against QPainter drawing the same thing directly on small RGB32
 * images. The tests cover the colour byte order, inverting and restoring rectangles from a surface
 * image, text cells with a background, face metrics and per-font widths, and wide lines that must
 * match Qt's cosmetic flat-cap stroke. Each test reads pixels only after the canvas scope closes,
 * because the canvas may hold lines until it is destroyed.
 */
#include "chartcontrol/view/PainterCanvas.h"
#include "chartcontrol/view/ChartCursor.h"
#include "platform/fonts/BundledFonts.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <random>

using namespace kv::chart;

namespace
{

QImage blank(QColor c)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST(PainterCanvas, DrawsLinesInTheChartColourOrder)
{
    QImage img = blank(Qt::black);
    {
        QPainter p(&img);
        PainterCanvas c(p);
        // A red result shows that the canvas takes colours as 0x00BBGGRR.
        ASSERT_TRUE(c.setPen(0x0000FF, 1, PenStyle::Solid)); // red, low byte
        c.moveTo(2, 5);
        c.lineTo(30, 5);
        c.setPen(0xFF0000, 1, PenStyle::Solid); // blue
        c.drawLine(5, 10, 5, 20);
    }
    EXPECT_EQ(img.pixelColor(10, 5), QColor(255, 0, 0));
    EXPECT_EQ(img.pixelColor(5, 15), QColor(0, 0, 255));
    EXPECT_EQ(img.pixelColor(10, 15), QColor(0, 0, 0));
}

TEST(PainterCanvas, InvertTwiceRestoresAndRestoreCopiesTheSurface)
{
    // surface is what restoreRect copies from; img starts identical to it.
    const QImage surface = blank(QColor(10, 20, 30));
    QImage img = surface;
    {
        QPainter p(&img);
        PainterCanvas c(p, &surface);
        c.invertRect(QRect(0, 0, 10, 10));
    }
    // Inversion subtracts each channel from 255: 255-10=245, 255-20=235, 255-30=225.
    EXPECT_EQ(img.pixelColor(5, 5), QColor(245, 235, 225));
    EXPECT_EQ(img.pixelColor(15, 5), QColor(10, 20, 30));
    {
        QPainter p(&img);
        PainterCanvas c(p, &surface);
        // Inverting the left half a second time should give back the original. restoreRect then
        // copies the surface over the right half, undoing the first inversion there. The fill lies
        // outside both rectangles and must survive.
        c.invertRect(QRect(0, 0, 5, 10));
        c.fillRect(QRect(20, 20, 5, 5), 0x00FF00);
        c.restoreRect(QRect(5, 0, 5, 10));
    }
    EXPECT_EQ(img.pixelColor(2, 5), QColor(10, 20, 30));
    EXPECT_EQ(img.pixelColor(7, 5), QColor(10, 20, 30));
    EXPECT_EQ(img.pixelColor(22, 22), QColor(0, 255, 0));
}

TEST(PainterCanvas, TextCellsTakeTheBackground)
{
    QImage img = blank(Qt::black);
    {
        QPainter p(&img);
        PainterCanvas c(p);
        c.setFont(ChartFont{QStringLiteral("Arial")});
        c.setTextColour(0x000000);
        c.setTextBackground(0xFFFFFF);
        c.setTextAlign(TextAlign::Right);
        // With right alignment, x 38 is where the text ends, not where it begins.
        c.drawText(38, 2, QStringLiteral("W"));
        EXPECT_GT(c.textWidth(QStringLiteral("WW")), c.textWidth(QStringLiteral("W")));
    }
    // The cell ends at x 38 and hangs below y 2; right of it stays black.
    EXPECT_EQ(img.pixelColor(39, 4), QColor(0, 0, 0));
    // Any white pixel in x 28..37 on row 3 shows that the background was painted.
    bool white = false;
    for (int x = 28; x < 38; ++x)
        white = white || img.pixelColor(x, 3) == QColor(255, 255, 255);
    EXPECT_TRUE(white);
}

TEST(PainterCanvas, TheArialFaceHasArialMetrics)
{
    // A cursor panel value in 14-pixel Arial fits its 75-pixel column;
    // a fallback face of other metrics cuts it.
    QImage img = blank(Qt::black);
    QPainter p(&img);
    PainterCanvas c(p);
    c.setFont(ChartFont{QStringLiteral("Arial"), 14});
    // The 75-pixel bound is the column width named in the comment above; a face with other metrics
    // fails it.
    EXPECT_LT(c.textWidth(QStringLiteral("136.8 km/h")), 75)
        << "install fonts-liberation2 (scripts/install-deps.sh)";
}

TEST(PainterCanvas, NamedFacesDrawInTheBundledFaces)
{
    // "Times" or "Arial" is whatever face the machine prefers for the name;
    // the canvas draws in the face the install brings, the same everywhere.
    QImage img = blank(Qt::black);
    QPainter p(&img);
    PainterCanvas c(p);
    const QString text = QStringLiteral("11.00 13.00 15.00");
    for (const char *face : {"Times", "Arial", "MS Sans Serif"}) {
        // The test expects a ChartFont given only a name to be drawn at 12 pixels, in the bundled
        // face for that name.
        QFont font(kv::fonts::BundledFamily(QString::fromLatin1(face)));
        font.setPixelSize(12);
        c.setFont(ChartFont{QString::fromLatin1(face)});
        EXPECT_EQ(c.textWidth(text), QFontMetrics(font).horizontalAdvance(text)) << face;
        EXPECT_EQ(c.textHeight(), QFontMetrics(font).height()) << face;
        // Each setFont is undone before the next face is set.
        c.restoreFont();
    }
}

TEST(PainterCanvas, TextWidthsAreThoseOfTheFontInUse)
{
    // Widths measured before are kept per font: a text measured in one
    // font is measured anew in another, and again after restoreFont.
    // (Round two meets the widths kept in round one.)
    QImage img = blank(Qt::black);
    QPainter p(&img);
    const QString text = QStringLiteral("1234.5 rpm");
    for (int round = 0; round < 2; ++round) {
        PainterCanvas c(p);
        // The order 10, 20, 14 means restoreFont steps back from 14 to 20, so the assertion below
        // shows a true pop to the previous font rather than a reset to a default.
        for (int height : {10, 20, 14}) {
            QFont font(kv::fonts::BundledFamily(QStringLiteral("Arial")));
            font.setPixelSize(height);
            c.setFont(ChartFont{QStringLiteral("Arial"), height});
            EXPECT_EQ(c.textWidth(text), QFontMetrics(font).horizontalAdvance(text)) << height;
        }
        c.restoreFont(); // back to 20
        QFont twenty(kv::fonts::BundledFamily(QStringLiteral("Arial")));
        twenty.setPixelSize(20);
        EXPECT_EQ(c.textWidth(text), QFontMetrics(twenty).horizontalAdvance(text));
    }
}

TEST(PainterCanvas, InvertingTheImageDirectlyMatchesAnXorFillWithWhite)
{
    QImage surface(40, 30, QImage::Format_RGB32);
    // The gradient gives neighbouring pixels different values, so a wrongly placed inversion
    // shows.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            surface.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xFF));
    // The rectangles are a one-column strip, one that runs off the left edge, one past the
    // bottom-right corner, and one wholly outside the 40-pixel width. The last must leave the
    // image unchanged.
    const QRect rects[] = {QRect(3, 0, 1, 30), QRect(-5, 4, 20, 3), QRect(30, 25, 20, 20),
                           QRect(50, 0, 3, 3)};
    for (const QRect &r : rects) {
        QImage xorFill = surface.copy();
        {
            QPainter p(&xorFill);
            // XOR with white flips every colour bit, which is the reference inversion.
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            p.fillRect(r, Qt::white);
        }
        QImage direct = surface.copy();
        {
            QPainter p(&direct);
            PainterCanvas c(p);
            c.invertRect(r);
        }
        EXPECT_EQ(direct, xorFill) << r.x() << "," << r.y();
    }
}

TEST(PainterCanvas, WideLinesHaveThePixelsOfQtsOwnStroke)
{
    // Curves that swing hard, run flat, stop and turn back, of many points.
    std::mt19937 random(38);
    for (int width : {2, 3}) {
        for (int trial = 0; trial < 40; ++trial) {
            QPolygon line{QPoint(5, 100)};
            for (int i = 0; i < 200; ++i) {
                const QPoint last = line.last();
                // dx of 0..3 keeps x from moving left, with vertical steps up to 40. One step in
                // five is flat. The clamp to -5..205 lets the curve leave the 200-row image at the
                // top and bottom.
                const int dx = static_cast<int>(random() % 4), dy = static_cast<int>(random() % 81) - 40;
                line << QPoint(last.x() + dx, random() % 5 == 0 ? last.y() : std::clamp(last.y() + dy, -5, 205));
            }
            // 200 steps of at most 3 pixels from x 5 end by x 605, inside the 700-pixel width.
            QImage expected(700, 200, QImage::Format_RGB32), drawn = expected;
            expected.fill(Qt::black);
            drawn.fill(Qt::black);
            {
                QPainter p(&expected);
                QPen pen(QColor(0, 255, 0), width);
                pen.setCapStyle(Qt::FlatCap);
                pen.setCosmetic(true);
                p.setPen(pen);
                p.drawPolyline(line);
            }
            {
                QPainter p(&drawn);
                PainterCanvas c(p);
                c.setPen(0x00FF00, width, PenStyle::Solid);
                c.moveTo(line[0].x(), line[0].y());
                for (int i = 1; i < line.size(); ++i)
                    c.lineTo(line[i].x(), line[i].y());
            }
            ASSERT_EQ(drawn, expected) << "width " << width << ", curve " << trial;
        }
    }
}
