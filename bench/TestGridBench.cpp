// The test grid with 20 loaded tests: the refresh of its computed columns
// (also with long tests and the power averaged over a speed or time window),
// and a test picked in the grid until the chart has painted it again.
#include "chartcontrol/KVView38.h"
#include "mainapp/mainwindow/Program.h"
#include "mainapp/testgrid/MainTestGrid.h"

#include "ProgramHome.h"
#include "RecordedTest.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QWindow>

#include <memory>

namespace
{

constexpr int kTests = 20;
constexpr int kLongTest = 80000;

// A loaded, shown program in a temporary home; `averaging` is the chart's
// power averaging mode (0 off, 1 engine speed, 2 time).
struct LoadedProgram : ProgramHome {
    explicit LoadedProgram(int samples = 300, std::int16_t averaging = 0)
    {
        kv::mainwindow::frmMain &w = *program->window;
        w.resize(1400, 900);
        for (int i = 0; i < kTests; ++i)
            kv::test::AddRecordedTest(*w.oGraphs, w.tests, QStringLiteral("RUN_%1").arg(i),
                                      float(80 + i), true, samples);
        kv::chart::KVView38 &chart = *w.oGraphs;
        chart.setAvRPMini(2000);
        chart.setAvRPMend(6000);
        chart.setAvTimeIni(2);
        chart.setAvTimeEnd(10);
        chart.setEnableAverageHP(averaging);
        grid().ActualizaColoresEnsayos();
        grid().ActualizaGrid();
        w.show();
        QElapsedTimer limit;
        limit.start();
        while (!(w.windowHandle() && w.windowHandle()->isExposed()) && limit.elapsed() < 5000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    kv::testgrid::MainTestGrid &grid()
    {
        return *program->window->findChild<kv::testgrid::MainTestGrid *>("testGrid");
    }
};

void BM_ActualizaGrid(benchmark::State &state)
{
    LoadedProgram loaded;
    for (auto _ : state)
        loaded.grid().ActualizaGrid();
}
BENCHMARK(BM_ActualizaGrid)->Unit(benchmark::kMillisecond);

// 20 tests of 80,000 samples, averaged over engine speed (1) or time (2);
// with a second argument of 1, each refresh comes right after every test's
// power was calculated again, so no kept average serves: the refresh the
// operator waits for.
void BM_ActualizaGridAveraging(benchmark::State &state)
{
    LoadedProgram loaded(kLongTest, std::int16_t(state.range(0)));
    kv::chart::KVView38 &chart = *loaded.program->window->oGraphs;
    const bool recalculated = state.range(1) != 0;
    for (auto _ : state) {
        if (recalculated) {
            state.PauseTiming();
            for (std::int16_t i = 0; i < chart.testcount(); ++i) {
                chart.setTestsel(i);
                chart.HPcalculate();
            }
            state.ResumeTiming();
        }
        loaded.grid().ActualizaGrid();
    }
}
BENCHMARK(BM_ActualizaGridAveraging)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Counts the chart's paints.
class Paints : public QObject
{
public:
    std::int64_t count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

void BM_SelectTestRepaint(benchmark::State &state)
{
    LoadedProgram loaded;
    kv::mainwindow::frmMain &w = *loaded.program->window;
    Paints paints;
    w.oGraphs->installEventFilter(&paints);
    int row = 0;
    for (auto _ : state) {
        row = (row + 7) % kTests;
        w.grd->setCurrentCell(row, 1); // as the operator's click
        w.oGraphs->repaint();
    }
    if (w.oGraphs->TestSelCUR() != row)
        state.SkipWithError("the grid did not select the test");
    if (paints.count < state.iterations())
        state.SkipWithError("the chart was not painted every time");
}
BENCHMARK(BM_SelectTestRepaint)->Unit(benchmark::kMillisecond);

} // namespace
