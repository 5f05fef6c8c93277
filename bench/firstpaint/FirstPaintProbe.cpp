// Preloaded into a Qt Widgets program (LD_PRELOAD): at the first flush of a
// window's backing store to the screen, writes the wall-clock time in
// microseconds and the window's title to the file named by
// FIRSTPAINT_OUT, then ends the process.
#include <QBackingStore>
#include <QFile>
#include <QPoint>
#include <QRegion>
#include <QWindow>

#include <chrono>
#include <dlfcn.h>
#include <unistd.h>

using Flush = void (*)(QBackingStore *, const QRegion &, QWindow *, const QPoint &);

void QBackingStore::flush(const QRegion &region, QWindow *window, const QPoint &offset)
{
    static const auto real = reinterpret_cast<Flush>(
        dlsym(RTLD_NEXT, "_ZN13QBackingStore5flushERK7QRegionP7QWindowRK6QPoint"));
    real(this, region, window, offset);
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    QFile out(qEnvironmentVariable("FIRSTPAINT_OUT"));
    if (out.open(QIODevice::WriteOnly)) {
        const QWindow *shown = window ? window : this->window();
        out.write(QByteArray::number(static_cast<qlonglong>(now)) + ' ' +
                  (shown ? shown->title().toUtf8() : QByteArray()) + '\n');
        out.close();
    }
    _exit(0);
}
