// Small helpers of the gauge tests: pixel probes and a comma locale.
#pragma once

#include "gaugecontrols/GaugeHelpers.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace kv::gauges::test
{

// Colour of a pixel as 0xBBGGRR.
inline std::uint32_t bgrAt(const QImage &image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return static_cast<std::uint32_t>(qRed(c) | (qGreen(c) << 8) | (qBlue(c) << 16));
}

// What the widget shows, children included.
inline QImage shot(QWidget &w)
{
    return w.grab().toImage();
}

// A named label of a control.
inline QLabel *label(QWidget &control, const QString &name)
{
    return control.findChild<QLabel *>(name);
}

inline QLabel *valueLabel(QWidget &control)
{
    return label(control, QStringLiteral("lblValue"));
}

inline QLabel *captionLabel(QWidget &control)
{
    return label(control, QStringLiteral("lblCaption"));
}

// The height a label's one line of text takes, laid out as a label lays it.
inline int lineNeeds(const QLabel &l)
{
    const QFontMetrics fm = l.fontMetrics();
    return std::max(fm.height(),
                    fm.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop, l.text()).height());
}

// Makes ',' the decimal separator for the scope.
class CommaLocale
{
public:
    CommaLocale() : saved_(QLocale()) { QLocale::setDefault(QLocale(QLocale::German)); }
    ~CommaLocale() { QLocale::setDefault(saved_); }

private:
    QLocale saved_;
};

} // namespace kv::gauges::test
