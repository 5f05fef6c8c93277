/*
 * Draws the profile as two five-segment lines, speed solid blue and throttle dashed red, and puts
 * one dot on each at a phase's progress. The segments are rebuilt from the widget's current size
 * and the referenced profile on every call. A profile change therefore shows on the next repaint,
 * and the dots use the same geometry as the lines.
 */
#include "SequencerProfilePicture.h"

#include <QPainter>

#include <algorithm>

namespace kv::automation
{

SequencerProfilePicture::SequencerProfilePicture(const SeqProfile &profile) : profile_(profile)
{
    setObjectName(QStringLiteral("pic"));
    setMinimumSize(420, 180);
}

std::array<QLineF, 5> SequencerProfilePicture::linea() const
{
    const SeqProfile &p = profile_;
    // The floor of 1 keeps the divisor positive when every speed is zero or negative.
    const double top = std::max({p.seqStart, p.seqMax, p.seqEnd, 1.0f});
    const double h = height() - 20, w = width() - 20;
    // The highest speed lands at 90% of the drawing height. For example, with h = 160, rpm = top
    // gives y = 26 and rpm 0 gives y = 170, the bottom margin.
    const auto y = [&](double rpm) { return 10 + h * (1 - 0.9 * rpm / top); };
    // Flat, ramp, flat, ramp, flat: equal widths, times show in the boxes.
    std::array<QLineF, 5> l;
    const double x[6] = {10, 10 + w * 0.15, 10 + w * 0.45, 10 + w * 0.6, 10 + w * 0.8, 10 + w};
    const double r[6] = {p.seqStart, p.seqStart, p.seqMax, p.seqMax, p.seqEnd, p.seqEnd};
    for (int i = 0; i < 5; ++i)
        l[std::size_t(i)] = QLineF(x[i], y(r[i]), x[i + 1], y(r[i + 1]));
    return l;
}

std::array<QLineF, 5> SequencerProfilePicture::linea2() const
{
    const SeqProfile &p = profile_;
    const double h = height() - 20, w = width() - 20;
    // The throttle uses only the lowest 40% of the height. Values outside 0..100 are pinned to its
    // edges.
    const auto y = [&](double pct) { return 10 + h * (1 - 0.4 * std::clamp(pct, 0.0, 100.0) / 100); };
    const double full = y(p.seqThrottle_full), off = y(p.seqThrottle_off);
    // Opening and closing drawn with fixed slopes.
    const double x[6] = {10, 10 + w * 0.05, 10 + w * 0.45, 10 + w * 0.5, 10 + w * 0.8, 10 + w};
    const double v[6] = {off, full, full, off, off, off};
    std::array<QLineF, 5> l;
    for (int i = 0; i < 5; ++i)
        l[std::size_t(i)] = QLineF(x[i], v[i], x[i + 1], v[i + 1]);
    return l;
}

void SequencerProfilePicture::placeDots(int fase, double fraction)
{
    // Phase 5 and above fall on the last flat segment, and negative phases fall on the first. The
    // fraction itself is passed through unclamped.
    const int i = std::clamp(fase, 0, 4);
    circulo_ = linea()[std::size_t(i)].pointAt(fraction);
    circulo2_ = linea2()[std::size_t(i)].pointAt(fraction);
    dots_ = true;
    update();
}

void SequencerProfilePicture::hideDots()
{
    dots_ = false;
    update();
}

void SequencerProfilePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(QColor(0, 0, 192), 2));
    for (const QLineF &l : linea())
        p.drawLine(l);
    p.setPen(QPen(QColor(192, 0, 0), 2, Qt::DashLine));
    for (const QLineF &l : linea2())
        p.drawLine(l);
    // Dots appear only between placeDots and hideDots.
    if (!dots_)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 192));
    p.drawEllipse(circulo_, 6, 6);
    p.setBrush(QColor(192, 0, 0));
    p.drawEllipse(circulo2_, 6, 6);
}

} // namespace kv::automation
