// The printed report of 5 tests of 5,000 samples: composing and writing a
// two-page PDF, and redrawing the preview's page picture; the same page with
// an 8,000-character speed and comment in the tests table.
#include "mainapp/mainwindow/Program.h"
#include "mainapp/report/ReportPage.h"
#include "mainapp/report/ReportPrinter.h"
#include "mainapp/testgrid/MainTestGrid.h"

#include "ProgramHome.h"
#include "RecordedTest.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

constexpr int kTests = 5, kSamples = 5000;

struct LoadedReport : ProgramHome {
    LoadedReport()
    {
        kv::mainwindow::frmMain &w = *program->window;
        for (int i = 0; i < kTests; ++i)
            kv::test::AddRecordedTest(*w.oGraphs, w.tests, QStringLiteral("RUN_%1").arg(i),
                                      float(80 + i), true, kSamples);
        auto &grid = *w.findChild<kv::testgrid::MainTestGrid *>();
        grid.ActualizaColoresEnsayos();
        program->app.cfg.print_data_page = 2;
        printer = std::make_unique<kv::report::ReportPrinter>(program->app, program->dialogs);
        printer->printer().setOutputFileName(home.filePath("report.pdf"));
        printer->SetupPage(true, nullptr);
        logo = printer->loadLogo(nullptr);
        page = std::make_unique<kv::report::ReportPage>(program->app, kv::report::GridOf(grid));
    }

    std::unique_ptr<kv::report::ReportPrinter> printer;
    std::unique_ptr<kv::report::ReportPage> page;
    QImage logo;
};

// Goal: under 300 ms in Release.
void BM_TwoPagePdf(benchmark::State &state)
{
    LoadedReport r;
    for (auto _ : state)
        benchmark::DoNotOptimize(r.printer->printPages(*r.page, 1, 2, r.logo, nullptr));
}
BENCHMARK(BM_TwoPagePdf)->Unit(benchmark::kMillisecond);

// Goal: under 50 ms.
void BM_PreviewPage(benchmark::State &state)
{
    LoadedReport r;
    for (auto _ : state)
        benchmark::DoNotOptimize(kv::report::PreviewPicture(*r.page, r.printer->pageSize(), 1, r.logo));
}
BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond);

// Goal: under 50 ms, as an ordinary page.
void BM_PreviewPageWithALongCell(benchmark::State &state)
{
    LoadedReport r;
    kv::analysis::TestGrid &tests = r.program->window->tests;
    const QString text = QString("1234567890 ").repeated(728);
    tests.setTextMatrix(1, 10, text);
    tests.setTextMatrix(1, 22, text);
    for (int col : {10, 22})
        r.program->app.cfg.print_columns[col] = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            kv::report::PreviewPicture(*r.page, r.printer->pageSize(), 1, r.logo));
}
BENCHMARK(BM_PreviewPageWithALongCell)->Unit(benchmark::kMillisecond);

} // namespace
