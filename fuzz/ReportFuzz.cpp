// The printed report of a test file: the input is read as a test, shown on
// the chart and selected, and both pages are composed onto pictures with
// every titled column of the tests table printed.
#include "FuzzFiles.h"
#include "FuzzTests.h"

#include "mainapp/report/ReportPage.h"
#include "mainapp/report/ReportPrinter.h"
#include "mainapp/testgrid/GridColumns.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static kv::fuzz::LoadedTests tests;
    static const bool titled = [] {
        const auto titles = kv::testgrid::HeaderTexts(tests.app);
        for (int col = 0; col < kv::analysis::kTestColumns; ++col)
            tests.grid.setTextMatrix(0, col, titles[col] ? *titles[col] : QString::number(col));
        tests.app.cfg.print_columns.fill(1);
        return true;
    }();
    (void)titled;
    if (tests.load(kv::fuzz::writeInput(QStringLiteral("input.kv1"), data, size))) {
        tests.chart.setTestSelCUR(0);
        const kv::report::ReportGrid grid{&tests.grid, [](int) { return true; }, {}};
        kv::report::ReportPage page(tests.app, grid);
        for (int p = 1; p <= 2; ++p)
            kv::report::PreviewPicture(page, {11900, 16800}, p, QImage());
    }
    tests.clear();
    return 0;
}
