// The printed report's page composer: one page of the report drawn in twips
// on any painter (the preview's page picture or a printer), so the preview
// shows exactly what prints. Logo, header block, tests table, chart, and
// the selected test's results with its data table.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

#include <array>
#include <cstdint>
#include <functional>

class QPainter;

namespace kv::common
{
class App;
}
namespace kv::analysis
{
class TestGrid;
}
namespace kv::testgrid
{
class MainTestGrid;
}

namespace kv::report
{

// What the report reads of the test grid beside its texts: the chart mark
// of column 0 and a cell's back colour.
struct ReportGrid
{
    const kv::analysis::TestGrid *tests = nullptr;
    std::function<bool(int row)> marked;
    std::function<QColor(int row, int col)> back;
};

// The main window's test grid, with its chart marks and test colours.
ReportGrid GridOf(const kv::testgrid::MainTestGrid &grid);

// Twips per pixel of the chart's picture on every output, so the printed
// chart keeps the preview's proportions.
inline constexpr double kChartTwipsPerPixel = 15;

// The report's text font: the bundled serif at 8.25 points, sized in twips.
QFont ReportFont();

class ReportPage
{
public:
    ReportPage(kv::common::App &app, ReportGrid grid);

    // Draws page `page` (1 or 2) of a `pageSize` page onto `painter`, whose
    // coordinates are twips. `logo`: null or empty draws none. `chartScale`:
    // device pixels per chart pixel (finer pictures for printers).
    void compose(QPainter &painter, QSize pageSize, int page, const QImage *logo,
                 double chartScale = 1);

    // Where the last page put things (twips), for tests.
    int chartTop() const { return chartTop_; }
    int leftX() const { return leftX_; }
    // Characters measured in the report's font so far, for tests and benchmarks.
    std::int64_t measured() const { return measured_; }

    // Nominal width of a test-grid column.
    int ColumnWidth(int column) const;

private:
    // The text cursor and the output.
    void print(const QString &text);
    void endLine();
    double textWidth(const QString &text) const;
    double lineHeight() const;
    void setBold(bool bold);
    void line(double x1, double y1, double x2, double y2);

    void PrintLogo(const QImage *logo);
    void PrintBody();
    void PrintTestsTable();
    void PrintChart(double chartScale);
    void PrintWrapped(int left, int right, const QString &text, bool alignRight,
                      bool atSpaces = false);
    // A column heading: lines break at spaces, and a word wider than the
    // cell shrinks the heading's font until it fits.
    void PrintHeading(int left, int right, const QString &text);

    // The results block and data table.
    struct Figures {
        std::int32_t at = -1; // sample of the maximum
        double max = 0, wheel = 0, losses = 0, engine = 0;
    };
    // X marks of the data table's rows: the first and the step.
    struct Marks {
        double first = 0, step = 1;
    };
    QString cell(int row, int col) const;
    void PrintResults();
    void PrintResultsHeading(int row);
    Figures figuresOf(std::int16_t ch) const;
    Marks dataMarks(int row) const;
    void PrintDataRows(const Figures &power, const Figures &torque, Marks marks);
    void PrintVehicleFigures(const Figures &power, const Figures &torque);
    void PrintDataHeader();
    void PrintDataRow(double x, double power, double torque, double time, int highlight,
                      std::int32_t sample);
    bool invertedRun() const;

    kv::common::App &app_;
    ReportGrid grid_;
    QPainter *out_ = nullptr;
    QFont font_;
    mutable std::int64_t measured_ = 0;
    QColor fore_ = Qt::black;
    double currentX_ = 0, currentY_ = 0;
    int pageWidth_ = 0, pageHeight_ = 0;
    int currentPage_ = 1;

    int leftX_ = 0;
    int chartTop_ = 0;
    int cellBottom_ = 0;
    int nameWidth_ = 0;

    std::int16_t powerIndex_ = -1, torqueIndex_ = -1;
    std::array<std::int16_t, 2> extraIndex_{-1, -1};
    std::array<int, 2> extraDecimals_{0, 0};
    std::array<int, 6> colRight_{};
    int dataTop_ = 0;
    bool invertedTest_ = false;
};

} // namespace kv::report
