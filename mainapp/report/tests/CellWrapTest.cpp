// Wrapping a report cell without a window: the same lines as the longest
// fitting head of the text, in work that grows with the text, not its square.
#include "mainapp/report/CellWrap.h"
#include "mainapp/report/ReportPage.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <climits>

using kv::report::CellLine;
using kv::report::WrapCell;

namespace
{

struct Counted {
    QFontMetricsF metrics{kv::report::ReportFont()};
    qsizetype characters = 0;
    kv::report::TextMeasure measure()
    {
        return [this](const QString &piece) {
            characters += piece.size();
            return metrics.horizontalAdvance(piece);
        };
    }
};

// The rule as written: the longest head, tried from the whole text down,
// that holds no CR and fits or is at most four characters long.
std::vector<CellLine> longestHeads(const QString &text, double width)
{
    const QFontMetricsF metrics(kv::report::ReportFont());
    std::vector<CellLine> lines;
    qsizetype p = 0;
    while (p < text.size()) {
        qsizetype length = text.size() - p;
        for (; length > 0; --length) {
            const QString head = text.mid(p, length);
            if (!head.contains(u'\r') && (metrics.horizontalAdvance(head) < width || length <= 4))
                break;
        }
        lines.push_back({p, length});
        p += length;
        if (p < text.size() && text[p] == u'\r')
            ++p;
    }
    return lines;
}

TEST(CellWrap, OrdinaryCellsBreakWhereTheLongestFittingHeadEnds)
{
    const QString texts[] = {
        "",
        "A",
        "TEST_001",
        "Run with the new exhaust, AVL To Ta WAVE fitted",
        "12.03.2026 14:55",
        "first\rsecond",
        "\rafter a CR",
        "two\r\rCRs",
        "ends with a CR\r",
        "WWWWWWWWWWWWWWWW",
    };
    for (const double width : {0.0, 60.0, 300.0, 1000.0, 2800.0, 20000.0})
        for (const QString &text : texts) {
            Counted counted;
            EXPECT_EQ(WrapCell(text, width, counted.measure(), INT_MAX), longestHeads(text, width))
                << text.toStdString() << " in " << width;
        }
}

TEST(CellWrap, WorkGrowsWithTheText)
{
    const QString long8000 = QString("Speed 123.4 km/h; ").repeated(445).left(8000);
    const QString crs = QString("ab\r").repeated(2667).left(8000);
    const struct {
        QString text;
        double width;
    } cases[] = {{long8000, 600}, {long8000, 60}, {long8000, 1e9}, {crs, 600}};
    for (const auto &c : cases) {
        Counted counted;
        const auto lines = WrapCell(c.text, c.width, counted.measure(), INT_MAX);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().start + lines.back().length, c.text.size());
        EXPECT_LE(counted.characters, 4 * c.text.size()) << c.width;
    }
}

TEST(CellWrap, ACellPrintsAtMostItsLines)
{
    Counted counted;
    const QString text = QString("x").repeated(8000);
    const auto lines = WrapCell(text, 600, counted.measure());
    EXPECT_EQ(int(lines.size()), kv::report::kMaxCellLines);
    EXPECT_LT(counted.characters, 1000);
}

} // namespace
