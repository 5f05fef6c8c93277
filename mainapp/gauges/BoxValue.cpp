/*
 * Converts a gauge box to and from its stored layout value, which is nine comma-separated fields.
 * Numbers are read either as "&H" hexadecimal or by the program's leading-number rule.
 * ReadBoxValue accepts short values: a missing field reads as empty text, and key, max and min are
 * set only when more than six fields are present.
 */
#include "BoxValue.h"

#include "mainapp/common/NumberText.h"

#include <QStringList>

namespace kv::gaugewin
{

using namespace kv::common;

double readLayoutNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        return readNumber(t);
    double v = 0;
    // Digits are read up to the first non-hex character, so "&HFF&" gives 255 and a bare "&H"
    // gives 0.
    for (int i = 2; i < t.size(); ++i) {
        const int d = QStringLiteral("0123456789ABCDEF").indexOf(t.at(i).toUpper());
        if (d < 0)
            break;
        v = v * 16 + d;
    }
    return v;
}

QString WriteBoxValue(const BoxValue &b)
{
    return QStringList{plainInt(b.left),          plainInt(b.top),       plainInt(b.width),
                       plainInt(b.height),        plainInt(b.foreColor), plainInt(b.speed),
                       b.key.value_or(QString()), paddedSingle(b.max),   paddedSingle(b.min)}
        .join(QLatin1Char(','));
}

BoxValue ReadBoxValue(const QString &value)
{
    const QStringList f = value.split(QLatin1Char(','));
    const auto field = [&f](int i) { return i < f.size() ? f.at(i) : QString(); };
    BoxValue b;
    b.left = toLong(readLayoutNumber(field(0)));
    b.top = toLong(readLayoutNumber(field(1)));
    b.width = toLong(readLayoutNumber(field(2)));
    b.height = toLong(readLayoutNumber(field(3)));
    // Masked to 24 bits, so a stored -1 becomes 0xFFFFFF.
    b.foreColor = std::uint32_t(toLong(readLayoutNumber(field(4)))) & 0xFFFFFFu;
    b.speed = toInteger(readLayoutNumber(field(5)));
    if (f.size() > 6) {
        b.key = field(6);
        b.max = toSingle(readLayoutNumber(field(7)));
        b.min = toSingle(readLayoutNumber(field(8)));
    }
    return b;
}

} // namespace kv::gaugewin
