// Chart drawing: a rendering and an on-screen repaint of a large chart with
// many tests, at several test lengths and three curve shapes, and one
// cursor move over it, with and without the repaint it causes on screen.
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

// Smooth: the same slow wave at every length. Dense: the wave keeps its
// pace per sample, so a longer test has more turns (80,000 samples: about
// 13). Swing: the smooth wave with a jump of 120 at every sample.
enum Shape { Smooth, Dense, Swing };

// 20 tests of `samples` samples with four visible channels each, on a
// 1920 x 1080 control.
KVView38 &filledControl(int samples, Shape shape = Smooth)
{
    static std::map<std::pair<int, Shape>, KVView38 *> controls;
    KVView38 *&c = controls[{samples, shape}];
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
        const float step = shape == Dense ? 1.0f : 5000.0f / static_cast<float>(samples);
        for (int k = 0; k < samples; ++k)
            for (int i = 0; i < 4; ++i) {
                const float swing = shape == Swing ? (k % 2 ? 60.0f : -60.0f) : 0.0f;
                c->setDataMatrix(k, static_cast<std::int16_t>(i),
                                 1000.0f + 1000.0f * i + swing +
                                     500.0f * std::sin(k * step * 0.001f + t));
            }
    }
    c->setAutoScale(1); // the X range spans the whole tests
    c->setShowLabel(1);
    c->grab();
    return *c;
}

void BM_Render(benchmark::State &state)
{
    KVView38 &c = filledControl(static_cast<int>(state.range(0)), Shape(state.range(1)));
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        c.Render(&p, 1920, 1080, 0, 1, 0);
    }
}
BENCHMARK(BM_Render)
    ->ArgsProduct({{5000, 20000, 80000}, {Smooth, Dense, Swing}})
    ->Unit(benchmark::kMillisecond);

// The widget's own paint path after a full redraw request: the chart, the
// cursor and the window image.
void BM_ScreenRepaint(benchmark::State &state)
{
    KVView38 &c = filledControl(static_cast<int>(state.range(0)), Shape(state.range(1)));
    QImage window(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        c.Refresh();
        c.render(&window);
    }
}
BENCHMARK(BM_ScreenRepaint)
    ->ArgsProduct({{5000, 20000, 80000}, {Smooth, Dense, Swing}})
    ->Unit(benchmark::kMillisecond);

// Moves the cursor between two columns far apart, `shown`: with the
// repaint that the move causes on screen.
void cursorMoves(benchmark::State &state, bool shown)
{
    KVView38 &c = filledControl(80000);
    c.setVisible(shown);
    QApplication::processEvents();
    int x = 400;
    for (auto _ : state) {
        x = x == 400 ? 1200 : 400;
        QMouseEvent e(QEvent::MouseMove, QPointF(x, 500), c.mapToGlobal(QPointF(x, 500)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&c, &e);
        if (shown)
            QApplication::processEvents();
    }
    c.hide();
}

void BM_CursorMove(benchmark::State &state)
{
    cursorMoves(state, false);
}
BENCHMARK(BM_CursorMove)->Unit(benchmark::kMicrosecond);

void BM_CursorMoveShown(benchmark::State &state)
{
    cursorMoves(state, true);
}
BENCHMARK(BM_CursorMoveShown)->Unit(benchmark::kMicrosecond);

} // namespace
