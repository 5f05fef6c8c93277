// A run recorded against the bench simulator, printed to PDF from the File
// menu on a machine without a printer.
#include "mainapp/run/tests/BenchRun.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/common/tests/ModalAnswer.h"
#include "mainapp/devicelink/LinkMachine.h"
#include "mainapp/report/frmPrinter.h"

#include "WindowShot.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTabBar>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace kv::run::test
{
namespace
{

// The chart's X axis on a page: the row with the longest dark run across
// columns left..end, below the page's first quarter; -1 when no run spans
// half of them.
int xAxisRow(const QImage &page, int left, int end)
{
    int axis = -1, longest = 0;
    for (int y = page.height() / 4; y < page.height(); ++y) {
        int run = 0;
        for (int x = left; x < end; ++x)
            run += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
        if (run > longest)
            axis = y, longest = run;
    }
    return longest > (end - left) / 2 ? axis : -1;
}

class BenchReport : public BenchRun
{
protected:
    BenchReport() { beginAutoStop(); }
    // Prints from the File menu into `pdf`.
    void print()
    {
        program.dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
            kv::common::Dialogs::Reply reply;
            if (r.kind == kv::common::Dialogs::Kind::Print) {
                r.printer->setOutputFileName(pdf);
                reply.accepted = true;
            } else {
                asked << r.text;
            }
            return reply;
        });
        w().menus.mnImprimir->trigger();
    }
    const QString pdf = QDir(QString::fromStdString(home.root())).filePath("bench.pdf");
};

TEST_F(BenchReport, ARecordedRunPrintsToPdfFromTheMenu)
{
    arm();
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    app().chart->PortClose();

    print();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("Test:\\s*TEST_001"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("\\n\\s*TEST_001\\s")));
    // The data table's rows: time, power, torque.
    const QRegularExpression row("^\\s+\\d+\\.\\d\\d\\s+\\d+\\.\\d\\s+\\d+\\.\\d\\s",
                                 QRegularExpression::MultilineOption);
    int rows = 0;
    for (auto it = row.globalMatch(out); it.hasNext(); it.next())
        ++rows;
    EXPECT_GE(rows, 20);
    EXPECT_TRUE(asked.isEmpty()) << asked.join("\n").toStdString();
    // An inertial run: the load cell had no part in it.
    EXPECT_FALSE(out.contains("Power measured with the load cell"));
}

TEST_F(BenchReport, TheChartsLastXLabelPrintsWhole)
{
    arm();
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    app().chart->PortClose();
    // By engine speed, the chart half the page wide: its grid reaches to
    // 10000 rpm at the axis's end.
    w().optX->setCurrentIndex(2);
    print();
    const QString base = QDir(QString::fromStdString(home.root())).filePath("page");
    QProcess raster;
    raster.start("pdftoppm", {"-r", "72", "-f", "1", "-l", "1", "-png", "-singlefile", pdf, base});
    ASSERT_TRUE(raster.waitForFinished(60000));
    if (const QString folder = qEnvironmentVariable("KV_LEGIBILITY_PNG"); !folder.isEmpty()) {
        raster.start("pdftoppm", {"-r", "110", "-png", pdf, folder + "/report-bench-rpm"});
        raster.waitForFinished(60000);
    }
    const QImage page = QImage(base + ".png").convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    const int left = int(page.width() * 0.05), end = int(page.width() * 0.55);
    const int axis = xAxisRow(page, left, end);
    ASSERT_GE(axis, 0);
    // Its labels: the last one is not cut at the chart's end, and ends
    // clear of the data table beside the chart.
    int right = -1;
    for (int y = axis + 3; y <= axis + 14; ++y)
        for (int x = int(page.width() * 0.58); x > right; --x)
            if (qGray(page.pixel(x, y)) < 200) {
                right = x;
                break;
            }
    EXPECT_GT(std::abs(right - end), 2) << right << " " << end;
    EXPECT_LT(right, int(page.width() * 0.575) - 1) << right;
}

// The preview of a recorded run with its coast-down, the main window at
// 800x600: in landscape no curve is drawn below the chart's frame; in
// portrait the date stays on one line.
TEST_F(BenchReport, ThePreviewKeepsCurvesInTheChartAndTheDateOnOneLine)
{
    arm();
    ASSERT_NO_FATAL_FAILURE(recordInertialRun());
    app().chart->PortClose();
    w().resize(800, 600);
    w().show();
    const auto preview = [&](int landscape) {
        app().cfg.print_landscape = std::int16_t(landscape);
        QImage page;
        kv::common::test::answerNextModal([&](QWidget *modal) {
            auto *window = qobject_cast<kv::report::frmPrinter *>(modal);
            ASSERT_NE(window, nullptr);
            page = window->pagePicture().convertToFormat(QImage::Format_RGB32);
            kv::test::SaveShot(*window, landscape ? "report-preview-landscape"
                                                  : "report-preview-portrait");
            window->close();
        });
        w().toolButtons.value("previo")->trigger();
        return page;
    };

    const QImage page = preview(1);
    ASSERT_FALSE(page.isNull());
    kv::test::SaveImageShot(page, "report-page-landscape");
    // The Y axes: the columns of the longest dark runs down the chart; the
    // plot is right of the last of them and ends where they end.
    const int left = int(page.width() * 0.05), end = int(page.width() * 0.55);
    std::vector<std::pair<int, int>> runs; // per column: longest run and its last row
    int longest = 0;
    for (int x = left; x < end; ++x) {
        int run = 0, best = 0, last = -1;
        for (int y = page.height() / 5; y < page.height(); ++y) {
            run = qGray(page.pixel(x, y)) < 200 ? run + 1 : 0;
            if (run > best)
                best = run, last = y;
        }
        runs.emplace_back(best, last);
        longest = std::max(longest, best);
    }
    int axis = -1;
    for (int i = 0; i < int(runs.size()); ++i)
        if (runs[std::size_t(i)].first * 10 >= longest * 9)
            axis = i;
    ASSERT_GT(longest, page.height() / 3);
    const int plotLeft = left + axis + 2, frameBottom = runs[std::size_t(axis)].second;
    // Below the frame no curve's colour.
    QStringList coloured;
    for (int y = frameBottom + 2; y < page.height(); ++y)
        for (int x = plotLeft; x < end; ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.hsvSaturation() > 80 && c.value() > 60)
                coloured << QString("%1,%2").arg(x).arg(y - frameBottom);
        }
    EXPECT_TRUE(coloured.isEmpty()) << coloured.size() << " coloured pixels below the frame, at "
                                    << coloured.mid(0, 8).join(" ").toStdString();

    const QImage portrait = preview(0);
    ASSERT_FALSE(portrait.isNull());
    kv::test::SaveImageShot(portrait, "report-page-portrait");
    // The date cell, as printed in portrait: day and time on one line.
    print();
    QProcess text;
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d")))
        << out.toStdString();
}

} // namespace
} // namespace kv::run::test
