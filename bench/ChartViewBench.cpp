// Chart drawing: a rendering and an on-screen repaint of a large chart with
// many tests, at several test lengths, and one cursor move over it.
#include "chartcontrol/KVView38.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <map>

using namespace kv::chart;

namespace
{

constexpr int kTests = 20;
constexpr int kKeys[] = {48, 49, 50, 51};

// 20 tests of `samples` samples with four visible channels each, on a
// 1920 x 1080 control.
KVView38 &filledControl(int samples)
{
    static std::map<int, KVView38 *> controls;
    KVView38 *&c = controls[samples];
    if (c)
        return *c;
    c = new KVView38;
    c->resize(1920, 1080);
    for (int i = 0; i < 4; ++i) {
        c->setGch(static_cast<std::int16_t>(i), chkey, kKeys[i]);
        c->setGch(static_cast<std::int16_t>(i), chscale_visible, 1);
        c->setGch(static_cast<std::int16_t>(i), chmax, 6000.0f);
    }
    for (int t = 0; t < kTests; ++t) {
        c->AddTest(samples);
        for (int i = 0; i < 4; ++i) {
            c->AddCh(static_cast<std::int16_t>(kKeys[i]), 0);
            c->setInfo(static_cast<std::int16_t>(i), chcolor, 0x0000FF << (i * 4));
        }
        // The same curve shape at every length.
        const float step = 5000.0f / static_cast<float>(samples);
        for (int k = 0; k < samples; ++k)
            for (int i = 0; i < 4; ++i)
                c->setDataMatrix(k, static_cast<std::int16_t>(i),
                                 1000.0f + 1000.0f * i + 500.0f * std::sin(k * step * 0.001f + t));
    }
    c->setAutoScale(1); // the X range spans the whole tests
    c->setShowLabel(1);
    c->grab();
    return *c;
}

void BM_Render(benchmark::State &state)
{
    KVView38 &c = filledControl(static_cast<int>(state.range(0)));
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        c.Render(&p, 1920, 1080, 0, 1, 0);
    }
}
BENCHMARK(BM_Render)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

// The widget's own paint path after a full redraw request: the chart, the
// cursor and the window image.
void BM_ScreenRepaint(benchmark::State &state)
{
    KVView38 &c = filledControl(static_cast<int>(state.range(0)));
    QImage window(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        c.Refresh();
        c.render(&window);
    }
}
BENCHMARK(BM_ScreenRepaint)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

void BM_CursorMove(benchmark::State &state)
{
    KVView38 &c = filledControl(80000);
    int x = 400;
    for (auto _ : state) {
        x = x == 400 ? 1200 : 400;
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 500), c.mapToGlobal(QPointF(x, 500)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &e);
    }
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMicrosecond);

} // namespace
