// Chart drawing: a full repaint of a large chart with many tests, and one
// cursor move over it.
#include "chartcontrol/KVView38.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace kv::chart;

namespace
{

constexpr int kTests = 20;
constexpr int kSamples = 5000;
constexpr int kKeys[] = {48, 49, 50, 51};

// 20 tests of 5,000 samples with four visible channels each, on a
// 1920 x 1080 control.
KVView38 &filledControl()
{
    static KVView38 *control = [] {
        auto *c = new KVView38;
        c->resize(1920, 1080);
        for (int i = 0; i < 4; ++i) {
            c->setGch(static_cast<std::int16_t>(i), chkey, kKeys[i]);
            c->setGch(static_cast<std::int16_t>(i), chscale_visible, 1);
            c->setGch(static_cast<std::int16_t>(i), chmax, 6000.0f);
        }
        for (int t = 0; t < kTests; ++t) {
            c->AddTest(kSamples);
            for (int i = 0; i < 4; ++i) {
                c->AddCh(static_cast<std::int16_t>(kKeys[i]), 0);
                c->setInfo(static_cast<std::int16_t>(i), chcolor, 0x0000FF << (i * 4));
            }
            for (int k = 0; k < kSamples; ++k)
                for (int i = 0; i < 4; ++i)
                    c->setDataMatrix(k, static_cast<std::int16_t>(i),
                                     1000.0f + 1000.0f * i + 500.0f * std::sin(k * 0.001f + t));
        }
        c->setAutoScale(1); // the X range spans the whole tests
        c->setShowLabel(1);
        c->grab();
        return c;
    }();
    return *control;
}

void BM_FullRepaint(benchmark::State &state)
{
    KVView38 &c = filledControl();
    QImage img(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter p(&img);
        c.Render(&p, 1920, 1080, 0, 1, 0);
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_CursorMove(benchmark::State &state)
{
    KVView38 &c = filledControl();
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
