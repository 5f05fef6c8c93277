/*
 * A paint device whose engine draws nothing and only records each text item painted on it: its
 * string, its font and its position after the painter's transform. Painting a widget onto it lists
 * where its texts fall, and box() turns each record into the rectangle its font gives it. metric
 * reports the given size at 96 dpi, so font metrics match a plain screen.
 */
#include "TextRecorder.h"

#include <QFontMetricsF>
#include <QPaintEngine>

namespace kv::test
{

QRectF PaintedText::box() const
{
    // origin is the start of the baseline, so the box rises by the ascent and reaches down by the
    // descent.
    const QFontMetricsF metrics(font);
    return QRectF(origin.x(), origin.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                  metrics.ascent() + metrics.descent());
}

class TextRecorder::Engine : public QPaintEngine
{
public:
    explicit Engine(std::vector<PaintedText> &texts) : QPaintEngine(AllFeatures), texts_(texts) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &,
                   Qt::ImageConversionFlags) override
    {
    }
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // The point is mapped through the current transform, so the record is in device
        // coordinates rather than the painter's translated ones.
        texts_.push_back({item.text(), item.font(), state->transform().map(p)});
    }
    Type type() const override { return User; }

private:
    std::vector<PaintedText> &texts_;
};

TextRecorder::TextRecorder(QSize size) : size_(size), engine_(std::make_unique<Engine>(texts_)) {}

TextRecorder::~TextRecorder() = default;

QPaintEngine *TextRecorder::paintEngine() const
{
    return engine_.get();
}

int TextRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // At 96 dpi, 96 pixels span 25.4 mm, so millimetres are pixels times 254/960; for example,
        // 960 pixels give 254 mm.
        return size_.width() * 254 / 960;
    case PdmHeightMM:
        return size_.height() * 254 / 960;
    case PdmNumColors:
        return 0x7FFFFFFF;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}

} // namespace kv::test
