/*
 * Draws one printed report page through a QPainter, in twips. compose sets the painter, page size
 * and page number, clears the page to white, then draws the logo, the body (the dyno details, the
 * tests table and the results) and finally the chart. out_ is set only while compose runs. print
 * and endLine move a text cursor (currentX_, currentY_). While a table row is drawn, cellBottom_
 * keeps the lowest bottom reached by any of its cells, so the next row starts below the tallest
 * cell. PrintBody sets chartTop_ so the chart is placed under the text above it.
 */
#include "ReportPage.h"

#include "CellWrap.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/App.h"
#include "mainapp/common/ImageFile.h"
#include "mainapp/common/NumberText.h"
#include "mainapp/common/TextContrast.h"
#include "mainapp/common/TextHelpers.h"
#include "mainapp/testgrid/MainTestGrid.h"
#include "platform/fonts/BundledFonts.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kv::report
{

namespace
{

// Twips: the report's text size (8.25 points), the lowest top of the tests
// table, the widest test name column.
constexpr int kTextTwips = 165;
constexpr int kTableTop = 1700;
constexpr int kMaxNameWidth = 3000;
constexpr int kMaxCells = 20;
constexpr int kDateColumn = 23;
// Room between a cell's text and the next column.
constexpr int kCellGap = 200;
// The smallest a column heading's font shrinks to, a share of the text's.
constexpr double kSmallestHeading = 0.6;
constexpr int kGridColumns = kv::common::MainWindowState::kGridColumns;
// Room right of the chart, a share of the page width: clear of the data
// table beside a half-width chart.
constexpr double kChartMargin = 0.025;

// std::lrint rounds to the nearest integer, and under the default rounding mode ties go to the
// even one: 2.5 gives 2 and 3.5 gives 4.
int roundEven(double v)
{
    return static_cast<int>(std::lrint(v));
}

} // namespace

// The pixel size is given in twips, the unit the painter draws in, so the text follows the page's
// coordinates.
QFont ReportFont()
{
    QFont font(kv::fonts::BundledFamily(QStringLiteral("Times")));
    font.setPixelSize(kTextTwips);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The lambdas hold a pointer to the grid's view, so the grid has to outlive the ReportGrid
// returned here.
ReportGrid GridOf(const kv::testgrid::MainTestGrid &grid)
{
    const kv::testgrid::TestGridView *view = &grid.view;
    return {&grid.tests, [view](int row) { return view->mark(row); },
            [view](int row, int col) { return view->back(row, col); }};
}

ReportPage::ReportPage(kv::common::App &app, ReportGrid grid)
    : app_(app), grid_(std::move(grid)), font_(ReportFont())
{
}

// currentY_ is the top of the line, so the ascent is added to reach the baseline. Empty text draws
// nothing and still goes through textWidth.
void ReportPage::print(const QString &text)
{
    if (!text.isEmpty()) {
        // Any colour darkened as far as text on white paper needs.
        out_->setPen(kv::common::LegibleOn(fore_, Qt::white));
        out_->setFont(font_);
        const QFontMetricsF metrics(font_);
        out_->drawText(QPointF(currentX_, currentY_ + metrics.ascent()), text);
    }
    currentX_ += textWidth(text);
}

void ReportPage::endLine()
{
    currentX_ = 0;
    currentY_ += lineHeight();
}

// measured_ counts every character measured. It can change inside a const method, so it is
// declared mutable.
double ReportPage::textWidth(const QString &text) const
{
    measured_ += text.size();
    return QFontMetricsF(font_).horizontalAdvance(text);
}

double ReportPage::lineHeight() const
{
    return QFontMetricsF(font_).height();
}

void ReportPage::setBold(bool bold)
{
    font_.setBold(bold);
}

void ReportPage::line(double x1, double y1, double x2, double y2)
{
    out_->setPen(QPen(Qt::black, 0));
    out_->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

// Sets up the state for one page and then draws in order: logo, body (which fixes chartTop_),
// chart. out_ is cleared at the end.
void ReportPage::compose(QPainter &painter, QSize pageSize, int page, const QImage *logo,
                         double chartScale)
{
    out_ = &painter;
    pageWidth_ = pageSize.width();
    pageHeight_ = pageSize.height();
    currentPage_ = page;
    fore_ = Qt::black;
    font_.setBold(false);
    painter.fillRect(QRectF(0, 0, pageWidth_, pageHeight_), Qt::white);
    PrintLogo(logo);
    currentX_ = 0;
    // The text cursor starts 2% of the page height down.
    currentY_ = pageHeight_ * 0.02;
    PrintBody();
    PrintChart(chartScale);
    out_ = nullptr;
}

void ReportPage::PrintLogo(const QImage *logo)
{
    if (!app_.cfg.print_logo || !logo || logo->isNull())
        return;
    // Its box is 0.6 of the page wide by 0.1 high; scaled down as a whole to
    // end clear of the header block, which starts at 0.58.
    const double scale = 0.56 / 0.6;
    out_->drawImage(QRectF(0, 0, pageWidth_ * 0.6 * scale, pageHeight_ * 0.1 * scale), *logo);
}

void ReportPage::PrintBody()
{
    const kv::common::SettingsState &c = app_.cfg;
    // leftX_ is the left edge of the header block, 58% of the way across the page.
    leftX_ = roundEven(pageWidth_ * 0.58);
    if (c.print_dyno_details) {
        const auto labelled = [this](const QString &label, const QString &value) {
            currentX_ = leftX_;
            setBold(true);
            print(label);
            setBold(false);
            print(value);
            endLine();
        };
        const auto plain = [this](const QString &text) {
            currentX_ = leftX_;
            print(text);
            endLine();
        };
        // The details start at a fixed 238 twips, whatever the logo drew above them.
        currentY_ = 238;
        labelled(QStringLiteral("KORVALINT-Ver ") + kv::common::VersionText(), {});
        labelled(app_.lang_text(157), c.dyno_name);
        labelled(app_.lang_text(158), kv::common::paddedSingle(c.roller_inertia));
        endLine();
        if (c.add_engine_inertia)
            plain(app_.lang_text(159));
        if (!c.correction_norm.isEmpty())
            plain(app_.lang_text(43) + QStringLiteral(": ") + c.correction_norm);
        if (app_.chart && app_.chart->AddLoadCell() != 0)
            plain(app_.lang_text(161));
        if (c.torque_mode == 0)
            plain(app_.lang_text(163));
        endLine();
    }
    PrintTestsTable();
    // The chart's top is wherever the tests table ended, measured before the results are printed.
    chartTop_ = roundEven(currentY_);
    PrintResults();
}

// Base widths in twips for each grid column. Column 1 follows the measured width of the names,
// found in PrintTestsTable before this is called.
int ReportPage::ColumnWidth(int column) const
{
    switch (column) {
    case 1: return nameWidth_ + kCellGap;
    case 3: return 1900;
    case 4: return 1800;
    case 7: return 500;
    case 10: return 800;
    case 13: return 600;
    case 16:
    case 17:
    case 23: return 1100;
    case 22:
    case 39: return 2500;
    default: return 1000;
    }
}

void ReportPage::PrintTestsTable()
{
    const kv::common::SettingsState &c = app_.cfg;
    // When print_data_page is above 1, page 2 gets no tests table.
    if (c.print_data_page > 1 && currentPage_ == 2)
        return;
    cellBottom_ = 0;
    currentY_ = std::max(currentY_, double(kTableTop));
    const kv::analysis::TestGrid *tests = grid_.tests;
    // Without a grid, rows is 1, so there are no data rows. Every title is also empty, so total
    // stays 0 and the method returns.
    const int rows = tests ? tests->Rows() : 1;
    // Wider than the widest name, which then fits its cell on one line.
    const auto room = [this](const QString &text) { return int(std::floor(textWidth(text))) + 1; };
    nameWidth_ = room(app_.lang_text(164));
    for (int r = 1; r < rows; ++r)
        nameWidth_ = std::max(nameWidth_, room(tests->TextMatrix(r, 1)));
    // Names longer than 3000 twips wrap inside their column.
    nameWidth_ = std::min(nameWidth_, kMaxNameWidth);
    int dateWidth = 0;
    for (int r = 1; r < rows; ++r)
        dateWidth = std::max(dateWidth, room(tests->TextMatrix(r, kDateColumn)));

    const auto title = [tests](int col) { return tests ? tests->TextMatrix(0, col) : QString(); };
    std::vector<int> chosen;
    int total = 0;
    for (int col = 0; col < kGridColumns; ++col)
        if (!title(col).isEmpty() && c.print_columns[col] != 0) {
            chosen.push_back(col);
            total += ColumnWidth(col);
        }
    // Nothing to print: no table rather than a scale without a width.
    if (total == 0)
        return;
    const int tableTop = roundEven(currentY_);
    chartTop_ = tableTop;
    // Example: a page 12000 wide with total 10000 gives (12000 - 800) / 10000 = 1.12. The scale
    // never goes below 0.9 of the base widths.
    double scale = (pageWidth_ - 800.0) / total;
    scale = std::max(scale, 0.9);
    // Only the first 20 chosen columns get cells.
    const int cells = std::min(int(chosen.size()), kMaxCells);
    // pos starts at zero. The column-rule loop below stops at the first zero after the last cell.
    std::array<int, kMaxCells + 1> pos{};
    pos[0] = 400;
    setBold(true);
    for (int i = 0; i < cells; ++i) {
        // A table shrunk to the page still gives the names and the dates
        // their width: neither breaks.
        const int least = chosen[i] == 1             ? ColumnWidth(1)
                          : chosen[i] == kDateColumn ? dateWidth + kCellGap
                                                     : 0;
        pos[i + 1] = pos[i] + std::max(roundEven(ColumnWidth(chosen[i]) * scale), least);
        PrintHeading(pos[i], pos[i + 1] - kCellGap, title(chosen[i]));
    }
    // The rule under the headings sits at the bottom of the tallest heading.
    currentY_ = cellBottom_;
    line(pos[0], currentY_, pos[cells], currentY_);
    currentY_ += 15;
    setBold(false);

    for (int r = 1; r < rows; ++r) {
        // Only rows the grid marks are printed. If there is no marked function, no row is printed.
        if (!grid_.marked || !grid_.marked(r))
            continue;
        for (int i = 0; i < cells; ++i) {
            const int col = chosen[i];
            // With print_colores on, columns 3 and 4 take their background colour as the text
            // colour. print then darkens it enough to read on white.
            if (c.print_colores) {
                fore_ = Qt::black;
                if ((col == 3 || col == 4) && grid_.back) {
                    const QColor back = grid_.back(r, col);
                    if (back.isValid())
                        fore_ = back;
                }
            }
            PrintWrapped(pos[i], pos[i + 1] - kCellGap, tests->TextMatrix(r, col), false);
        }
        currentY_ = cellBottom_;
    }
    fore_ = Qt::black;
    for (int i = 1; i <= kMaxCells && pos[i] != 0; ++i)
        line(pos[i] - 100 - i, tableTop, pos[i] - 100 - i, currentY_);
    endLine();
}

// Each word is measured in the current font. If the widest word fills the cell, the font shrinks
// to fit it, but not below 60%. Example: size 165, width 900, widest 1000 gives 165 × 0.9 × 0.98 =
// 145.5, so 145; the floor is 99. The font is restored afterwards.
void ReportPage::PrintHeading(int left, int right, const QString &text)
{
    const QFont kept = font_;
    const double width = double(right) - left;
    double widest = 0;
    for (const QString &word : text.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, textWidth(word));
    if (widest >= width && width > 0) {
        const double size = kept.pixelSize() * width / widest * 0.98;
        font_.setPixelSize(std::max(int(size), int(kept.pixelSize() * kSmallestHeading)));
    }
    PrintWrapped(left, right, text, false, true);
    font_ = kept;
}

// Prints up to kMaxCellLines lines, each from the cell's top downward. It then raises cellBottom_
// and puts currentY_ back to the top, so the row's next cell starts level with this one.
void ReportPage::PrintWrapped(int left, int right, const QString &text, bool alignRight,
                              bool atSpaces)
{
    const double top = currentY_;
    const auto measure = [this](const QString &piece) { return textWidth(piece); };
    for (const CellLine &l :
         WrapCell(text, double(right) - left, measure, kMaxCellLines, atSpaces)) {
        const QString head = text.mid(l.start, l.length);
        currentX_ = alignRight ? right - textWidth(head) : left;
        print(head);
        endLine();
    }
    if (currentY_ > cellBottom_)
        cellBottom_ = roundEven(currentY_);
    currentY_ = top;
}

// Drawn only when print_data_page is 1 or on page 1. The width is half the page when
// print_data_page is 1 and 0.8 otherwise. Twips are turned into image pixels through
// kChartTwipsPerPixel.
void ReportPage::PrintChart(double chartScale)
{
    const kv::common::SettingsState &c = app_.cfg;
    if (!(c.print_data_page == 1 || currentPage_ == 1) || !app_.chart)
        return;
    const double fraction = c.print_data_page == 1 ? 0.5 : 0.8;
    const int width = roundEven(pageWidth_ * fraction / kChartTwipsPerPixel);
    const int height = roundEven(pageHeight_ * 0.7 / kChartTwipsPerPixel);
    if (width <= 0 || height <= 0)
        return;
    // The labels at the chart's right end stand out past it: room for them.
    const int margin = roundEven(pageWidth_ * kChartMargin / kChartTwipsPerPixel);
    const QImage picture =
        kv::common::ChartPicture(app_, QSize(width, height), chartScale, margin);
    // The image is made wider by the margin and placed 5% in from the left, at chartTop_.
    out_->drawImage(QRectF(pageWidth_ * 0.05, chartTop_, (width + margin) * kChartTwipsPerPixel,
                           height * kChartTwipsPerPixel),
                    picture);
}

} // namespace kv::report
