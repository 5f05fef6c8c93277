// A run recorded against the bench simulator, printed to PDF from the File
// menu on a machine without a printer.
#include "mainapp/run/tests/BenchRun.h"

#include "mainapp/analysis/TestGrid.h"
#include "mainapp/devicelink/LinkMachine.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QTabBar>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace kv::run::test
{
namespace
{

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
    // The X axis: the row with the longest dark run across the chart.
    int axis = -1, longest = 0;
    for (int y = page.height() / 4; y < page.height(); ++y) {
        int run = 0;
        for (int x = left; x < end; ++x)
            run += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
        if (run > longest)
            axis = y, longest = run;
    }
    ASSERT_GT(longest, (end - left) / 2);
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

} // namespace
} // namespace kv::run::test
