// Draws the program's logo and writes it as a GIF (Qt reads GIF but does
// not write it): makelogo <file.gif>. The picture is committed as
// data/logo.gif; run this again only to change it.
#include <QFile>
#include <QHash>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstdio>

namespace
{

constexpr int kWidth = 410, kHeight = 80; // the about box's picture band

QImage drawLogo()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient back(0, 0, 0, kHeight);
    back.setColorAt(0, QColor(0x10, 0x28, 0x50));
    back.setColorAt(1, QColor(0x04, 0x0c, 0x1c));
    p.fillRect(img.rect(), back);

    // A roller with its brake disc: two circles and spokes.
    const QPointF hub(44, 40);
    p.setPen(QPen(QColor(0xf0, 0xa0, 0x20), 5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(hub, 28, 28);
    p.setPen(QPen(QColor(0xd0, 0xd8, 0xe0), 3));
    p.drawEllipse(hub, 12, 12);
    for (int k = 0; k < 6; ++k) {
        p.save();
        p.translate(hub);
        p.rotate(60.0 * k + 15);
        p.drawLine(QPointF(12, 0), QPointF(24, 0));
        p.restore();
    }
    // A power curve across the band.
    QPainterPath curve(QPointF(86, 66));
    curve.cubicTo(QPointF(170, 64), QPointF(250, 20), QPointF(400, 30));
    p.setPen(QPen(QColor(0xf0, 0xa0, 0x20, 0x90), 2));
    p.drawPath(curve);

    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(88, 4, 320, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Korvalint38"));
    QFont sub(QStringLiteral("Liberation Sans"));
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(0xd0, 0xd8, 0xe0));
    p.drawText(QRect(90, 48, 320, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("roller dynamometer suite"));
    return img;
}

// Codes of 8 bits from a 7-bit code size: a clear code every 120 pixels
// keeps the decoder's table from growing past 8 bits, so no compression
// is needed.
QByteArray lzwUncompressed(const QImage &indexed)
{
    constexpr int kClear = 128, kEnd = 129, kRun = 120;
    QByteArray codes;
    int run = 0;
    codes.append(char(kClear));
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            if (run == kRun) {
                codes.append(char(kClear));
                run = 0;
            }
            codes.append(char(line[x]));
            ++run;
        }
    }
    codes.append(char(kEnd));
    QByteArray blocks;
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray part = codes.mid(at, 255);
        blocks.append(char(part.size()));
        blocks.append(part);
    }
    blocks.append(char(0));
    return blocks;
}

void put16(QByteArray &out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

QByteArray gif(const QImage &picture)
{
    // The 128 most frequent colours, so every pixel is one 7-bit literal;
    // the others take the nearest of them.
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y) | 0xFF000000u];
    QList<QRgb> table = counts.keys();
    std::sort(table.begin(), table.end(),
              [&](QRgb a, QRgb b) { return counts[a] != counts[b] ? counts[a] > counts[b] : a < b; });
    table.resize(std::min<qsizetype>(table.size(), 128));
    const QImage indexed =
        picture.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither);
    table.resize(128);
    QByteArray out("GIF89a");
    put16(out, indexed.width());
    put16(out, indexed.height());
    out.append(char(0xF6)); // global table of 2^(6+1) = 128 colours
    out.append(char(0));
    out.append(char(0));
    for (QRgb c : table) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(',');
    put16(out, 0);
    put16(out, 0);
    put16(out, indexed.width());
    put16(out, indexed.height());
    out.append(char(0));
    out.append(char(7)); // code size
    out.append(lzwUncompressed(indexed));
    out.append(';');
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: makelogo <file.gif>\n", stderr);
        return 2;
    }
    QFile f(QString::fromLocal8Bit(argv[1]));
    if (!f.open(QIODevice::WriteOnly) || f.write(gif(drawLogo())) < 0) {
        std::fputs("makelogo: cannot write the file\n", stderr);
        return 1;
    }
    return 0;
}
