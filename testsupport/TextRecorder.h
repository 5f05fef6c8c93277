// A paint device that keeps the texts painted on it, each with the font it
// was drawn in and where, so a test measures a drawing's texts with the
// fonts actually used rather than with one font's numbers. Everything else
// painted is dropped.
#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

namespace kv::test
{

struct PaintedText {
    QString text;
    QFont font;
    QPointF origin; // start of the baseline, in device pixels
    // The text's advance by the font's ascent and descent around the baseline.
    QRectF box() const;
};

class TextRecorder : public QPaintDevice
{
public:
    explicit TextRecorder(QSize size);
    ~TextRecorder() override;

    QPaintEngine *paintEngine() const override;
    const std::vector<PaintedText> &texts() const { return texts_; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize size_;
    std::vector<PaintedText> texts_;
    std::unique_ptr<Engine> engine_;
};

} // namespace kv::test
