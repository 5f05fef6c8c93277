// The printed report of 5 tests of 5,000 samples: composing and writing a
// two-page PDF, and redrawing the preview's page picture.
#include "mainapp/mainwindow/Program.h"
#include "mainapp/report/ReportPage.h"
#include "mainapp/report/ReportPrinter.h"
#include "mainapp/testgrid/MainTestGrid.h"

#include "RecordedTest.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <memory>

namespace
{

constexpr int kTests = 5, kSamples = 5000;

struct LoadedReport {
    LoadedReport()
    {
        for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
            qputenv(var, (home.path() + "/" + var).toLocal8Bit());
        program = std::make_unique<kv::mainwindow::Program>();
        program->app.store.write(kv::common::kAppSettings, "menu", "language", "English");
        kv::mainwindow::frmMain &w = *program->window;
        w.Form_Load({});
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
        page = std::make_unique<kv::report::ReportPage>(
            program->app, kv::report::ReportGrid{&w.tests,
                                                 [&grid](int r) { return grid.view.mark(r); },
                                                 [&grid](int r, int c) { return grid.view.back(r, c); }});
    }

    QTemporaryDir home;
    std::unique_ptr<kv::mainwindow::Program> program;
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

} // namespace
