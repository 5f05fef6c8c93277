// Time from creating the program to its first painted main window, with the
// bench simulator off, in a fresh temporary home each time.
#include "mainapp/mainwindow/Program.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

namespace
{

// Event filter that notes a paint on the watched object and lets every event through.
class PaintSeen : public QObject
{
public:
    bool seen = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            seen = true;
        return false;
    }
};

// Points HOME and the three XDG folders at subfolders of `root` named after each variable, e.g.
// root/XDG_CONFIG_HOME.
void setHome(const QString &root)
{
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        qputenv(var, (root + "/" + var).toLocal8Bit());
}

void BM_StartToFirstPaint(benchmark::State &state)
{
    for (auto _ : state) {
        QTemporaryDir home;
        setHome(home.path());
        {
            kv::mainwindow::Program program;
            program.app.store.write(kv::common::kAppSettings, "menu", "language", "English");
            PaintSeen paint;
            program.window->installEventFilter(&paint);
            program.start({}, false);
            QElapsedTimer limit;
            limit.start();
            // Pumps events until the window has been painted, giving up after 5 seconds.
            while (!paint.seen && limit.elapsed() < 5000)
                QCoreApplication::processEvents();
            if (!paint.seen)
                state.SkipWithError("the main window was never painted");
            // Timing pauses here and resumes only after the block closes, so hiding the window and
            // destroying the program are not measured.
            state.PauseTiming();
            program.window->hide();
        }
        state.ResumeTiming();
    }
}
// Ten iterations, each a full start in a new home.
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
