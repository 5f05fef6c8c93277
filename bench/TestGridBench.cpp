// The test grid with 20 loaded tests: the refresh of its computed columns,
// and a test picked in the grid until the chart has painted it again.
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

// A loaded, shown program in a temporary home.
struct LoadedProgram : ProgramHome {
    LoadedProgram()
    {
        kv::mainwindow::frmMain &w = *program->window;
        w.resize(1400, 900);
        for (int i = 0; i < kTests; ++i)
            kv::test::AddRecordedTest(*w.oGraphs, w.tests, QStringLiteral("RUN_%1").arg(i),
                                      float(80 + i));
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
