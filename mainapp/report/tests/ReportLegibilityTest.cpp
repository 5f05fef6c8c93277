// The printed report read as the operator reads it: the PDF from File ›
// Print rasterised without smoothing, so every text pixel shows its own
// colour, and its words placed by poppler. With KV_LEGIBILITY_PNG set to a
// folder, each page is kept there as a picture.
#include "ReportFixture.h"
#include "TextRecorder.h"

#include "mainapp/channels/ChannelKey.h"
#include "mainapp/common/TextContrast.h"
#include "mainapp/testgrid/MainTestGrid.h"

#include <QAction>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QTabBar>

using kv::report::test::ReportTest;

namespace
{

constexpr std::int16_t kTemperature1 = 65, kTemperature2 = 66;
constexpr std::int16_t kPower = 50, kTorque = 51, kCorrectedPower = 116, kLambda = 75;

struct Word
{
    QRect box; // points, which are pixels of a page rasterised at 72 dpi
    QString text;
};

class ReportLegibility : public ReportTest
{
protected:
    ReportLegibility()
    {
        kv::testgrid::MainTestGrid *grid = w().findChild<kv::testgrid::MainTestGrid *>();
        for (int row = 1; row < w().tests.Rows(); ++row) {
            w().tests.setTextMatrix(row, 3, "105.6 (142.9) / 5.82");
            w().tests.setTextMatrix(row, 4, "10.6 (13.4) / 4.78");
            grid->view.setTestColours(row, Qt::yellow, Qt::cyan);
        }
        app().cfg.print_colores = 1;
        app().cfg.print_data_page = 1;
    }
    // Adds channels to the selected test, each holding its code.
    void addChannels(std::initializer_list<std::int16_t> codes)
    {
        chart().setTestsel(chart().TestSelCUR());
        for (std::int16_t code : codes) {
            const std::int16_t ch = chart().AddCh(code, 0);
            ASSERT_GE(ch, 0);
            for (int i = 0; i < chart().count(); ++i)
                chart().setDataMatrix(i, ch, float(code));
        }
    }
    // Prints from the File menu; page 1 at 72 dpi, unsmoothed.
    QImage printPage(const QString &shot)
    {
        QFile::remove(pdf);
        w().menus.mnImprimir->trigger();
        const QString base = QDir(home_()).filePath("raw");
        run("pdftoppm", {"-r", "72", "-aa", "no", "-aaVector", "no", "-f", "1", "-l", "1", "-png",
                         "-singlefile", pdf, base});
        QImage page(base + ".png");
        const QString folder = qEnvironmentVariable("KV_LEGIBILITY_PNG");
        if (!folder.isEmpty()) {
            run("pdftoppm", {"-r", "110", "-f", "1", "-l", "1", "-png", "-singlefile", pdf,
                             folder + "/report-" + shot});
        }
        return page.convertToFormat(QImage::Format_RGB32);
    }
    std::vector<Word> words() const
    {
        std::vector<Word> out;
        static const QRegularExpression word(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        const QString html = run("pdftotext", {"-bbox", pdf, "-"});
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
            out.push_back({QRectF(from, to).toAlignedRect(), m.captured(5)});
        }
        return out;
    }
};

// The colour a word is printed in: the commonest colour in its box that is
// not the paper's (rules that cross the box are thinner than its glyphs).
QColor inkOf(const QImage &page, const QRect &box)
{
    QHash<QRgb, int> seen;
    const QRect inside = box.intersected(page.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (const QRgb c = page.pixel(x, y); c != qRgb(255, 255, 255))
                ++seen[c];
    QRgb best = qRgb(255, 255, 255);
    int most = 0;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (it.value() > most)
            best = it.key(), most = it.value();
    return QColor(best);
}

// The rightmost column holding ink, in rows `from` to `to`.
int rightmostInk(const QImage &page, int from, int to)
{
    int right = -1;
    for (int y = std::max(from, 0); y <= std::min(to, page.height() - 1); ++y)
        for (int x = page.width() - 1; x > right; --x)
            if (qGray(page.pixel(x, y)) < 200) {
                right = x;
                break;
            }
    return right;
}

TEST_F(ReportLegibility, EveryTextReachesTheContrastOfTextOnWhiteInBothOrientations)
{
    for (int landscape : {0, 1}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        app().cfg.print_landscape = std::int16_t(landscape);
        const QImage page = printPage(landscape ? "landscape" : "portrait");
        ASSERT_FALSE(page.isNull());
        const std::vector<Word> all = words();
        ASSERT_GT(all.size(), 50u);
        int coloured = 0;
        for (const Word &word : all) {
            const QColor ink = inkOf(page, word.box);
            if (ink.saturation() > 0)
                ++coloured;
            EXPECT_GE(kv::common::ContrastRatio(ink, Qt::white), 4.5)
                << word.text.toStdString() << " in " << ink.name().toStdString();
        }
        // The maximum cells and rows still print in their colours.
        EXPECT_GE(coloured, 6);
    }
}

TEST_F(ReportLegibility, TheDataTableAndItsRuleStayOnThePage)
{
    ASSERT_NO_FATAL_FAILURE(addChannels({kTemperature1, kTemperature2}));
    app().cfg.print_col_key[4] = QString(kv::channels::keyChar(kTemperature1));
    app().cfg.print_col_key[5] = QString(kv::channels::keyChar(kTemperature2));
    for (int landscape : {0, 1}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        app().cfg.print_landscape = std::int16_t(landscape);
        const QImage page = printPage(landscape ? "columns-landscape" : "columns-portrait");
        // A quarter of an inch stays clear at the right, where printers
        // cannot print.
        EXPECT_LT(rightmostInk(page, 0, page.height()), page.width() - 18);
        // Both data columns printed.
        EXPECT_TRUE(pdfText().contains(QRegularExpression("\\s65\\s+66\\n")));
    }
}

TEST_F(ReportLegibility, NamesDegreesAndDataColumnsPrintOnce)
{
    // Every titled column chosen: the table is wider than the page and
    // shrinks, yet the longest name stays on one line.
    w().tests.setTextMatrix(1, 1, "AVERAGE");
    app().cfg.print_columns.fill(1);
    ASSERT_NO_FATAL_FAILURE(addChannels({kTemperature1, kTemperature2}));
    // Both data columns on the same channel, as a fresh store has them.
    app().cfg.print_col_key[4] = app().cfg.print_col_key[5] =
        QString(kv::channels::keyChar(kTemperature1));
    printPage("names");
    const QString text = pdfText();
    EXPECT_TRUE(text.contains(QRegularExpression("\\n\\s*AVERAGE\\s"))) << text.toStdString();
    const QString table = text.mid(text.indexOf("Test:"));
    EXPECT_EQ(table.count("Temperature"), 1) << table.toStdString();
    // One degree sign on the whole page: the tests table's temperature
    // column and the channel's unit.
    EXPECT_TRUE(text.contains(QString::fromUtf8("(\u00BAC)"))) << text.toStdString();
    EXPECT_EQ(text.count(QString::fromUtf8("\u00B0")), 0) << text.toStdString();
}

// The tests table's headings break only between words (a word too wide for
// its column prints smaller): each word of each printed heading is one
// word of the page.
TEST_F(ReportLegibility, TheTestsTableHeadingsBreakOnlyBetweenWords)
{
    // As many columns as the page holds.
    const int columns[] = {1, 7, 8, 9, 10, 11, 12, 13, 15, 16, 18, 19};
    app().cfg.print_columns.fill(0);
    for (const int col : columns)
        app().cfg.print_columns[size_t(col)] = 1;
    for (int landscape : {0, 1}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        app().cfg.print_landscape = std::int16_t(landscape);
        printPage(landscape ? "headings-landscape" : "headings-portrait");
        QStringList printed;
        for (const Word &word : words())
            printed << word.text;
        for (const int col : columns)
            for (const QString &part : w().tests.TextMatrix(0, col).split(' ', Qt::SkipEmptyParts))
                EXPECT_TRUE(printed.contains(part)) << part.toStdString();
    }
}

TEST_F(ReportLegibility, AFallingTestStillListsItsRowsByTime)
{
    // The selected test's roller falls all the way: the note, and the rows
    // by time as ever.
    chart().setTestsel(chart().TestSelCUR());
    for (int i = 0; i < chart().count(); ++i)
        chart().setDataMatrix(i, 0, float(3000 - i * 10));
    printPage("falling");
    const QString text = pdfText();
    EXPECT_TRUE(text.contains("NOTE: this test is inverted"));
    const QRegularExpression row("^\\s+\\d+\\.\\d\\d\\s+\\d+\\.\\d\\s+\\d+\\.\\d\\s*$",
                                 QRegularExpression::MultilineOption);
    int rows = 0;
    for (auto it = row.globalMatch(text); it.hasNext(); it.next())
        ++rows;
    EXPECT_GE(rows, 20) << text.toStdString();
}

TEST_F(ReportLegibility, ThePageIsSetInTheBundledSerifWhateverElseIsInstalled)
{
    printPage("fonts");
    // "name type encoding emb sub uni object ID", after two heading lines.
    const QStringList rows = run("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty());
    for (const QString &row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression("^(\\w+\\+)?LiberationSerif")))
            << row.toStdString();
}

TEST_F(ReportLegibility, ThePortraitChartsTimeLabelsNeverRunTogether)
{
    // A 20-second run with four Y axes ticked: the portrait page's chart
    // is narrow for its time labels.
    kv::test::AddRecordedTest(chart(), w().tests, "LONG", 80, true, 1000);
    chart().setTestSelCUR(0);
    kv::common::runHook(w().hooks.ActualizaColoresEnsayos);
    ASSERT_NO_FATAL_FAILURE(addChannels({kCorrectedPower, kLambda}));
    for (std::int16_t code : {kPower, kTorque, kCorrectedPower, kLambda}) {
        const std::int16_t row = chart().FindGch(code);
        ASSERT_GE(row, 0) << code;
        chart().setGch(row, kv::chart::chscale_visible, 1);
        app().channels.ch_view[std::size_t(code)] = 1;
    }
    kv::common::runHook(app().hooks.UpdateVisibleChannels);
    w().optX->setCurrentIndex(1);
    w().optX->setCurrentIndex(0);
    ASSERT_EQ(chart().mode(), 0); // time
    app().cfg.print_landscape = 0;
    printPage("four-axes");
    // The chart as just printed, drawn again at the size the page gave it,
    // its texts measured in the fonts they are drawn in.
    const kv::chart::ChartScale &printed = chart().printScale();
    ASSERT_GT(printed.width, 0);
    kv::test::TextRecorder recorder(QSize(printed.width, printed.height));
    {
        QPainter painter(&recorder);
        chart().Render(&painter, std::int16_t(printed.width), std::int16_t(printed.height), 0, 1,
                       app().cfg.dark_print);
    }
    // The time labels: below the axis's caption, right of the Y axes.
    static const QRegularExpression time(R"(^\s*(\d+:)?\d+\.\d\d$)");
    std::vector<QRectF> labels;
    for (const kv::test::PaintedText &t : recorder.texts()) {
        const QRectF box = t.box();
        if (time.match(t.text).hasMatch() && box.center().x() > printed.ox &&
            box.top() > printed.xLabelTop + 1 && box.top() < printed.xLabelBottom)
            labels.push_back(box);
    }
    ASSERT_GE(labels.size(), 3u);
    std::sort(labels.begin(), labels.end(),
              [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
    for (std::size_t i = 1; i < labels.size(); ++i)
        EXPECT_LE(labels[i - 1].right(), labels[i].left())
            << "label " << i << " of " << labels.size();
}

} // namespace
