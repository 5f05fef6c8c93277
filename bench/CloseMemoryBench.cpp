// The program's resident memory after three long tests (320,000 samples of
// 20 channels) were opened with File > Open and closed with File > Remove
// all: right after the close the heap keeps their samples for a test
// opened soon; once the chart's idle timer has run out, the program should
// hold no more than 50 MiB beyond what it held fresh. The timer is driven
// here, not waited for. Run on its own, so that no other benchmark's
// memory counts.
#include "TestOpener.h"

#include "ProgramHome.h"

#include "chartcontrol/KVView38.h"
#include "mainapp/mainwindow/MainMenus.h"
#include "mainapp/mainwindow/frmMain.h"
#include "platform/HeapPolicy.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>

#include <fstream>
#include <memory>

#include <unistd.h>

namespace
{

constexpr int kSamples = 320000;
constexpr int kTests = 3;
constexpr int kChannels = 20;
constexpr double kAllowedMiB = 50;

double residentMiB()
{
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// Handles events until `done` holds, or 10 s have gone by.
template <typename Done> bool until(Done done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10000)
        QCoreApplication::processEvents();
    return done();
}

void BM_MemoryAfterClose(benchmark::State &state)
{
    kv::platform::KeepFreedMemory();
    // The files are written first; the memory their writing freed goes back,
    // as a fresh program never had it.
    auto files = std::make_unique<bench::Opener>(kSamples, kTests, kChannels);
    kv::platform::GiveBackFreedMemory();
    double fresh = 0, opened = 0, closed = 0, idled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ProgramHome home;
        kv::mainwindow::frmMain &w = *home.program->window;
        kv::chart::KVView38 &chart = *w.oGraphs;
        home.program->dialogs.setHandler([&](const kv::common::Dialogs::Request &r) {
            kv::common::Dialogs::Reply reply;
            if (r.kind == kv::common::Dialogs::Kind::OpenFiles) {
                reply.accepted = true;
                reply.paths = files->paths;
            }
            return reply;
        });
        w.resize(1400, 900);
        w.show();
        until([&] { return w.windowHandle() && w.windowHandle()->isExposed(); });
        QCoreApplication::processEvents();
        fresh = residentMiB();
        state.ResumeTiming();

        w.menus.mnAbrir->trigger();
        until([&] { return chart.testcount() == kTests; });
        QCoreApplication::processEvents();
        opened = residentMiB();
        w.menus.mnNuevo->trigger();
        until([&] { return chart.testcount() == 0; });
        QCoreApplication::processEvents();
        closed = residentMiB();
        // The idle time after the close runs out now.
        auto *idle = chart.findChild<QTimer *>(QStringLiteral("giveBackTimer"));
        if (idle && idle->isActive()) {
            idle->setInterval(0);
            until([&] { return !idle->isActive(); });
        }
        QCoreApplication::processEvents();
        idled = residentMiB();

        state.PauseTiming();
        w.hide();
        state.ResumeTiming();
    }
    state.counters["fresh_MiB"] = fresh;
    state.counters["opened_MiB"] = opened;
    state.counters["closed_MiB"] = closed;
    state.counters["idled_MiB"] = idled;
    if (opened - fresh < kTests * kSamples * kChannels * 4.0 / (1024 * 1024))
        state.SkipWithError("the tests did not open");
    else if (idled - fresh > kAllowedMiB)
        state.SkipWithError("the closed tests' memory stayed after the idle time");
}
BENCHMARK(BM_MemoryAfterClose)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
